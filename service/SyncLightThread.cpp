/*
 * Runs the synchronised-lighting engine on a worker thread. Start replaces any running worker,
 * Stop sets the stop event and joins, and Run loops until that event fires: a tick at a time while
 * the engine is active, otherwise the idle wait.
 */
#include "service/SyncLightThread.h"

#include "lighting/LightThread.h"
#include "transport/DebugLog.h"
#include "transport/ThreadName.h"

#include <algorithm>

namespace t47 {

void SyncLightThread::Start()
{
    // Assigning a new std::thread over a joinable one terminates the program, so any earlier
    // worker is joined first.
    Stop();
    // Clears the stop left set by an earlier Stop, which would otherwise end the new worker at
    // once.
    stop_.Reset();
    thread_ = std::thread([this] { Run(); });
}

void SyncLightThread::Stop()
{
    if (!thread_.joinable())
        return;
    stop_.Set();
    thread_.join();
}

void SyncLightThread::Run()
{
    NameThisThread("t47-sync-light");
    using Clock = std::chrono::steady_clock;
    const auto tick = std::chrono::duration_cast<Clock::duration>(LightThread::kTick);
    auto last = Clock::now();
    for (;;) {
        if (!engine_.Active()) {
            engine_.Step(0); // forgets the ticks counted so far
            if (stop_.WaitFor(kIdleWait))
                break;
            last = Clock::now();
            continue;
        }
        const auto next = last + tick;
        const auto wait = next - Clock::now();
        if (stop_.WaitFor(std::max(wait, Clock::duration::zero())))
            break;
        const auto now = Clock::now();
        // Ticks are counted from the clock, not from wake-ups: a late wake-up steps further.
        const auto ticks = std::max<int64_t>(1, (now - last) / tick);
        // Advancing by whole ticks keeps the remainder: a wake-up 2.5 ticks late steps 2, and the
        // next wait is half a tick shorter.
        last += ticks * tick;
        engine_.Step(static_cast<int>(ticks));
    }
    if (DebugEnabled())
        DebugWrite("同步灯光线程设定退出");
}

} // namespace t47
