/*
 * Watches one folder with inotify and turns each event on a name starting with "hidraw" into a
 * HotplugEvent for the handler. The handler runs on the FdPollThread's thread. Starting and
 * stopping share a mutex. The handler is set before the thread starts and is cleared only after
 * the thread has stopped.
 */
#include "transport/DevNodeWatcher.h"

#include <string_view>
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
    if (reader_.Running())
        return false;
    // Non-blocking, so the read after poll cannot block when the queue is already drained.
    inotifyFd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotifyFd_ < 0 ||
        ::inotify_add_watch(inotifyFd_, folder_.c_str(), IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO |
                                                             IN_MOVED_FROM | IN_ONLYDIR) < 0) {
        Release();
        return false;
    }
    // Set before the thread starts, because ReadEvents may run at once.
    handler_ = std::move(handler);
    if (!reader_.Start(inotifyFd_, [this] { ReadEvents(); },
                       "hot-plug: the device folder watch failed; the periodic pass goes on")) {
        handler_ = nullptr;
        Release();
        return false;
    }
    return true;
}

void DevNodeWatcher::ReadEvents()
{
    alignas(inotify_event) char buffer[4096];
    const ssize_t length = ::read(inotifyFd_, buffer, sizeof buffer);
    for (ssize_t offset = 0; offset < length;) {
        const auto* raw = reinterpret_cast<const inotify_event*>(buffer + offset);
        // Each record is the header plus len name bytes padded with NULs, so the name ends at its
        // first NUL.
        offset += static_cast<ssize_t>(sizeof(inotify_event) + raw->len);
        const std::string_view name = raw->len > 0 ? std::string_view(raw->name) : std::string_view();
        if (!name.starts_with(kNodePrefix))
            continue;
        HotplugEvent event;
        // An IN_ATTRIB event (new access rights) matches neither branch and keeps the action
        // HotplugEvent starts with.
        if (raw->mask & (IN_CREATE | IN_MOVED_TO))
            event.action = HotplugEvent::Action::Added;
        else if (raw->mask & (IN_DELETE | IN_MOVED_FROM))
            event.action = HotplugEvent::Action::Removed;
        // "hidraw3" in "/dev" gives "/dev/hidraw3".
        event.nodePath = folder_ + "/" + std::string(name);
        handler_(event);
    }
}

void DevNodeWatcher::Release()
{
    if (inotifyFd_ >= 0)
        ::close(inotifyFd_);
    inotifyFd_ = -1;
}

void DevNodeWatcher::StopEvents()
{
    std::lock_guard lock(mutex_);
    if (!reader_.Running())
        return;
    // The thread is stopped before the handler is cleared and the descriptor closed, so ReadEvents
    // never sees either.
    reader_.Stop();
    handler_ = nullptr;
    Release();
}

} // namespace t47
