#pragma once
// The owner thread of a program without a window (the command line): a dispatcher whose posted
// calls and timers run on the thread that drives it with RunUntil, in real time. Post may be
// called from any thread; timers are started and stopped on the owner thread.

#include "transport/Dispatcher.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace t47::service {

class OwnerLoop final : public Dispatcher
{
  public:
    void Post(std::function<void()> call) override;
    void StartTimer(const void* owner, int id, int delayMs, std::function<void()> call) override;
    void StopTimer(const void* owner, int id) override;
    void StopTimers(const void* owner) override;
    bool TimerRunning(const void* owner, int id) const override;
    int64_t NowMs() const override;

    /// Runs posted calls and timers as they fall due until `done` holds (checked after each) or
    /// `timeout` has passed. True when `done` held.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  private:
    struct Timer
    {
        int64_t due = 0;
        std::function<void()> call;
    };
    using TimerKey = std::pair<const void*, int>;

    /// Runs one call or one due timer; false when there was none.
    bool RunOne();
    int64_t NextDue() const;

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> calls_;
    std::map<TimerKey, Timer> timers_;
};

} // namespace t47::service
