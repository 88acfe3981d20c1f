/*
 * Runs posted calls and timers only when the test thread asks. Post queues a call and wakes
 * PumpUntil, RunPending drains the queue, and Advance moves the manual clock while firing due
 * timers. One mutex guards the queue, the timers and the clock, but each call and timer callback
 * runs with it released, so callbacks may post, start or stop timers. Timers repeat at their delay
 * until stopped and fire in due order, with ties going to the one scheduled first.
 */
#include "sim/ManualDispatcher.h"

#include <limits>

namespace t47::sim {

ManualDispatcher::ManualDispatcher() = default;

void ManualDispatcher::Post(std::function<void()> call)
{
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    queued_.notify_all();
}

void ManualDispatcher::StartTimer(const void* owner, int id, int delayMs, std::function<void()> call)
{
    std::lock_guard lock(mutex_);
    // Starting an owner/id pair that is already running replaces its timer, so its due time counts
    // from the current clock and it gets a fresh place in the tie order.
    timers_[{owner, id}] = Timer{now_ + delayMs, delayMs, nextOrder_++, std::move(call)};
}

void ManualDispatcher::StopTimer(const void* owner, int id)
{
    std::lock_guard lock(mutex_);
    timers_.erase({owner, id});
}

void ManualDispatcher::StopTimers(const void* owner)
{
    std::lock_guard lock(mutex_);
    std::erase_if(timers_, [owner](const auto& entry) { return entry.first.first == owner; });
}

bool ManualDispatcher::TimerRunning(const void* owner, int id) const
{
    std::lock_guard lock(mutex_);
    return timers_.count({owner, id}) != 0;
}

int ManualDispatcher::TimerDelay(const void* owner, int id) const
{
    std::lock_guard lock(mutex_);
    auto it = timers_.find({owner, id});
    return it == timers_.end() ? -1 : it->second.delay;
}

int64_t ManualDispatcher::NowMs() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

bool ManualDispatcher::RunOne()
{
    std::function<void()> call;
    {
        std::lock_guard lock(mutex_);
        if (calls_.empty())
            return false;
        call = std::move(calls_.front());
        calls_.pop_front();
    }
    // Run outside the lock so the call can post more calls, which RunPending then drains as well.
    call();
    return true;
}

int ManualDispatcher::RunPending()
{
    int count = 0;
    while (RunOne())
        ++count;
    return count;
}

void ManualDispatcher::Advance(int64_t ms)
{
    int64_t target;
    {
        std::lock_guard lock(mutex_);
        target = now_ + ms;
    }
    RunPending();
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(mutex_);
            auto next = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it) {
                if (it->second.due > target)
                    continue;
                if (next == timers_.end() || it->second.due < next->second.due ||
                    (it->second.due == next->second.due && it->second.order < next->second.order))
                    next = it;
            }
            if (next == timers_.end()) {
                now_ = target;
                break;
            }
            now_ = std::max(now_, next->second.due);
            // A window timer keeps running until stopped; the handlers here stop theirs first.
            next->second.due = now_ + std::max(next->second.delay, 1);
            next->second.order = nextOrder_++;
            // Copied, not moved: the timer stays in the map, and the copy keeps the callback alive
            // even if it stops its own timer.
            call = next->second.call;
        }
        call();
        RunPending();
    }
}

bool ManualDispatcher::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        RunPending();
        if (done())
            return true;
        std::unique_lock lock(mutex_);
        // Waits only for newly posted calls, because the manual clock never moves here. On
        // timeout, one last drain decides the answer.
        if (!queued_.wait_until(lock, deadline, [this] { return !calls_.empty(); })) {
            lock.unlock();
            RunPending();
            return done();
        }
    }
}

} // namespace t47::sim
