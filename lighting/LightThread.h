#pragma once
// The paced worker behind a device's light preview. It wakes on the preview clock (64 ticks a
// second, the firmware's own tick, so effect speeds match the device) and hands the number of
// ticks since its last step to the device. While the device says it is paused (preview hold set
// by synchronised lighting, or no connection) it does no work.

#include "transport/StopEvent.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace t47 {

class LightThread {
public:
    /// One preview tick: 15.625 ms.
    static constexpr std::chrono::microseconds kTick{15625};

    /// Called on the thread with the ticks counted since the last call (at least 1).
    using Step = std::function<void(int ticks)>;
    /// True while the thread should do nothing.
    using Paused = std::function<bool()>;

    LightThread() = default;
    ~LightThread() { Stop(); }
    LightThread(const LightThread&) = delete;
    LightThread& operator=(const LightThread&) = delete;

    void Start(Step step, Paused paused);
    /// Returns once the thread has ended (it never blocks on anything but its own pacing).
    void Stop();
    bool Running() const { return thread_.joinable(); }

private:
    void Run();

    Step step_;
    Paused paused_;
    StopEvent stop_;
    std::thread thread_;
};

} // namespace t47
