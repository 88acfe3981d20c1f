#include "lighting/LightThread.h"

#include "transport/ThreadName.h"

#include <algorithm>

namespace t47 {

void LightThread::Start(Step step, Paused paused, Pace pace)
{
    Stop();
    step_ = std::move(step);
    paused_ = std::move(paused);
    pace_ = std::move(pace);
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
    }
    thread_ = std::thread([this] { Run(); });
}

void LightThread::Stop()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void LightThread::Wake()
{
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    changed_.notify_all();
}

void LightThread::Run()
{
    NameThisThread("t47-light");
    using Clock = std::chrono::steady_clock;
    const auto tick = std::chrono::duration_cast<Clock::duration>(kTick);
    auto next = Clock::now() + tick;
    auto last = Clock::now();
    std::unique_lock lock(mutex_);
    uint64_t wakesBeforeSleep = wakes_;
    for (;;) {
        // A Wake ends a long sleep through idle ticks: what the pace was read from has changed.
        if (changed_.wait_until(lock, next, [&] { return stop_ || wakes_ != wakesBeforeSleep; }) && stop_)
            return;
        ++passes_;
        // A Wake that arrives while the condition is being read must not be lost: note the count
        // first, and sleep only if no Wake came since.
        const uint64_t wakesSeen = wakes_;
        wakesBeforeSleep = wakesSeen;
        lock.unlock();
        const bool paused = paused_ && paused_();
        lock.lock();
        if (paused) {
            changed_.wait(lock, [&] { return stop_ || wakes_ != wakesSeen; });
            if (stop_)
                return;
            last = Clock::now(); // the time asleep is not preview time
            next = last + tick;
            wakesBeforeSleep = wakes_;
            continue;
        }
        const auto now = Clock::now();
        // Ticks are counted from the clock, not from wake-ups: a late wake-up steps further.
        const int ticks = std::max<int>(1, static_cast<int>((now - last) / kTick));
        last += ticks * tick;
        lock.unlock();
        if (step_)
            step_(ticks);
        const int idle = std::clamp(pace_ ? pace_() : 1, kShortestPace, kLongestPace);
        lock.lock();
        next = last + idle * tick;
        if (next < now)
            next = now + tick; // do not try to catch up after a long stall
    }
}

} // namespace t47
