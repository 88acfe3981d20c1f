#pragma once
// The kernel's device tree as the hidraw backend reads it: devices of a class, their parents,
// subsystems, device types and attribute files. Two readers: libudev on the machine's own /sys,
// and plain files under any folder laid out like /sys (tests build such trees in a temporary
// folder; libudev refuses every path outside /sys).

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace t47 {

class SysfsTree {
public:
    virtual ~SysfsTree() = default;

    /// The device paths of every device of a class ("hidraw", "sound"), resolved to their place
    /// under devices/.
    virtual std::vector<std::string> ClassDevices(const std::string& className) = 0;

    /// The device path of one device of a class by its name ("hidraw", "hidraw3"); empty when
    /// there is none.
    virtual std::string ClassDevice(const std::string& className, const std::string& name) = 0;

    /// The nearest ancestor that is a device itself; empty at the top.
    virtual std::string Parent(const std::string& devicePath) = 0;

    /// "usb", "hid", "hidraw", …; empty when the device has none.
    virtual std::string Subsystem(const std::string& devicePath) = 0;

    /// "usb_device", "usb_interface", …; empty when the device has none.
    virtual std::string DevType(const std::string& devicePath) = 0;

    /// An attribute file's text without its trailing line end; nothing when it cannot be read.
    virtual std::optional<std::string> Attribute(const std::string& devicePath, const std::string& name) = 0;
};

/// Plain files under `root` (a folder laid out like /sys).
std::unique_ptr<SysfsTree> MakeFileSysfsTree(std::string root);

/// The machine's /sys through libudev when the build has it, else through plain files.
std::unique_ptr<SysfsTree> MakeSystemSysfsTree();

/// libudev's reader is built in.
bool SysfsTreeHasUdev();

} // namespace t47
