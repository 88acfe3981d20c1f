/*
 * Exercises DeviceTabTimers against a simulated mouse, with a receiver in front of it, under a
 * manual dispatcher whose clock moves only when a test calls Advance. The tests cover attach
 * polling while the device sleeps, the presence watch, frame-paced painting on a wired link, the
 * wake-ups left once the picture is off screen, and a state read requested from another thread.
 * The fixture plugs in both simulated devices and configures a CountingDevice with a recording
 * owner and power view. It then builds the timers over the dispatcher, the device and a fake tab.
 * Each test connects the channel before it starts the attach timer, and WirelessStates lets a test
 * compare the sequence of reported link states.
 */
#include "DeviceFakes.h"

#include "sim/ManualDispatcher.h"
#include "sim/SimCommandDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace t47::test {
namespace {

class TabTimers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The receiver is given the mouse's firmware, so a query sent through the receiver reaches
        // the same simulated mouse that the tests put to sleep with SetAsleep.
        mouse_ = sim::PlugCommandDevice(backend_, {});
        receiver_ = sim::PlugReceiver(backend_, {.productId = 0x1254, .withNotifications = false}, mouse_.firmware);
        device_.SetOwner(&owner_);
        device_.SetPowerView(&power_);
        device_.SetTableRow(0);
        device_.SetWireless(true);
        device_.SetLightZoneCount(6);
        // Short channel timeouts stop each unanswered query from holding the test up.
        device_.Channel().SetTimeouts(50, 50);
    }

    void ConnectReceiver()
    {
        // ASSERT_TRUE in a helper returns only from the helper, so the calling test carries on
        // even if the link failed to open.
        ASSERT_TRUE(device_.Channel().ReceiverLink().Open(receiver_.commandPath, true, true, true, false));
        device_.Channel().SetLinkMode(CommandChannel::kLinkTypeReceiver);
        device_.Channel().SetConnected(true);
    }

    // Keeps only the lParam of each kWirelessState message, in the order the owner received them,
    // so a test can check that each link change was reported exactly once.
    std::vector<intptr_t> WirelessStates() const
    {
        std::vector<intptr_t> states;
        for (const auto& [message, wParam, lParam] : owner_.messages)
            if (message == message::kWirelessState)
                states.push_back(lParam);
        return states;
    }

    sim::SimHidBackend backend_;
    sim::PluggedDevice mouse_;
    sim::PluggedDevice receiver_;
    sim::ManualDispatcher dispatcher_;
    // Members are built in declaration order, so backend_ exists before the device. timers_ comes
    // last because it holds the dispatcher, device and view, and it is destroyed first.
    CountingDevice device_{backend_};
    RecordingOwner owner_;
    RecordingPower power_;
    FakeTab view_;
    DeviceTabTimers timers_{dispatcher_, device_, view_};
};

TEST_F(TabTimers, SleepingReceiverDeviceHidesTheTabUntilItWakes)
{
    ConnectReceiver();
    mouse_.firmware->SetAsleep(true);
    timers_.StartAttachTimer();
    // After 500 ms the first attach query goes unanswered: link state 0 is reported, nothing
    // attaches, and the attach timer is re-armed at 3000 ms.
    dispatcher_.Advance(500);
    EXPECT_FALSE(view_.shown);
    EXPECT_EQ(WirelessStates(), (std::vector<intptr_t>{0}));
    EXPECT_EQ(device_.attaches, 0);
    EXPECT_EQ(dispatcher_.TimerDelay(&timers_, DeviceTabTimers::kAttach), 3000);

    dispatcher_.Advance(9000);  // three more queries, all unanswered: told only once
    EXPECT_EQ(WirelessStates(), (std::vector<intptr_t>{0}));
    EXPECT_EQ(device_.attaches, 0);

    mouse_.firmware->SetAsleep(false);
    // One retry after waking is enough: the query is answered, state 1 follows 0, and the attach
    // timer stops (a delay of -1 means not running). The paint, power and presence timers then
    // start at their first delays.
    dispatcher_.Advance(3000);
    EXPECT_EQ(WirelessStates(), (std::vector<intptr_t>{0, 1}));
    EXPECT_EQ(device_.attaches, 1);
    EXPECT_EQ(dispatcher_.TimerDelay(&timers_, DeviceTabTimers::kAttach), -1);
    EXPECT_EQ(dispatcher_.TimerDelay(&timers_, DeviceTabTimers::kPaint), DeviceTabTimers::kFirstPaintMs);
    EXPECT_EQ(dispatcher_.TimerDelay(&timers_, DeviceTabTimers::kPower), DeviceTabTimers::kFirstPowerMs);
    EXPECT_EQ(dispatcher_.TimerDelay(&timers_, DeviceTabTimers::kPresence), DeviceTabTimers::kPresenceFirstMs);

    // 60 ms passes both the first paint and the first power delay here. The paint timer re-arms at
    // the receiver's slower period, and the power view has been read once.
    dispatcher_.Advance(60);
    EXPECT_EQ(dispatcher_.TimerDelay(&timers_, DeviceTabTimers::kPaint), DeviceTabTimers::kPaintReceiverMs)
        << "the receiver link asks for fewer frames than the frame clock allows";
    EXPECT_EQ(power_.statuses.size(), 1u);
    EXPECT_EQ(dispatcher_.TimerDelay(&timers_, DeviceTabTimers::kPower), DeviceTabTimers::kPowerPeriodMs);
}

