#pragma once
// A manual-reset event for stopping worker threads: the owner sets it, the worker waits on it for
// the length of its real period (never in 1 ms slices) and leaves its loop when it is set.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace t47 {

class StopEvent {
public:
    void Set()
    {
        {
            std::lock_guard lock(mutex_);
            set_ = true;
        }
        changed_.notify_all();
    }

    void Reset()
    {
        std::lock_guard lock(mutex_);
        set_ = false;
    }

    bool IsSet() const
    {
        std::lock_guard lock(mutex_);
        return set_;
    }

    /// Waits up to `timeout`; true when the event is (or becomes) set.
    template <typename Rep, typename Period> bool WaitFor(std::chrono::duration<Rep, Period> timeout) const
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return set_; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool set_ = false;
};

} // namespace t47
