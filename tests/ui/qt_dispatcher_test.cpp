/*
 * Checks QtDispatcher against a running Qt application. A call posted from a worker thread waits
 * in the queue until the UI thread's event loop runs, and then it runs on that thread. Timers are
 * keyed by an owner pointer and an id. A timer fires repeatedly until stopped, can be stopped or
 * restarted from inside its own handler, and can be stopped all at once for an owner.
 */
#include "UiTestSupport.h"

#include "ui/QtDispatcher.h"

#include <QTest>

#include <atomic>
#include <thread>

namespace t47::ui {
namespace {

TEST(QtDispatcherTest, PostedCallsRunOnTheUiThread)
{
    test::UiTestApplication();
    QtDispatcher dispatcher;
    std::atomic<bool> ran{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        dispatcher.Post([&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
    });
    worker.join();
    // The worker has already posted and exited, but no events have been processed yet, so the call
    // must still be waiting in the queue.
    EXPECT_FALSE(ran) << "nothing runs before the event loop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.load(); }, 2000));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(QtDispatcherTest, TimersRepeatUntilTheirHandlerStopsThem)
{
    test::UiTestApplication();
    QtDispatcher dispatcher;
    const int owner = 0;
    int fired = 0;
    dispatcher.StartTimer(&owner, 7, 5, [&] {
        if (++fired == 3)
            dispatcher.StopTimer(&owner, 7);
    });
    EXPECT_TRUE(dispatcher.TimerRunning(&owner, 7));
    (void)QTest::qWaitFor([&] { return fired == 3; }, 2000);
    ASSERT_EQ(fired, 3);
    // The extra 50 ms gives the 5 ms timer room for several more ticks, so fired staying at 3
    // shows that the StopTimer call inside the handler took effect.
    QTest::qWait(50);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(dispatcher.TimerRunning(&owner, 7));

    // A one-shot handler that restarts itself with another period, as the tab timers do.
    int restarts = 0;
    std::function<void()> handler = [&] {
        dispatcher.StopTimer(&owner, 8);
        if (++restarts < 2)
            dispatcher.StartTimer(&owner, 8, 1, handler);
    };
    dispatcher.StartTimer(&owner, 8, 1, handler);
    (void)QTest::qWaitFor([&] { return restarts == 2; }, 2000);
    ASSERT_EQ(restarts, 2);
    dispatcher.StartTimer(&owner, 9, 10000, [] {});
    dispatcher.StopTimers(&owner);
    EXPECT_FALSE(dispatcher.TimerRunning(&owner, 9));
}

} // namespace
} // namespace t47::ui
