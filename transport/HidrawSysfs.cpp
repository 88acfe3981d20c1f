/*
 * Builds a HidrawIdentity for each hidraw node by walking up the SysfsTree from the node's class
 * device. The parent HID device's uevent gives bus, vendor, product, name and serial; on USB, the
 * interface and device above it add the interface number, bcdDevice, strings and sound cards.
 * ReadHidrawIdentities lists all nodes and orders them by the number in their names, while
 * ReadHidrawIdentity and HidDevicePathOf look up a single node by name. The report descriptor is
 * read straight from the HID device's folder, not through the tree.
 */
#include "transport/HidrawSysfs.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

namespace t47 {
namespace {

/// A hexadecimal attribute ("320f", "0105", "02"); `fallback` when absent or not a number.
uint32_t HexAttribute(SysfsTree& tree, const std::string& device, const char* name, uint32_t fallback)
{
    const std::optional<std::string> text = tree.Attribute(device, name);
    if (!text || text->empty())
        return fallback;
    uint32_t value = 0;
    // Base 16 with no "0x" prefix; overflow, or any character left after the digits (such as a
    // trailing newline), gives `fallback`.
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value, 16);
    if (error != std::errc() || end != text->data() + text->size())
        return fallback;
    return value;
}

std::string TextAttribute(SysfsTree& tree, const std::string& device, const char* name)
{
    return tree.Attribute(device, name).value_or(std::string());
}

// Returns the rest of the first line that starts with "key="; the "=" keeps "HID_ID" from matching
// a "HID_IDX=" line. Empty when no line matches.
std::string UeventValue(const std::string& uevent, const std::string& key)
{
    const std::string prefix = key + "=";
    size_t start = 0;
    while (start < uevent.size()) {
        size_t end = uevent.find('\n', start);
        if (end == std::string::npos)
            end = uevent.size();
        if (uevent.compare(start, prefix.size(), prefix) == 0)
            return uevent.substr(start + prefix.size(), end - start - prefix.size());
        // On the last line `end` equals the size, so `start` passes the end and the loop stops.
        start = end + 1;
    }
    return {};
}

/// "0003:0000320F:00005066" → bus, vendor, product. False when the line is malformed.
bool ParseHidId(const std::string& text, uint16_t& bus, uint16_t& vendor, uint16_t& product)
{
    uint32_t fields[3] = {};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        const auto [next, error] = std::from_chars(at, end, fields[i], 16);
        // "0003:0000320F:00005066" gives 0x3, 0x320F and 0x5066: the first two fields must be
        // followed by ':', and the third must end the text.
        if (error != std::errc() || (i < 2 && (next == end || *next != ':')) || (i == 2 && next != end))
            return false;
        // Skips the ':'; after the third field this points past the end, but the loop is already
        // over.
        at = next + 1;
    }
    // Only the low 16 bits of each field are kept.
    bus = static_cast<uint16_t>(fields[0]);
    vendor = static_cast<uint16_t>(fields[1]);
    product = static_cast<uint16_t>(fields[2]);
    return true;
}

/// The number in "hidraw12" for ordering; names without one sort last.
unsigned long NodeNumber(const std::string& name)
{
    // "hidraw12" gives 12; a name with no digit gives ~0UL, so it sorts after every numbered node.
    const size_t digits = name.find_first_of("0123456789");
    if (digits == std::string::npos)
        return ~0UL;
    unsigned long number = 0;
    std::from_chars(name.data() + digits, name.data() + name.size(), number);
    return number;
}

std::string LastComponent(const std::string& path)
{
    // With no '/', npos + 1 wraps to 0 and the whole string is returned.
    return path.substr(path.find_last_of('/') + 1);
}

/// The sound cards ("card1") that sit under the USB device `usbDevice`.
std::vector<std::string> SoundCardsUnder(SysfsTree& tree, const std::string& usbDevice)
{
    std::vector<std::string> cards;
    const std::string prefix = usbDevice + "/";
    for (const std::string& device : tree.ClassDevices("sound")) {
        const std::string name = LastComponent(device);
        // The trailing "/" in the prefix keeps ".../1-2" from matching ".../1-20/...". The "card"
        // test keeps only card entries.
        if (device.compare(0, prefix.size(), prefix) == 0 && name.rfind("card", 0) == 0)
            cards.push_back(name);
    }
    return cards;
}

