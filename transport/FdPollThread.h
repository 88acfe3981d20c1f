#pragma once
// A thread that waits on one file descriptor and calls back each time it can be read, until it is
// stopped: the reading loop shared by the hot-plug sources (udev monitor, device folder watch).
// Stopping wakes the wait through an eventfd of its own, so the descriptor is never closed under
// a thread that still polls it.

#include <functional>
#include <string>
#include <thread>

namespace t47 {

class FdPollThread {
public:
    using Readable = std::function<void()>;

    FdPollThread() = default;
    ~FdPollThread();
    FdPollThread(const FdPollThread&) = delete;
    FdPollThread& operator=(const FdPollThread&) = delete;

    /// Starts waiting on `fd`; `failureNote` is logged when the descriptor fails and the thread
    /// ends. False when already running or when the stop signal cannot be made.
    bool Start(int fd, Readable readable, std::string failureNote);
    /// When it returns, `readable` neither runs nor will start. Harmless when not running.
    void Stop();
    bool Running() const { return thread_.joinable(); }

private:
    void Run(int fd);

    Readable readable_;
    std::string failureNote_;
    int stopFd_ = -1;
    std::thread thread_;
};

} // namespace t47
