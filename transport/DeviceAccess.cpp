/*
 * Finds the supported device nodes this user may not open and words a notice about them. Nodes
 * come from the backend's listing and are matched against kSupportedDevices by vendor, product and
 * interface. They are kept only when the open error is a permission error. The notice then picks
 * one of two remedies, depending on whether the udev rule file exists in any of udev's rule
 * folders.
 */
#include "transport/DeviceAccess.h"

#include "transport/DeviceEntry.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace t47 {
namespace {

const char* KindName(uint16_t kindCode)
{
    // Same codes as DeviceEntry::kindCode; an unknown code gives an empty name.
    switch (kindCode) {
    case 1:
        return "keyboard";
    case 9:
        return "keyboard receiver";
    case 2:
        return "mouse";
    case 6:
        return "mouse receiver";
    case 3:
        return "mouse pad";
    case 7:
        return "headset";
    default:
        return "";
    }
}

const SupportedRow* RowOf(uint16_t vendorId, uint16_t productId, int interfaceNumber)
{
    // A negative interface number matches any interface, so the first row of a pair wins:
    // 0x320F:0x5066 with -1 returns the keyboard's command row, kind 1.
    for (const SupportedRow& row : kSupportedDevices)
        if (row.vendorId == vendorId && row.productId == productId &&
            (interfaceNumber < 0 || row.interfaceNumber == interfaceNumber))
            return &row;
    return nullptr;
}

std::string Hex4(uint16_t value)
{
    char text[8];
    // Lowercase and zero-padded, so 0x320F gives "320f"; four digits and the NUL fit in the
    // buffer.
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}

} // namespace

std::string SupportedKindName(uint16_t vendorId, uint16_t productId)
{
    const SupportedRow* row = RowOf(vendorId, productId, -1);
    return row ? KindName(row->kindCode) : std::string();
}

std::vector<RefusedNode> FindRefusedNodes(HidBackend& backend)
{
    std::vector<RefusedNode> refused;
    std::vector<HidNodeInfo> nodes;
    // A listing failure gives an empty list, the same as nothing refused.
    if (!backend.EnumerateNodes(nodes))
        return refused;
    for (const HidNodeInfo& node : nodes) {
        // Only the interfaces the program talks to: a boot keyboard interface nobody may open
        // is how it should be.
        const SupportedRow* row = RowOf(node.vendorId, node.productId, node.interfaceNumber);
        if (!row)
            continue;
        const int error = backend.OpenError(node.nodePath);
        // Nodes that open, are gone or fail otherwise are left out, because the notice is only
        // about permissions.
        if (error != EACCES && error != EPERM)
            continue;
        refused.push_back({node.nodePath, node.vendorId, node.productId, node.interfaceNumber, error,
                           KindName(row->kindCode)});
    }
    return refused;
}

bool UdevRuleInstalled(const std::string& root)
{
    namespace fs = std::filesystem;
    for (const char* folder : {"etc/udev/rules.d", "run/udev/rules.d", "usr/lib/udev/rules.d", "lib/udev/rules.d",
                               "usr/local/lib/udev/rules.d"}) {
        std::error_code error;
        // The error_code overload makes an unreadable folder count as absent instead of throwing.
        // With root "/", /etc/udev/rules.d/70-t47-devices.rules is checked first.
        if (fs::exists(fs::path(root) / folder / kUdevRuleFileName, error))
            return true;
    }
    return false;
}

std::string PermissionNoticeText(const std::vector<RefusedNode>& refused, bool ruleInstalled)
{
    if (refused.empty())
        return {};
    std::string text = "Plugged in, but this user may not open it:\n";
    // Each line reads like "  keyboard 320f:5066 at /dev/hidraw3".
    for (const RefusedNode& node : refused)
        text += "  " + node.kindName + " " + Hex4(node.vendorId) + ":" + Hex4(node.productId) + " at " +
                node.nodePath + "\n";
    // With the rule present, only replugging or reloading is suggested; without it, installing the
    // rule comes first.
    if (ruleInstalled) {
        text += "The udev rule (" + std::string(kUdevRuleFileName) +
                ") is installed but has not reached this device yet: unplug it and plug it in again. If it "
                "still cannot be opened, reload the rules and log in again:\n"
                "  sudo udevadm control --reload-rules && sudo udevadm trigger\n";
    } else {
        text += "The udev rule that gives the user at the seat access is not installed. Install the t47 package, "
                "or copy the rule from the source tree (packaging/linux/" +
                std::string(kUdevRuleFileName) +
                ") and reload udev:\n"
                "  sudo cp packaging/linux/" +
                std::string(kUdevRuleFileName) +
                " /etc/udev/rules.d/\n"
                "  sudo udevadm control --reload-rules && sudo udevadm trigger\n"
                "then unplug the device and plug it in again.\n";
    }
    return text;
}

} // namespace t47
