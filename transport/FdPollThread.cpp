/*
 * Runs one poll loop per Start on its own thread, waiting on the caller's descriptor and a private
 * eventfd. Stop writes to the eventfd, joins the thread, then closes the eventfd. The caller keeps
 * ownership of the watched descriptor.
 */
#include "transport/FdPollThread.h"

#include "transport/DebugLog.h"
#include "transport/ThreadName.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace t47 {

FdPollThread::~FdPollThread()
{
    Stop();
}

bool FdPollThread::Start(int fd, Readable readable, std::string failureNote)
{
    if (thread_.joinable())
        return false;
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0)
        return false;
    readable_ = std::move(readable);
    failureNote_ = std::move(failureNote);
    thread_ = std::thread([this, fd] { Run(fd); });
    return true;
}

void FdPollThread::Run(int fd)
{
    NameThisThread("t47-hotplug");
    pollfd fds[2] = {{stopFd_, POLLIN, 0}, {fd, POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        // A stop signal or a poll error ends the loop quietly. The stop descriptor is checked
        // first, so it wins when both are ready.
        if (n < 0 || fds[0].revents != 0)
            return;
        // After the thread ends by itself, Running stays true until Stop joins it.
        if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            DebugWrite(failureNote_);
            return;
        }
        readable_();
    }
}

void FdPollThread::Stop()
{
    if (!thread_.joinable())
        return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(stopFd_, &one, sizeof one);
    thread_.join();
    ::close(stopFd_);
    stopFd_ = -1;
    readable_ = nullptr;
}

} // namespace t47
