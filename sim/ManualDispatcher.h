#pragma once
// A dispatcher for headless tests: the test thread plays the UI thread. Posted calls wait until
// the test pumps; timers run on a manual clock.

#include "transport/Dispatcher.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace t47::sim {

class ManualDispatcher final : public Dispatcher {
public:
    ManualDispatcher();

    void Post(std::function<void()> call) override;
    void StartTimer(const void* owner, int id, int delayMs, std::function<void()> call) override;
    void StopTimer(const void* owner, int id) override;
    void StopTimers(const void* owner) override;
    bool TimerRunning(const void* owner, int id) const override;
    int64_t NowMs() const override;

    /// Runs queued calls until none is left. Returns how many ran.
    int RunPending();
    /// Moves the manual clock forward, running every timer that falls due on the way (in order)
    /// and the calls they queue.
    void Advance(int64_t ms);
    /// Pumps queued calls in real time until `done` holds or `timeout` passes. True when it held.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    /// The delay of a running timer, or -1.
    int TimerDelay(const void* owner, int id) const;

private:
    struct Timer {
        int64_t due = 0;
        int delay = 0;
        uint64_t order = 0;
        std::function<void()> call;
    };
    using TimerKey = std::pair<const void*, int>;

    bool RunOne();

    mutable std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::function<void()>> calls_;
    std::map<TimerKey, Timer> timers_;
    int64_t now_ = 0;
    uint64_t nextOrder_ = 0;
};

} // namespace t47::sim
