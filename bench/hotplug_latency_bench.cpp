// Hot-plug latency: from a device's arrival (the simulated backend's plug, which is also its
// hot-plug event, standing in for udev) to the arrival handler running on the UI thread. Measured
// side by side for the event path and for the 100 ms pass alone, in the same run; the counter
// pass_over_event is the ratio. The event path aims at under 20 ms.

#include "sim/SimDemoDevices.h"
#include "transport/CaptureThread.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

namespace {

using namespace t47;
using Clock = std::chrono::steady_clock;

/// A UI thread of its own that runs posted calls in order (timers are not needed here).
class UiThread final : public Dispatcher {
public:
    UiThread() : thread_([this] { Run(); }) {}
    ~UiThread() override
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    void Post(std::function<void()> call) override
    {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
        }
        changed_.notify_all();
    }
    void StartTimer(const void*, int, int, std::function<void()>) override {}
    void StopTimer(const void*, int) override {}
    void StopTimers(const void*) override {}
    bool TimerRunning(const void*, int) const override { return false; }
    int64_t NowMs() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    }

private:
    void Run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return quit_ || !calls_.empty(); });
            if (calls_.empty())
                return;
            auto call = std::move(calls_.front());
            calls_.pop_front();
            lock.unlock();
            call();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> calls_;
    bool quit_ = false;
    std::thread thread_;
};

/// Counts the news and lets the benchmark wait for them.
class Listener final : public DiscoveryListener {
public:
    void OnDeviceArrived(int) override { Bump(arrivals_); }
    void OnDeviceRemoved(int) override { Bump(removals_); }
    void OnFirstScan() override {}

    int Arrivals() { return Read(arrivals_); }
    int Removals() { return Read(removals_); }
    void WaitArrivals(int count) { Wait(arrivals_, count); }
    void WaitRemovals(int count) { Wait(removals_, count); }

private:
    void Bump(int& counter)
    {
        {
            std::lock_guard lock(mutex_);
            ++counter;
        }
        changed_.notify_all();
    }
    int Read(int& counter)
    {
        std::lock_guard lock(mutex_);
        return counter;
    }
    void Wait(int& counter, int count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return counter >= count; });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int arrivals_ = 0;
    int removals_ = 0;
};

/// Discovery over the simulated backend, with or without its hot-plug events.
struct Rig {
    explicit Rig(bool events)
        : capture(backend, slots, ui, listener, events ? std::vector<HotplugSource*>{&backend}
                                                       : std::vector<HotplugSource*>{})
    {
        keyboard = sim::PlugKeyboard(backend);
        keyboard->UnplugCable();
        capture.Start();
    }
    ~Rig() { capture.Stop(); }

    /// Milliseconds from the plug to the first arrival handler; leaves the device unplugged.
    /// `phase` (not timed) puts the plug at some point of the pass's period, as a user would.
    double PlugOnce(std::chrono::milliseconds phase)
    {
        std::this_thread::sleep_for(phase);
        const int arrived = listener.Arrivals();
        const int removed = listener.Removals();
        const auto start = Clock::now();
        keyboard->PlugCable();
        listener.WaitArrivals(arrived + 1);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        listener.WaitArrivals(arrived + 2);  // both collections, before the cable goes again
        keyboard->UnplugCable();
        listener.WaitRemovals(removed + 2);
        return ms;
    }

    sim::SimHidBackend backend;
    UiThread ui;
    SlotList slots;
    Listener listener;
    CaptureThread capture;
    std::shared_ptr<sim::SimKeyboard> keyboard;
};

void HotplugArrival(benchmark::State& state)
{
    Rig events(true);
    Rig pass(false);
    double eventMs = 0;
    double passMs = 0;
    double worstEventMs = 0;
    std::minstd_rand random(47);
    std::uniform_int_distribution<int> phaseMs(0, static_cast<int>(CaptureThread::kPassInterval.count()) - 1);
    for (auto _ : state) {
        const auto phase = std::chrono::milliseconds(phaseMs(random));
        const double e = events.PlugOnce(phase);
        eventMs += e;
        worstEventMs = std::max(worstEventMs, e);
        passMs += pass.PlugOnce(phase);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["event_ms"] = eventMs / n;
    state.counters["event_worst_ms"] = worstEventMs;
    state.counters["pass_ms"] = passMs / n;
    state.counters["pass_over_event"] = eventMs > 0 ? passMs / eventMs : 0;
    state.counters["goal_ms"] = 20;
}

BENCHMARK(HotplugArrival)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