TEST_F(TabTimers, PresenceWatchReportsTheLinkComingAndGoing)
{
    ConnectReceiver();
    timers_.StartAttachTimer();
    dispatcher_.Advance(500);
    ASSERT_EQ(device_.attaches, 1);
    view_.shown = true;
    // The history is cleared after a normal attach, so only changes reported by the presence poll
    // are counted below.
    owner_.messages.clear();

    mouse_.firmware->SetAsleep(true);
    // The device going to sleep is noticed within 2000 ms: state 0 is reported and the presence
    // poll keeps its steady period.
    dispatcher_.Advance(2000);
    EXPECT_EQ(WirelessStates(), (std::vector<intptr_t>{0}));
    EXPECT_EQ(dispatcher_.TimerDelay(&timers_, DeviceTabTimers::kPresence), DeviceTabTimers::kPresencePeriodMs);

    view_.shown = false;  // the main window hid the tab
    mouse_.firmware->SetAsleep(false);
    const size_t powerReads = power_.statuses.size();
    // A hidden tab does not stop the presence poll: waking reports state 1 and the power status is
    // read again.
    dispatcher_.Advance(3000);
    EXPECT_EQ(WirelessStates(), (std::vector<intptr_t>{0, 1}));
    EXPECT_GT(power_.statuses.size(), powerReads);
}

TEST_F(TabTimers, WiredDevicePaintsAtTheFrameRateAndStopsWhenDisconnected)
{
    // A wired link in mode 1 with the device marked wired: the attach reports no link state and
    // starts neither presence nor power polling.
    ASSERT_TRUE(device_.Channel().WiredLink().Open(mouse_.commandPath, true, true, true, false));
    device_.Channel().SetLinkMode(1);
    device_.Channel().SetConnected(true);
    device_.SetWireless(false);
    timers_.StartAttachTimer();
    dispatcher_.Advance(500);
    EXPECT_EQ(device_.attaches, 1);
    EXPECT_TRUE(WirelessStates().empty());
    EXPECT_FALSE(dispatcher_.TimerRunning(&timers_, DeviceTabTimers::kPresence));
    EXPECT_FALSE(dispatcher_.TimerRunning(&timers_, DeviceTabTimers::kPower));
    // The first paint plus ten frame periods gives 11 repaints, and the paint timer stays at the
    // frame period rather than the receiver's period.
    dispatcher_.Advance(DeviceTabTimers::kFirstPaintMs + 10 * DeviceTabTimers::kFramePeriodMs);
    EXPECT_EQ(dispatcher_.TimerDelay(&timers_, DeviceTabTimers::kPaint), DeviceTabTimers::kFramePeriodMs)
        << "5 ms is how often a frame may be asked for, not how often one is drawn";
    EXPECT_EQ(view_.repaints, 11);

    // Once the channel is disconnected, the next paint tick stops the paint timer instead of
    // re-arming it.
    device_.Channel().SetConnected(false);
    dispatcher_.Advance(DeviceTabTimers::kFramePeriodMs);
    EXPECT_FALSE(dispatcher_.TimerRunning(&timers_, DeviceTabTimers::kPaint));
}