bool IdentityOf(SysfsTree& tree, const std::string& hidrawDevice, HidrawIdentity& identity)
{
    // Cleared first. On a false return, nodeName and devNumber may already be set.
    identity = HidrawIdentity{};
    identity.nodeName = LastComponent(hidrawDevice);
    identity.devNumber = TextAttribute(tree, hidrawDevice, "dev");

    const std::string hid = tree.Parent(hidrawDevice);
    if (hid.empty())
        return false;
    const std::string uevent = TextAttribute(tree, hid, "uevent");
    // A missing or malformed HID_ID line leaves the node out.
    if (!ParseHidId(UeventValue(uevent, "HID_ID"), identity.busType, identity.vendorId, identity.productId))
        return false;
    identity.hidDevicePath = hid;
    identity.productName = UeventValue(uevent, "HID_NAME");
    identity.serialNumber = UeventValue(uevent, "HID_UNIQ");

    // On USB the interface and the device above the HID device say the rest, as the USB
    // descriptors do; other buses (Bluetooth, I2C) stop at the HID device's own uevent.
    for (std::string device = tree.Parent(hid); !device.empty(); device = tree.Parent(device)) {
        if (tree.Subsystem(device) != "usb")
            continue;
        const std::string type = tree.DevType(device);
        // The nearest USB interface wins. The fallback 0x100 is out of byte range, so a missing or
        // bad attribute leaves the number at -1.
        if (type == "usb_interface" && identity.interfaceNumber < 0) {
            const uint32_t number = HexAttribute(tree, device, "bInterfaceNumber", 0x100);
            if (number <= 0xFF)
                identity.interfaceNumber = static_cast<int>(number);
        } else if (type == "usb_device") {
            identity.versionNumber = static_cast<uint16_t>(HexAttribute(tree, device, "bcdDevice", 0));
            // Replaces HID_UNIQ, even with an empty string when the device has no serial.
            identity.serialNumber = TextAttribute(tree, device, "serial");
            identity.manufacturer = TextAttribute(tree, device, "manufacturer");
            // HID_NAME stays unless the USB device has a non-empty product string.
            if (const std::string product = TextAttribute(tree, device, "product"); !product.empty())
                identity.productName = product;
            identity.soundCards = SoundCardsUnder(tree, device);
            // Stops at the first USB device, so hubs above it are never read.
            break;
        }
    }
    return true;
}

} // namespace

std::vector<HidrawIdentity> ReadHidrawIdentities(SysfsTree& tree)
{
    std::vector<HidrawIdentity> identities;
    for (const std::string& device : tree.ClassDevices("hidraw")) {
        HidrawIdentity identity;
        if (IdentityOf(tree, device, identity))
            identities.push_back(std::move(identity));
    }
    // Numeric, not lexical: hidraw2 comes before hidraw10. Stable, so ties keep the tree's listing
    // order.
    std::stable_sort(identities.begin(), identities.end(), [](const HidrawIdentity& a, const HidrawIdentity& b) {
        return NodeNumber(a.nodeName) < NodeNumber(b.nodeName);
    });
    return identities;
}

bool ReadHidrawIdentity(SysfsTree& tree, const std::string& nodeName, HidrawIdentity& identity)
{
    const std::string device = tree.ClassDevice("hidraw", nodeName);
    return !device.empty() && IdentityOf(tree, device, identity);
}

std::string HidDevicePathOf(SysfsTree& tree, const std::string& nodeName)
{
    const std::string device = tree.ClassDevice("hidraw", nodeName);
    // The class device's parent is the HID device, the same step IdentityOf takes.
    return device.empty() ? std::string() : tree.Parent(device);
}

std::vector<uint8_t> ReadHidrawReportDescriptor(const HidrawIdentity& identity)
{
    // Read as bytes: an attribute's text would lose a trailing 0x0A.
    if (identity.hidDevicePath.empty())
        return {};
    // Opened through the file system at hidDevicePath, not through the tree's own reader.
    std::ifstream in(identity.hidDevicePath + "/report_descriptor", std::ios::binary);
    if (!in)
        return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string HidrawNodeName(const std::string& nodePath)
{
    return LastComponent(nodePath);
}

} // namespace t47
