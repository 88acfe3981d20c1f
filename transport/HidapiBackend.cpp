#include "transport/HidapiBackend.h"

#include "transport/HidReportDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <linux/hidraw.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace t47 {
namespace {

/// True when any report of the interface carries a report-ID byte.
bool UsesReportIds(const std::vector<uint8_t>& descriptor)
{
    const HidDescriptorParse parse = ParseHidReportDescriptor(descriptor);
    for (const HidCollectionCaps& collection : parse.collections)
        for (const auto& ids : collection.reportIds)
            for (uint8_t id : ids)
                if (id != 0)
                    return true;
    return false;
}

class HidrawHandle final : public HidNodeHandle {
public:
    HidrawHandle(int fd, int abortFd, HidNodeInfo info, std::vector<uint8_t> descriptor)
        : fd_(fd), abortFd_(abortFd), info_(std::move(info)), descriptor_(std::move(descriptor)),
          numbered_(UsesReportIds(descriptor_))
    {
    }

    ~HidrawHandle() override
    {
        ::close(fd_);
        ::close(abortFd_);
    }

    HidNodeInfo Info() override { return info_; }
    std::vector<uint8_t> ReportDescriptor() override { return descriptor_; }

    int Read(uint8_t* buffer, size_t length, int timeoutMs) override
    {
        const int ready = WaitFor(POLLIN, timeoutMs);
        if (ready <= 0)
            return ready;
        // Unnumbered reports arrive without an ID byte; callers always get one (0) first.
        uint8_t* target = numbered_ ? buffer : buffer + 1;
        const size_t room = numbered_ ? length : length - 1;
        if (room == 0)
            return -1;
        const ssize_t got = ::read(fd_, target, room);
        if (got < 0)
            return errno == EAGAIN ? 0 : -1;
        if (!numbered_) {
            buffer[0] = 0;
            return static_cast<int>(got) + 1;
        }
        return static_cast<int>(got);
    }

    /// hidraw always polls writable and its write() waits for the USB transfer whatever
    /// O_NONBLOCK says; HidDevice bounds the caller's wait (BoundedWriter), not this call.
    int Write(const uint8_t* buffer, size_t length, int timeoutMs) override
    {
        const int ready = WaitFor(POLLOUT, timeoutMs);
        if (ready <= 0)
            return ready;
        const ssize_t written = ::write(fd_, buffer, length);
        if (written < 0)
            return errno == EAGAIN ? 0 : -1;
        return static_cast<int>(written);
    }

    bool SetOutputReport(const uint8_t* buffer, size_t length) override
    {
        if (aborted())
            return false;
        std::vector<uint8_t> copy(buffer, buffer + length);
        if (::ioctl(fd_, HIDIOCSOUTPUT(length), copy.data()) >= 0)
            return true;
        // Kernels before 5.11 lack the request; a plain write also reaches the device.
        return Write(buffer, length, 1000) == static_cast<int>(length);
    }

    void Abort() override
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(abortFd_, &one, sizeof one);
    }

private:
    bool aborted() const
    {
        pollfd abortPoll{abortFd_, POLLIN, 0};
        return ::poll(&abortPoll, 1, 0) > 0;
    }

    /// 1 when the node is ready, 0 on time-out, -1 on abort, unplug or error.
    int WaitFor(short events, int timeoutMs)
    {
        pollfd fds[2] = {{abortFd_, POLLIN, 0}, {fd_, events, 0}};
        for (;;) {
            const int n = ::poll(fds, 2, timeoutMs);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            if (n == 0)
                return 0;
            if (fds[0].revents != 0)
                return -1;  // the eventfd stays readable: every later call fails too
            if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL))
                return -1;  // unplugged
            return 1;
        }
    }

    int fd_;
    int abortFd_;
    HidNodeInfo info_;
    std::vector<uint8_t> descriptor_;
    bool numbered_;
};

} // namespace

HidapiBackend::HidapiBackend(HidrawFolders folders)
    : folders_(std::move(folders)),
      tree_(folders_.sysfsRoot.empty() ? MakeSystemSysfsTree() : MakeFileSysfsTree(folders_.sysfsRoot))
{
}

