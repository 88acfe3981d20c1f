#pragma once
// Supported devices that are plugged in but cannot be opened: without the udev rule a hidraw
// node belongs to root, discovery's probe is refused and the device would simply not show up.
// The window and the command line say so, with the fix, from what these functions find.

#include "transport/HidBackend.h"

#include <string>
#include <vector>

namespace t47 {

/// One node of a supported device that the user may not open.
struct RefusedNode {
    std::string nodePath;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    int interfaceNumber = -1;
    int error = 0;  ///< EACCES or EPERM
    std::string kindName;  ///< "keyboard", "mouse receiver", …
};

/// The udev rule file the package installs.
inline constexpr const char* kUdevRuleFileName = "70-t47-devices.rules";

/// The supported devices' nodes (vendor, product and interface of a table row) that the backend
/// refuses to open for lack of permission. Nodes that open, or fail for other reasons, are not listed.
std::vector<RefusedNode> FindRefusedNodes(HidBackend& backend);

/// Whether the rule file is in one of udev's rule folders under `root` ("/" on the machine).
bool UdevRuleInstalled(const std::string& root = "/");

/// The notice in plain English: which devices, and how to give the user access (install the
/// rule, reload udev, plug the device in again; or install the package). Empty when `refused` is.
std::string PermissionNoticeText(const std::vector<RefusedNode>& refused, bool ruleInstalled);

/// A person's name for a supported device: "keyboard", "keyboard receiver", "mouse", …; empty
/// for an unsupported one.
std::string SupportedKindName(uint16_t vendorId, uint16_t productId);

} // namespace t47
