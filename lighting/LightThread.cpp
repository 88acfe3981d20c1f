#include "lighting/LightThread.h"

namespace t47 {

void LightThread::Start(Step step, Paused paused)
{
    Stop();
    step_ = std::move(step);
    paused_ = std::move(paused);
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
    using Clock = std::chrono::steady_clock;
    const auto tick = std::chrono::duration_cast<Clock::duration>(kTick);
    auto next = Clock::now() + tick;
    auto last = Clock::now();
    std::unique_lock lock(mutex_);
    for (;;) {
        if (changed_.wait_until(lock, next, [this] { return stop_; }))
            return;
        ++passes_;
        // A Wake that arrives while the condition is being read must not be lost: note the count
        // first, and sleep only if no Wake came since.
        const uint64_t wakesSeen = wakes_;
        lock.unlock();
        const bool paused = paused_ && paused_();
        lock.lock();
        if (paused) {
            changed_.wait(lock, [&] { return stop_ || wakes_ != wakesSeen; });
            if (stop_)
                return;
            last = Clock::now(); // the time asleep is not preview time
            next = last + tick;
            continue;
        }
        const auto now = Clock::now();
        // Ticks are counted from the clock, not from wake-ups: a late wake-up steps further.
        const int ticks = std::max<int>(1, static_cast<int>((now - last) / kTick));
        next += tick;
        if (next < now)
            next = now + tick; // do not try to catch up after a long stall
        last += ticks * tick;
        lock.unlock();
        if (step_)
            step_(ticks);
        lock.lock();
    }
}

} // namespace t47
