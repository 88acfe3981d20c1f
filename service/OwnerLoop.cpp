/*
 * One mutex guards both the FIFO of posted calls and the one-shot timers keyed by owner and id.
 * RunOne prefers a posted call to any timer, otherwise takes the earliest timer already due, and
 * runs it after releasing the lock, so the call may post or start timers itself. RunUntil
 * alternates running work with waiting on posted_.
 */
#include "service/OwnerLoop.h"

#include <algorithm>
#include <limits>

namespace t47::service {

void OwnerLoop::Post(std::function<void()> call)
{
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    posted_.notify_all();
}

void OwnerLoop::StartTimer(const void* owner, int id, int delayMs, std::function<void()> call)
{
    std::lock_guard lock(mutex_);
    // Starting an owner and id again replaces its pending timer. A negative delay counts as zero,
    // so the timer falls due on the next pass.
    timers_[{owner, id}] = {NowMs() + std::max(0, delayMs), std::move(call)};
}

void OwnerLoop::StopTimer(const void* owner, int id)
{
    std::lock_guard lock(mutex_);
    timers_.erase({owner, id});
}

void OwnerLoop::StopTimers(const void* owner)
{
    std::lock_guard lock(mutex_);
    std::erase_if(timers_, [owner](const auto& timer) { return timer.first.first == owner; });
}

bool OwnerLoop::TimerRunning(const void* owner, int id) const
{
    std::lock_guard lock(mutex_);
    return timers_.contains({owner, id});
}

int64_t OwnerLoop::NowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t OwnerLoop::NextDue() const
{
    int64_t due = std::numeric_limits<int64_t>::max();
    for (const auto& [key, timer] : timers_)
        due = std::min(due, timer.due);
    return due;
}

bool OwnerLoop::RunOne()
{
    std::function<void()> call;
    {
        std::lock_guard lock(mutex_);
        if (!calls_.empty()) {
            call = std::move(calls_.front());
            calls_.pop_front();
        } else {
            const int64_t now = NowMs();
            auto due = timers_.end();
            // Among due timers the strictly earliest wins; of equal due times, the first in key
            // order.
            for (auto timer = timers_.begin(); timer != timers_.end(); ++timer)
                if (timer->second.due <= now && (due == timers_.end() || timer->second.due < due->second.due))
                    due = timer;
            if (due == timers_.end())
                return false;
            // A one-shot timer: it is gone before its call runs, which may start it again.
            call = std::move(due->second.call);
            timers_.erase(due);
        }
    }
    call();
    return true;
}

bool OwnerLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const int64_t deadline = NowMs() + timeout.count();
    for (;;) {
        while (RunOne())
            if (done())
                return true;
        if (done())
            return true;
        const int64_t now = NowMs();
        if (now >= deadline)
            return false;
        // NextDue reads the timers under this lock, which it does not take itself. The wait lasts
        // at least 1 ms and ends early only on a post: with a timer due at 105 and now at 100 it
        // sleeps 5 ms, and an overdue one gives 1 ms.
        std::unique_lock lock(mutex_);
        const int64_t wake = std::min(deadline, NextDue());
        posted_.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(1, wake - now)),
                         [this] { return !calls_.empty(); });
    }
}

} // namespace t47::service
