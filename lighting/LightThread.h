#pragma once
// The paced worker behind a device's light preview. It wakes on the preview clock (64 ticks a
// second, the firmware's own tick, so effect speeds match the device) and hands the number of
// ticks since its last step to the device. While the device says it is paused (preview hold set
// by synchronised lighting, no connection, nobody looking and nothing to stream) it sleeps on its
// condition until Wake is called: a paused preview costs no wake-ups at all. A preview that knows
// its next change is several ticks away (a slow effect between its steps) lets the thread sleep
// until then; the ticks slept are handed to the step all at once, so the animation is the same.
// Steps come at most every second tick (kShortestPace).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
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
    /// Ticks from now until a step can change anything (1: the next tick may).
    using Pace = std::function<int()>;
    /// The longest sleep between steps, in ticks, however slow the preview: a half second.
    static constexpr int kLongestPace = 32;
    /// The shortest, in ticks: 32 frames a second, the pace of the pictures' 30 Hz frame clock.
    /// A faster effect still advances by every tick (a step gets them all), so its speed is the
    /// same; only frames nobody could see are left out, on the screen and on the devices that
    /// take their colours from the host, whose streams would otherwise wake three threads 64
    /// times a second.
    static constexpr int kShortestPace = 2;

    LightThread() = default;
    ~LightThread() { Stop(); }
    LightThread(const LightThread&) = delete;
    LightThread& operator=(const LightThread&) = delete;

    void Start(Step step, Paused paused, Pace pace = {});
    /// Returns once the thread has ended (it never blocks on anything but its own pacing).
    void Stop();
    bool Running() const { return thread_.joinable(); }
    /// Something the paused condition or the pace reads has changed: look at it again (a thread
    /// sleeping through idle ticks steps at once). Safe from any thread, cheap, and harmless while
    /// the thread runs or is stopped.
    void Wake();

    /// Passes of the loop so far (each one a wake-up of the thread); for tests and benchmarks.
    uint64_t Passes() const { return passes_; }

private:
    void Run();

    Step step_;
    Paused paused_;
    Pace pace_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    uint64_t wakes_ = 0; // Wake calls, under mutex_
    std::atomic<uint64_t> passes_{0};
    std::thread thread_;
};

} // namespace t47
