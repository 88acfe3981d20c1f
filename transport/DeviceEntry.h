#pragma once
// The supported devices: one row per HID collection the program talks to, the slot each row
// can claim, and the per-kind page tables. A device is reached through its command collection
// (0xFF1C/0x92) and listens on its notification collection (0x0C/0x01); keyboard and mouse can
// also be reached through their own 2.4 GHz receiver, whose rows are paired with the wired ones.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace t47 {

/// Link type of a row: the command collection, or the notification collection.
constexpr uint16_t kLinkCommand = 0;
constexpr uint16_t kLinkNotification = 255;

/// One row of the supported-device table, one slot of the slot list, and the identity a device
/// object keeps (all fields but the attached flag and the path).
struct DeviceEntry {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t interfaceNumber = 0;
    uint16_t collectionNumber = 0;
    uint16_t kindCode = 0;   ///< 1 keyboard, 9 keyboard receiver, 2 mouse, 6 mouse receiver, 3 pad, 7 headset
    uint16_t linkType = 0;   ///< kLinkCommand or kLinkNotification
    uint16_t attached = 0;   ///< slot only
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t hasPartner = 0;
    uint16_t partner = 0;    ///< row of the same collection reached the other way
    std::string path;        ///< slot only: path of the attached collection
    std::string nodeIdentity;  ///< slot only: what the node was when claimed (a replug changes it)

    /// Same identity: every field but the attached flag and the path.
    bool SameIdentity(const DeviceEntry& other) const
    {
        return vendorId == other.vendorId && productId == other.productId &&
               interfaceNumber == other.interfaceNumber && collectionNumber == other.collectionNumber &&
               kindCode == other.kindCode && linkType == other.linkType && usagePage == other.usagePage &&
               usage == other.usage && hasPartner == other.hasPartner && partner == other.partner;
    }
    bool IsReceiverKind() const { return kindCode == 6 || kindCode == 9; }
};

struct SupportedRow {
    uint16_t vendorId, productId, interfaceNumber, collectionNumber, kindCode, linkType, usagePage, usage,
        hasPartner, partner;

    DeviceEntry ToEntry() const
    {
        return DeviceEntry{vendorId, productId, interfaceNumber, collectionNumber, kindCode, linkType, 0,
                           usagePage, usage,    hasPartner, partner, {}, {}};
    }
};

// clang-format off
inline constexpr std::array<SupportedRow, 11> kSupportedDevices = {{
    // vid     pid     mi col kind link   page    usage partner?  partner
    {0x320F, 0x5066, 1, 4, 1, kLinkCommand,      0xFF1C, 0x92, 1, 2},   // keyboard
    {0x320F, 0x5066, 1, 3, 1, kLinkNotification, 0x000C, 0x01, 1, 3},
    {0x320F, 0x5001, 1, 4, 9, kLinkCommand,      0xFF1C, 0x92, 1, 0},   // keyboard receiver
    {0x320F, 0x5001, 1, 3, 9, kLinkNotification, 0x000C, 0x01, 1, 1},
    {0x3938, 0x1253, 1, 4, 2, kLinkCommand,      0xFF1C, 0x92, 1, 6},   // mouse
    {0x3938, 0x1253, 1, 3, 2, kLinkNotification, 0x000C, 0x01, 1, 7},
    {0x3938, 0x1254, 1, 4, 6, kLinkCommand,      0xFF1C, 0x92, 1, 4},   // mouse receiver
    {0x3938, 0x1254, 1, 3, 6, kLinkNotification, 0x000C, 0x01, 1, 5},
    {0x320F, 0x1004, 1, 4, 3, kLinkCommand,      0xFF1C, 0x92, 0, 0},   // mouse pad
    {0x320F, 0x1004, 1, 3, 3, kLinkNotification, 0x000C, 0x01, 0, 0},
    {0x0C76, 0x1630, 3, 0, 7, kLinkCommand,      0x000C, 0x01, 0, 0},   // headset
}};
// clang-format on

/// A row of the tab table: how the page, tab and power widget of a kind are found and named.
struct DeviceTabRow {
    std::string_view tabLayout;         ///< "XML\CustomControlXML\DeviceOption.xml"
    std::string_view tabHeaderName;     ///< "tab_header_device"
    std::string_view powerSwitchName;   ///< "device_power_switch"
    std::string_view kindName;          ///< "mouse", "keyboard", "MousePad", "HD"
    int profileIndex;
    uint16_t vendorId, productId, kindCode, linkType;
};

/// A row of the page table, same row order as the tab table.
struct DevicePageRow {
    int lightZones;
    int previewElements;
    bool wireless;
    std::string_view pageLayout;
    std::string_view lightName;  ///< "zelta_light"
};

inline constexpr std::string_view kDeviceOptionLayout = "XML\\CustomControlXML\\DeviceOption.xml";
inline constexpr std::string_view kDevicePowerLayout = "XML\\CustomControlXML\\MpDevicePower.xml";

// clang-format off
inline constexpr std::array<DeviceTabRow, 4> kDeviceTabTable = {{
    {kDeviceOptionLayout, "tab_header_device", "device_power_switch", "mouse",    1, 0x3938, 0x1253, 2, 0},
    {kDeviceOptionLayout, "tab_header_device", "device_power_switch", "keyboard", 0, 0x320F, 0x5066, 1, 0},
    {kDeviceOptionLayout, "tab_header_device", "device_power_switch", "MousePad", 2, 0x320F, 0x1004, 3, 0},
    {kDeviceOptionLayout, "tab_header_device", "device_power_switch", "HD",       3, 0x0C76, 0x1630, 7, 0},
}};

inline constexpr std::array<DevicePageRow, 4> kDevicePageTable = {{
    {6,   7,   true,  "XML\\DeviceXml\\mousedevice.xml",    "zelta_light"},
    {170, 170, false, "XML\\DeviceXml\\keyboarddevice.xml", "zelta_light"},
    {15,  0,   false, "XML\\DeviceXml\\mousepaddevice.xml", "zelta_light"},
    {13,  0,   false, "XML\\DeviceXml\\hs6533device.xml",   "zelta_light"},
}};
// clang-format on

/// The tab-table row of a device found by its wired command identity, or -1.
int FindTabRow(uint16_t vendorId, uint16_t productId, uint16_t kindCode);

} // namespace t47
