#include "lighting/LightThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace t47::test {
namespace {

/// Polls until `done` or a generous limit; the limit only keeps a broken build from hanging.
template <typename Done> bool Eventually(Done done)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
}

TEST(LightThread, PausedThreadSleepsUntilWokenAndThenSteps)
{
    std::atomic<bool> paused{true};
    std::atomic<int> steps{0};
    LightThread thread;
    thread.Start([&](int ticks) { steps += ticks; }, [&] { return paused.load(); });
    ASSERT_TRUE(Eventually([&] { return thread.Passes() >= 1; }));

    // Asleep on its condition: however long it is left, it does not come round again.
    std::this_thread::sleep_for(LightThread::kTick * 10);
    EXPECT_EQ(thread.Passes(), 1u);
    EXPECT_EQ(steps, 0);
    thread.Wake(); // woken while still paused: one look, then asleep again
    ASSERT_TRUE(Eventually([&] { return thread.Passes() >= 2; }));
    std::this_thread::sleep_for(LightThread::kTick * 10);
    EXPECT_EQ(thread.Passes(), 2u);

    paused = false;
    thread.Wake();
    ASSERT_TRUE(Eventually([&] { return steps >= 3; }));
    thread.Stop();
    EXPECT_FALSE(thread.Running());
}

TEST(LightThread, APacedThreadSleepsThroughIdleTicksAndStepsThemAtOnce)
{
    // {pace the preview asks for, fewest ticks a step may carry}: a preview that could change on
    // every tick still gets a step only every kShortestPace ticks.
    for (const auto& [asked, fewest] : {std::pair{6, 6}, std::pair{1, LightThread::kShortestPace}}) {
        const int pace = asked; // a lambda may not capture a structured binding (clang)
        std::atomic<int> steps{0};
        std::atomic<int> shortest{1000};
        LightThread thread;
        thread.Start(
            [&](int ticks) {
                if (++steps > 1) // the first step follows the start
                    shortest = std::min(shortest.load(), ticks);
            },
            [] { return false; }, [pace] { return pace; });
        ASSERT_TRUE(Eventually([&] { return steps >= 4; }));
        thread.Stop();
        // Every step after a paced sleep carries at least the ticks slept: none is lost, none is
        // a wake-up of its own.
        EXPECT_GE(shortest.load(), fewest) << "pace " << pace;
        EXPECT_EQ(thread.Passes(), static_cast<uint64_t>(steps.load())) << "pace " << pace;
    }
}

TEST(LightThread, StopEndsAPausedThread)
{
    LightThread thread;
    thread.Start([](int) {}, [] { return true; });
    ASSERT_TRUE(Eventually([&] { return thread.Passes() >= 1; }));
    thread.Stop();
    EXPECT_FALSE(thread.Running());
}

} // namespace
} // namespace t47::test