HidapiBackend::~HidapiBackend() = default;

std::vector<HidrawIdentity> HidapiBackend::Identities()
{
    std::lock_guard lock(treeMutex_);
    return ReadHidrawIdentities(*tree_);
}

bool HidapiBackend::FindIdentity(const std::string& nodePath, HidrawIdentity& identity)
{
    std::lock_guard lock(treeMutex_);
    return ReadHidrawIdentity(*tree_, HidrawNodeName(nodePath), identity);
}

HidNodeInfo HidapiBackend::NodeInfoOf(const HidrawIdentity& identity) const
{
    HidNodeInfo node;
    node.nodePath = folders_.devFolder + "/" + identity.nodeName;
    node.vendorId = identity.vendorId;
    node.productId = identity.productId;
    node.versionNumber = identity.versionNumber;
    node.interfaceNumber = identity.interfaceNumber;
    node.serialNumber = identity.serialNumber;
    node.manufacturer = identity.manufacturer;
    node.productName = identity.productName;
    return node;
}

bool HidapiBackend::EnumerateNodes(std::vector<HidNodeInfo>& nodes)
{
    for (const HidrawIdentity& identity : Identities())
        nodes.push_back(NodeInfoOf(identity));
    return true;
}

std::unique_ptr<HidNodeHandle> HidapiBackend::OpenNode(const std::string& nodePath, bool wantRead, bool wantWrite,
                                                       bool /*exclusive*/)
{
    // hidraw has no share modes; exclusivity is not enforced on Linux.
    const int mode = wantRead && wantWrite ? O_RDWR : (wantWrite ? O_WRONLY : O_RDONLY);
    const int fd = ::open(nodePath.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const int abortFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (abortFd < 0) {
        ::close(fd);
        return nullptr;
    }
    HidrawIdentity identity;
    HidNodeInfo info;
    std::vector<uint8_t> descriptor;
    if (FindIdentity(nodePath, identity)) {
        info = NodeInfoOf(identity);
        descriptor = ReadHidrawReportDescriptor(identity);
    } else {
        // No sysfs entry for the node (a node made by hand): the kernel still answers for it.
        hidraw_devinfo devinfo{};
        if (::ioctl(fd, HIDIOCGRAWINFO, &devinfo) >= 0) {
            info.vendorId = static_cast<uint16_t>(devinfo.vendor);
            info.productId = static_cast<uint16_t>(devinfo.product);
        }
    }
    info.nodePath = nodePath;
    return std::make_unique<HidrawHandle>(fd, abortFd, std::move(info), std::move(descriptor));
}

int HidapiBackend::OpenError(const std::string& nodePath)
{
    const int fd = ::open(nodePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

std::vector<uint8_t> HidapiBackend::NodeReportDescriptor(const std::string& nodePath)
{
    HidrawIdentity identity;
    if (!FindIdentity(nodePath, identity))
        return {};
    return ReadHidrawReportDescriptor(identity);
}

bool HidapiBackend::NodePresent(const std::string& nodePath)
{
    struct stat info {};
    return ::stat(nodePath.c_str(), &info) == 0;
}

std::string HidapiBackend::NodeIdentity(const std::string& nodePath)
{
    // The kernel hands a freed hidraw number to the next device, so the path alone cannot tell
    // a replug. The device number and the HID device's sysfs path can: the sysfs name ends in a
    // sequence number ("0003:320F:5066.000B") that is never reused while the system runs.
    struct stat info {};
    if (::stat(nodePath.c_str(), &info) != 0)
        return {};
    std::string identity = S_ISCHR(info.st_mode)
                               ? std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev))
                               : std::string("file");
    std::string hidDevice;
    {
        std::lock_guard lock(treeMutex_);
        hidDevice = HidDevicePathOf(*tree_, HidrawNodeName(nodePath));
    }
    if (!hidDevice.empty())
        identity += "@" + hidDevice;
    return identity;
}

} // namespace t47
