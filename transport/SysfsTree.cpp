/*
 * Provides two readers of the kernel device tree behind one interface: one reads plain files under
 * a root folder, the other asks libudev. The factory picks libudev when the build has it and its
 * context can be created, and otherwise reads files under /sys. The file reader resolves every
 * path it returns with canonical and keeps only those strictly inside its root, so a symlink
 * leading elsewhere is dropped. The udev reader opens a fresh udev_device for each question and
 * releases it before returning, copying any text first. Both readers sort class device lists and
 * strip trailing line ends from attribute text.
 */
#include "transport/SysfsTree.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#ifdef T47_HAVE_LIBUDEV
#include <libudev.h>
#endif

namespace t47 {
namespace {

namespace fs = std::filesystem;

// Strips every trailing '\n' and '\r', so "abc\r\n" becomes "abc"; an empty or all-newline text
// ends up empty.
void DropTrailingLineEnds(std::string& text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
}

/// The value of KEY=value in a uevent text.
std::string UeventValue(const std::string& uevent, const std::string& key)
{
    // Walks the text one line at a time. A line matches only when it starts with the key and the
    // very next character is '=', so the key "DEVTYPE" never matches "DEVTYPEX=…". The first match
    // wins. Example: in "MAJOR=1\nDEVTYPE=usb_device" the first line fails, start moves to 8, and
    // the second line yields "usb_device".
    size_t start = 0;
    while (start < uevent.size()) {
        size_t end = uevent.find('\n', start);
        // The last line may have no '\n'; it then runs to the end of the text.
        if (end == std::string::npos)
            end = uevent.size();
        const std::string_view line(uevent.data() + start, end - start);
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=')
            return std::string(line.substr(key.size() + 1));
        // After the last line, start passes the size and the loop ends; a missing key or an empty
        // uevent gives the empty string.
        start = end + 1;
    }
    return {};
}

class FileSysfsTree final : public SysfsTree {
public:
    // Resolving the root lets Inside compare against real paths; when the root cannot be resolved
    // (for example, it does not exist), the path is kept as given.
    explicit FileSysfsTree(std::string root)
    {
        std::error_code error;
        const fs::path canonical = fs::canonical(root, error);
        root_ = error ? fs::path(root) : canonical;
    }

    std::vector<std::string> ClassDevices(const std::string& className) override
    {
        std::vector<std::string> devices;
        std::error_code error;
        // With an error code, a missing class folder leaves the loop empty instead of throwing.
        // Entries there are symlinks into devices/; canonical follows them, and entries that fail
        // to resolve or land outside the root are skipped.
        for (const fs::directory_entry& entry : fs::directory_iterator(root_ / "class" / className, error)) {
            std::error_code resolveError;
            const fs::path device = fs::canonical(entry.path(), resolveError);
            if (!resolveError && Inside(device))
                devices.push_back(device.string());
        }
        // Sorted so both readers list devices in the same order.
        std::sort(devices.begin(), devices.end());
        return devices;
    }

    std::string ClassDevice(const std::string& className, const std::string& name) override
    {
        // A name that is empty, holds a '/', or is "." or ".." could step out of the class folder,
        // so it is refused; the Inside check then catches symlinks that leave the root.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            return {};
        std::error_code error;
        const fs::path device = fs::canonical(root_ / "class" / className / name, error);
        return !error && Inside(device) ? device.string() : std::string();
    }

    std::string Parent(const std::string& devicePath) override
    {
        // A device is a folder with a uevent file; plain folders between devices ("hidraw",
        // "sound") are passed over, as libudev does.
        for (fs::path folder = fs::path(devicePath).parent_path(); Inside(folder) && folder != root_;
             folder = folder.parent_path()) {
            std::error_code error;
            // An unreadable folder counts as not being a device.
            if (fs::is_regular_file(folder / "uevent", error))
                return folder.string();
        }
        return {};
    }

    std::string Subsystem(const std::string& devicePath) override
    {
        std::error_code error;
        // The subsystem entry is a symlink whose last component names the subsystem (…/bus/usb
        // gives "usb"); a missing link gives empty.
        const fs::path target = fs::read_symlink(fs::path(devicePath) / "subsystem", error);
        return error ? std::string() : target.filename().string();
    }

    std::string DevType(const std::string& devicePath) override
    {
        // A missing or unreadable uevent file, or one without a DEVTYPE line, gives empty.
        const std::optional<std::string> uevent = Attribute(devicePath, "uevent");
        return uevent ? UeventValue(*uevent, "DEVTYPE") : std::string();
    }

