#include "transport/DevNodeWatcher.h"

#include "transport/DebugLog.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace t47 {

DevNodeWatcher::DevNodeWatcher(std::string folder) : folder_(std::move(folder)) {}

DevNodeWatcher::~DevNodeWatcher()
{
    StopEvents();
}

bool DevNodeWatcher::StartEvents(Handler handler)
{
    std::lock_guard lock(mutex_);
    if (thread_.joinable())
        return false;
    inotifyFd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (inotifyFd_ < 0 || stopFd_ < 0 ||
        ::inotify_add_watch(inotifyFd_, folder_.c_str(), IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO |
                                                             IN_MOVED_FROM | IN_ONLYDIR) < 0) {
        Release();
        return false;
    }
    handler_ = std::move(handler);
    thread_ = std::thread([this] { Run(); });
    return true;
}

void DevNodeWatcher::Run()
{
    pollfd fds[2] = {{stopFd_, POLLIN, 0}, {inotifyFd_, POLLIN, 0}};
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || fds[0].revents != 0)
            return;
        if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            DebugWrite("hot-plug: the device folder watch failed; the periodic pass goes on");
            return;
        }
        const ssize_t length = ::read(inotifyFd_, buffer, sizeof buffer);
        if (length <= 0)
            continue;
        for (ssize_t offset = 0; offset < length;) {
            const auto* raw = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + raw->len);
            const std::string_view name = raw->len > 0 ? std::string_view(raw->name) : std::string_view();
            if (!name.starts_with(kNodePrefix))
                continue;
            HotplugEvent event;
            if (raw->mask & (IN_CREATE | IN_MOVED_TO))
                event.action = HotplugEvent::Action::Added;
            else if (raw->mask & (IN_DELETE | IN_MOVED_FROM))
                event.action = HotplugEvent::Action::Removed;
            event.nodePath = folder_ + "/" + std::string(name);
            handler_(event);
        }
    }
}

void DevNodeWatcher::Release()
{
    if (inotifyFd_ >= 0)
        ::close(inotifyFd_);
    if (stopFd_ >= 0)
        ::close(stopFd_);
    inotifyFd_ = -1;
    stopFd_ = -1;
}

void DevNodeWatcher::StopEvents()
{
    std::lock_guard lock(mutex_);
    if (!thread_.joinable())
        return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(stopFd_, &one, sizeof one);
    thread_.join();
    handler_ = nullptr;
    Release();
}

} // namespace t47
