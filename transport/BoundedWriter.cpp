#include "transport/BoundedWriter.h"

#include "transport/ThreadName.h"

#include <chrono>

namespace t47 {

/// Shared by the callers and the writing thread; the thread keeps it alive while it runs.
struct BoundedWriter::State {
    std::shared_ptr<HidNodeHandle> handle;
    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;       ///< started at the first write
    bool jobQueued = false;   ///< a write waits for the thread to take it
    bool writing = false;     ///< the thread is inside the OS write
    bool cancelled = false;
    bool quit = false;
    uint64_t submitted = 0;   ///< number of the last job handed over
    uint64_t finished = 0;    ///< number of the last job the OS returned
    int lastResult = 0;
    int jobTimeoutMs = 0;
    Kind jobKind = Kind::Write;
    size_t jobReportLength = 0; ///< SetOutputReports: the length of each report in job
    std::vector<uint8_t> job;
};

BoundedWriter::BoundedWriter(std::shared_ptr<HidNodeHandle> handle) : state_(std::make_shared<State>())
{
    state_->handle = std::move(handle);
}

BoundedWriter::~BoundedWriter()
{
    std::unique_lock lock(state_->mutex);
    state_->quit = true;
    state_->cancelled = true;
    const bool stuck = state_->writing || state_->jobQueued;
    std::thread thread = std::move(state_->thread);
    lock.unlock();
    state_->changed.notify_all();
    if (!thread.joinable())
        return;
    if (stuck)
        thread.detach();  // it ends by itself when the OS lets go of the write
    else
        thread.join();    // idle: it leaves its wait at once
}

void BoundedWriter::Cancel()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->cancelled = true;
    }
    state_->changed.notify_all();
}

void BoundedWriter::Run(std::shared_ptr<State> state)
{
    NameThisThread("t47-hid-write");
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->jobQueued || state->quit; });
        if (!state->jobQueued)
            return;
        if (state->cancelled) {
            // Its caller has been told the write failed: it must not reach the device later.
            state->jobQueued = false;
            state->finished = state->submitted;
            state->lastResult = -1;
            state->changed.notify_all();
            continue;
        }
        std::vector<uint8_t> job = std::move(state->job);
        const int timeoutMs = state->jobTimeoutMs;
        const Kind kind = state->jobKind;
        const size_t reportLength = state->jobReportLength;
        const uint64_t number = state->submitted;
        state->jobQueued = false;
        state->writing = true;
        lock.unlock();
        const int result = RunJob(*state->handle, kind, job, reportLength, timeoutMs);
        lock.lock();
        state->writing = false;
        state->finished = number;
        state->lastResult = result;
        state->changed.notify_all();
        if (state->quit)
            return;
    }
}

int BoundedWriter::RunJob(HidNodeHandle& handle, Kind kind, const std::vector<uint8_t>& job, size_t reportLength,
                          int timeoutMs)
{
    if (kind == Kind::Write)
        return handle.Write(job.data(), job.size(), timeoutMs);
    bool all = true;
    for (size_t at = 0; at + reportLength <= job.size(); at += reportLength)
        all = handle.SetOutputReport(job.data() + at, reportLength) && all;
    return all ? static_cast<int>(job.size()) : -1;
}

int BoundedWriter::Write(const uint8_t* buffer, size_t length, int timeoutMs)
{
    return Submit(Kind::Write, buffer, length, 0, timeoutMs);
}

bool BoundedWriter::SetOutputReport(const uint8_t* buffer, size_t length, int timeoutMs)
{
    return SetOutputReports(buffer, length, 1, timeoutMs);
}

bool BoundedWriter::SetOutputReports(const uint8_t* buffer, size_t reportLength, size_t count, int timeoutMs)
{
    if (buffer == nullptr || reportLength == 0 || count == 0)
        return false;
    return Submit(Kind::SetOutputReports, buffer, reportLength * count, reportLength, timeoutMs) > 0;
}

int BoundedWriter::Submit(Kind kind, const uint8_t* buffer, size_t length, size_t reportLength, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const bool forever = timeoutMs < 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    auto waitUntil = [&](auto ready) {
        if (forever) {
            s.changed.wait(lock, [&] { return s.cancelled || ready(); });
            return !s.cancelled;
        }
        return s.changed.wait_until(lock, deadline, [&] { return s.cancelled || ready(); }) && !s.cancelled;
    };

    // An earlier write may still be in the OS; this one has to wait its turn.
    if (!waitUntil([&] { return !s.writing && !s.jobQueued; }))
        return s.cancelled ? -1 : 0;
    if (!s.thread.joinable())
        s.thread = std::thread(&BoundedWriter::Run, state_);
    s.job.assign(buffer, buffer + length);
    s.jobTimeoutMs = timeoutMs;
    s.jobKind = kind;
    s.jobReportLength = reportLength;
    s.jobQueued = true;
    const uint64_t number = ++s.submitted;
    s.changed.notify_all();
    if (!waitUntil([&] { return s.finished == number; }))
        return s.cancelled ? -1 : 0;  // the write goes on without us; its result is dropped
    return s.lastResult;
}

} // namespace t47
