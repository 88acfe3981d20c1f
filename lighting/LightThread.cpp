#include "lighting/LightThread.h"

namespace t47 {

void LightThread::Start(Step step, Paused paused)
{
    Stop();
    step_ = std::move(step);
    paused_ = std::move(paused);
    stop_.Reset();
    thread_ = std::thread([this] { Run(); });
}

void LightThread::Stop()
{
    if (!thread_.joinable())
        return;
    stop_.Set();
    thread_.join();
}

void LightThread::Run()
{
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now() + kTick;
    auto last = Clock::now();
    for (;;) {
        const auto wait = next - Clock::now();
        if (stop_.WaitFor(wait > Clock::duration::zero() ? wait : Clock::duration::zero()))
            return;
        const auto now = Clock::now();
        // Ticks are counted from the clock, not from wake-ups: a late wake-up steps further.
        const int ticks = std::max<int>(1, static_cast<int>((now - last) / kTick));
        next += kTick;
        if (next < now)
            next = now + kTick;  // do not try to catch up after a long stall
        if (paused_ && paused_()) {
            last = now;
            continue;
        }
        last += ticks * std::chrono::duration_cast<Clock::duration>(kTick);
        if (step_)
            step_(ticks);
    }
}

} // namespace t47