    std::optional<std::string> Attribute(const std::string& devicePath, const std::string& name) override
    {
        // Binary mode reads the file byte for byte; a file that cannot be opened gives nothing.
        std::ifstream in(fs::path(devicePath) / name, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Reading to the end sets only eofbit, so only bad() marks a failed read.
        if (in.bad())
            return std::nullopt;
        DropTrailingLineEnds(text);
        return text;
    }

private:
    // Prefix match plus a '/' right after it. The root itself counts as outside, and with root
    // "/tmp/t" the path "/tmp/tx/a" fails the '/' check.
    bool Inside(const fs::path& path) const
    {
        const std::string text = path.string();
        const std::string root = root_.string();
        return text.size() > root.size() && text.compare(0, root.size(), root) == 0 && text[root.size()] == '/';
    }

    fs::path root_;
};

#ifdef T47_HAVE_LIBUDEV
class UdevSysfsTree final : public SysfsTree {
public:
    // udev_new may return null; Usable reports that, and the factory then falls back to plain
    // files.
    UdevSysfsTree() : udev_(udev_new()) {}
    ~UdevSysfsTree() override
    {
        if (udev_)
            udev_unref(udev_);
    }
    // The object owns one reference to the udev context, released in the destructor; copying would
    // release it twice.
    UdevSysfsTree(const UdevSysfsTree&) = delete;
    UdevSysfsTree& operator=(const UdevSysfsTree&) = delete;

    bool Usable() const { return udev_ != nullptr; }

    std::vector<std::string> ClassDevices(const std::string& className) override
    {
        std::vector<std::string> devices;
        udev_enumerate* enumerate = udev_enumerate_new(udev_);
        if (!enumerate)
            return devices;
        udev_enumerate_add_match_subsystem(enumerate, className.c_str());
        udev_enumerate_scan_devices(enumerate);
        for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumerate); entry;
             entry = udev_list_entry_get_next(entry))
            devices.emplace_back(udev_list_entry_get_name(entry));
        udev_enumerate_unref(enumerate);
        std::sort(devices.begin(), devices.end());
        return devices;
    }

    std::string ClassDevice(const std::string& className, const std::string& name) override
    {
        // Null when no such device exists; the path is copied before unref because the text
        // belongs to the device.
        udev_device* device = udev_device_new_from_subsystem_sysname(udev_, className.c_str(), name.c_str());
        if (!device)
            return {};
        std::string path = Text(udev_device_get_syspath(device));
        udev_device_unref(device);
        return path;
    }

    std::string Parent(const std::string& devicePath) override
    {
        return Ask(devicePath, [](udev_device* device) -> std::string {
            udev_device* parent = udev_device_get_parent(device);  // owned by `device`
            return parent ? Text(udev_device_get_syspath(parent)) : std::string();
        });
    }

    std::string Subsystem(const std::string& devicePath) override
    {
        return Ask(devicePath, [](udev_device* device) { return Text(udev_device_get_subsystem(device)); });
    }

    std::string DevType(const std::string& devicePath) override
    {
        return Ask(devicePath, [](udev_device* device) { return Text(udev_device_get_devtype(device)); });
    }

    std::optional<std::string> Attribute(const std::string& devicePath, const std::string& name) override
    {
        std::optional<std::string> value;
        // Ask is used only for the device's lifetime; its string result is thrown away and the
        // value is captured by reference, copied before the device is released. A missing
        // attribute leaves nothing.
        Ask(devicePath, [&](udev_device* device) {
            if (const char* text = udev_device_get_sysattr_value(device, name.c_str())) {
                value = text;
                DropTrailingLineEnds(*value);
            }
            return std::string();
        });
        return value;
    }

private:
    // Turns libudev's null into an empty string.
    static std::string Text(const char* text) { return text ? text : ""; }

    template <typename Question>
    std::string Ask(const std::string& devicePath, Question question)
    {
        // A path libudev cannot open gives an empty answer without calling the question.
        udev_device* device = udev_device_new_from_syspath(udev_, devicePath.c_str());
        if (!device)
            return {};
        std::string answer = question(device);
        udev_device_unref(device);
        return answer;
    }

    udev* udev_;
};
#endif

} // namespace

std::unique_ptr<SysfsTree> MakeFileSysfsTree(std::string root)
{
    return std::make_unique<FileSysfsTree>(std::move(root));
}

std::unique_ptr<SysfsTree> MakeSystemSysfsTree()
{
#ifdef T47_HAVE_LIBUDEV
    auto udev = std::make_unique<UdevSysfsTree>();
    if (udev->Usable())
        return udev;
#endif
    return MakeFileSysfsTree("/sys");
}

// Reports only what the build contains, not whether udev_new succeeds at run time.
bool SysfsTreeHasUdev()
{
#ifdef T47_HAVE_LIBUDEV
    return true;
#else
    return false;
#endif
}

} // namespace t47
