#pragma once
// What the kernel tells about each hidraw node, read from its device's sysfs parents: the HID
// device (bus, vendor and product, name), the USB interface (its number) and the USB device
// (firmware release "bcdDevice", serial, maker's and product strings) — what HidD_GetAttributes
// and the HID string requests give on the other platform.

#include "transport/SysfsTree.h"

#include <cstdint>
#include <string>
#include <vector>

namespace t47 {

struct HidrawIdentity {
    std::string nodeName;       ///< "hidraw3"
    std::string hidDevicePath;  ///< the HID device's sysfs path; its sequence number changes on every plug
    std::string devNumber;      ///< "243:3"
    uint16_t busType = 0;       ///< 0x03 USB, 0x05 Bluetooth, 0x18 I2C, …
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;  ///< USB bcdDevice; 0 off USB
    int interfaceNumber = -1;    ///< USB interface number; -1 off USB
    std::string serialNumber;
    std::string manufacturer;
    std::string productName;
    std::vector<std::string> soundCards;  ///< "card1": sound cards of the same USB device
};

/// Bus type codes of the HID_ID line.
inline constexpr uint16_t kBusUsb = 0x03;
inline constexpr uint16_t kBusBluetooth = 0x05;

/// Every hidraw node the tree lists, in node-number order (hidraw2 before hidraw10). Nodes
/// whose HID parent cannot be read are left out.
std::vector<HidrawIdentity> ReadHidrawIdentities(SysfsTree& tree);

/// One node by name ("hidraw3"); false when the tree does not list it or its HID parent is unreadable.
bool ReadHidrawIdentity(SysfsTree& tree, const std::string& nodeName, HidrawIdentity& identity);

/// The sysfs path of a node's HID device alone (what tells one plug from the next); empty when unknown.
std::string HidDevicePathOf(SysfsTree& tree, const std::string& nodeName);

/// The raw report descriptor of a node's HID device; empty when unreadable.
std::vector<uint8_t> ReadHidrawReportDescriptor(const HidrawIdentity& identity);

/// "hidraw3" of "/dev/hidraw3".
std::string HidrawNodeName(const std::string& nodePath);

} // namespace t47