/// Forwards to a manual dispatcher and counts the timer calls that run: each is a wake-up of the
/// UI thread.
class WakeUpCounter : public Dispatcher
{
  public:
    explicit WakeUpCounter(sim::ManualDispatcher& inner) : inner_(inner) {}
    void Post(std::function<void()> call) override { inner_.Post(std::move(call)); }
    void StartTimer(const void* owner, int id, int delayMs, std::function<void()> call) override
    {
        // Captures this, so the counter must outlive every timer started through it; wakeUps rises
        // before the wrapped call runs.
        inner_.StartTimer(owner, id, delayMs, [this, call = std::move(call)] {
            ++wakeUps;
            call();
        });
    }
    void StopTimer(const void* owner, int id) override { inner_.StopTimer(owner, id); }
    void StopTimers(const void* owner) override { inner_.StopTimers(owner); }
    bool TimerRunning(const void* owner, int id) const override { return inner_.TimerRunning(owner, id); }
    int64_t NowMs() const override { return inner_.NowMs(); }
    int wakeUps = 0;

  private:
    sim::ManualDispatcher& inner_;
};

TEST_F(TabTimers, PictureOffScreenWakesOnlyForThePresenceAndPowerPolls)
{
    // A wireless mouse on its receiver: the tab has the most periodic work of any device.
    ConnectReceiver();
    WakeUpCounter counter(dispatcher_);
    // The timers under test are a local built on the counter so their ticks are counted; they are
    // keyed by &timers, not by the fixture's timers_.
    DeviceTabTimers timers(counter, device_, view_);
    timers.StartAttachTimer();
    dispatcher_.Advance(600);
    ASSERT_EQ(device_.attaches, 1);
    EXPECT_TRUE(dispatcher_.TimerRunning(&timers, DeviceTabTimers::kPaint));

    // Hidden, minimised or unmapped: the frame clock stops and the device is told.
    view_.onScreen = false;
    timers.OnPictureVisibilityChanged();
    EXPECT_FALSE(device_.PreviewShown());
    constexpr int kMinute = 60000;
    counter.wakeUps = 0;
    dispatcher_.Advance(kMinute);
    // Each poll period is divided into a minute with integer division. The sum is the number of
    // wake-ups that the presence and power polls alone account for.
    const int polls = kMinute / DeviceTabTimers::kPresencePeriodMs + kMinute / DeviceTabTimers::kPowerPeriodMs;
    std::printf("[ wake-ups ] picture off screen: %d timer wake-ups a minute, %d of them the presence and "
                "power polls (%.2f a second beyond them)\n",
                counter.wakeUps, polls, std::max(0, counter.wakeUps - polls) / 60.0);
    // One wake-up beyond the polls is tolerated, and the paint timer must be stopped.
    EXPECT_LE(counter.wakeUps, polls + 1) << "per minute, beyond the presence and power polls";
    EXPECT_FALSE(dispatcher_.TimerRunning(&timers, DeviceTabTimers::kPaint));

    // Back on screen: frames again.
    view_.onScreen = true;
    timers.OnPictureVisibilityChanged();
    EXPECT_TRUE(device_.PreviewShown());
    const int repaints = view_.repaints;
    // The receiver paint period plus the first paint delay is long enough for at least one frame
    // to run after the picture returns.
    dispatcher_.Advance(DeviceTabTimers::kPaintReceiverMs + DeviceTabTimers::kFirstPaintMs);
    EXPECT_GT(view_.repaints, repaints);
}

TEST_F(TabTimers, StateReadRequestedFromAnotherThreadRunsOnTheUiThread)
{
    // RequestStateRead is called on a worker thread. Joining first ensures that whatever it posted
    // is already queued on the dispatcher before the clock moves.
    std::thread worker([&] { timers_.RequestStateRead(); });
    worker.join();
    EXPECT_EQ(device_.syncs, 0);
    // The read runs only once 50 ms have passed on the dispatcher's clock: there is no sync at 49
    // ms and exactly one at 50 ms.
    dispatcher_.Advance(49);
    EXPECT_EQ(device_.syncs, 0);
    dispatcher_.Advance(1);
    EXPECT_EQ(device_.syncs, 1);
}

} // namespace
} // namespace t47::test
