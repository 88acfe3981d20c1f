#pragma once
// Output reports written on a thread of their own, so that the caller waits no longer than its
// time-out. A hidraw write is synchronous: the kernel ignores O_NONBLOCK and poll() always says
// "writable", and the write returns only when the USB transfer ends (up to the USB stack's own
// five-second limit, longer on other transports). A stalled device must not hold the UI thread.
//
// One writer serves one open handle. A write that outlives its caller's time-out keeps running
// in the background, holding its handle (and so the file descriptor) until the OS returns; the
// next write waits for it within its own time-out.

#include "transport/HidBackend.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace t47 {

class BoundedWriter {
public:
    explicit BoundedWriter(std::shared_ptr<HidNodeHandle> handle);
    /// Returns at once: a write still blocked in the OS finishes on its own thread.
    ~BoundedWriter();
    BoundedWriter(const BoundedWriter&) = delete;
    BoundedWriter& operator=(const BoundedWriter&) = delete;

    /// As HidNodeHandle::Write: the bytes written, 0 when the time-out passed first (the write
    /// may still reach the device later), -1 on error or after Cancel. timeoutMs < 0 waits for
    /// the OS however long it takes.
    int Write(const uint8_t* buffer, size_t length, int timeoutMs);

    /// HidNodeHandle::SetOutputReport (a control transfer, which blocks the same way) within
    /// timeoutMs; false on time-out, failure or after Cancel.
    bool SetOutputReport(const uint8_t* buffer, size_t length, int timeoutMs);

    /// `count` output reports of `reportLength` bytes each, back to back in `buffer`, sent one
    /// after the other over the control pipe in one hand-over to the writing thread (a frame of
    /// host lighting is a dozen reports: one hand-over instead of a dozen). All are tried; true
    /// when each went through within timeoutMs, which covers the whole batch.
    bool SetOutputReports(const uint8_t* buffer, size_t reportLength, size_t count, int timeoutMs);

    /// Releases every caller waiting in Write (they return -1) and fails later writes at once.
    void Cancel();

private:
    struct State;
    enum class Kind { Write, SetOutputReports };
    static void Run(std::shared_ptr<State> state);
    int Submit(Kind kind, const uint8_t* buffer, size_t length, size_t reportLength, int timeoutMs);
    /// Runs one job on the writing thread; the bytes written, or -1.
    static int RunJob(HidNodeHandle& handle, Kind kind, const std::vector<uint8_t>& job, size_t reportLength,
                      int timeoutMs);

    std::shared_ptr<State> state_;
};

} // namespace t47
