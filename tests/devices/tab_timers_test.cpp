#include "DeviceFakes.h"

#include "sim/ManualDispatcher.h"
#include "sim/SimCommandDevice.h"

#include <gtest/gtest.h>

namespace t47::test {
namespace {

class TabTimers : public ::testing::Test {
protected:
    void SetUp() override
    {
        mouse_ = sim::PlugCommandDevice(backend_, {});
        receiver_ = sim::PlugReceiver(backend_, {.productId = 0x1254, .withNotifications = false}, mouse_.firmware);
        device_.SetOwner(&owner_);
        device_.SetPowerView(&power_);
        device_.SetTableRow(0);
        device_.SetWireless(true);
        device_.SetLightZoneCount(6);
        device_.Channel().SetTimeouts(50, 50);
    }

    void ConnectReceiver()
    {
        ASSERT_TRUE(device_.Channel().ReceiverLink().Open(receiver_.commandPath, true, true, true, false));
        device_.Channel().SetLinkMode(CommandChannel::kLinkTypeReceiver);
        device_.Channel().SetConnected(true);
    }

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
    dispatcher_.Advance(500);
    EXPECT_FALSE(view_.shown);
    EXPECT_EQ(WirelessStates(), (std::vector<intptr_t>{0}));
    EXPECT_EQ(device_.attaches, 0);
    EXPECT_EQ(dispatcher_.TimerDelay(&timers_, DeviceTabTimers::kAttach), 3000);

    dispatcher_.Advance(9000);  // three more queries, all unanswered: told only once
    EXPECT_EQ(WirelessStates(), (std::vector<intptr_t>{0}));
    EXPECT_EQ(device_.attaches, 0);

    mouse_.firmware->SetAsleep(false);
    dispatcher_.Advance(3000);
    EXPECT_EQ(WirelessStates(), (std::vector<intptr_t>{0, 1}));
    EXPECT_EQ(device_.attaches, 1);
    EXPECT_EQ(dispatcher_.TimerDelay(&timers_, DeviceTabTimers::kAttach), -1);
    EXPECT_EQ(dispatcher_.TimerDelay(&timers_, DeviceTabTimers::kPaint), DeviceTabTimers::kFirstPaintMs);
    EXPECT_EQ(dispatcher_.TimerDelay(&timers_, DeviceTabTimers::kPower), DeviceTabTimers::kFirstPowerMs);
    EXPECT_EQ(dispatcher_.TimerDelay(&timers_, DeviceTabTimers::kPresence), DeviceTabTimers::kPresenceFirstMs);

    dispatcher_.Advance(60);
    EXPECT_EQ(dispatcher_.TimerDelay(&timers_, DeviceTabTimers::kPaint), DeviceTabTimers::kPaintReceiverMs);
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
    owner_.messages.clear();

    mouse_.firmware->SetAsleep(true);
    dispatcher_.Advance(2000);
    EXPECT_EQ(WirelessStates(), (std::vector<intptr_t>{0}));
    EXPECT_EQ(dispatcher_.TimerDelay(&timers_, DeviceTabTimers::kPresence), DeviceTabTimers::kPresencePeriodMs);

    view_.shown = false;  // the main window hid the tab
    mouse_.firmware->SetAsleep(false);
    const size_t powerReads = power_.statuses.size();
    dispatcher_.Advance(3000);
    EXPECT_EQ(WirelessStates(), (std::vector<intptr_t>{0, 1}));
    EXPECT_GT(power_.statuses.size(), powerReads);
}

TEST_F(TabTimers, WiredDevicePaintsFastAndStopsWhenDisconnected)
{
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
    dispatcher_.Advance(50);
    EXPECT_EQ(dispatcher_.TimerDelay(&timers_, DeviceTabTimers::kPaint), DeviceTabTimers::kPaintWiredMs);
    EXPECT_GE(view_.repaints, 5);

    device_.Channel().SetConnected(false);
    dispatcher_.Advance(10);
    EXPECT_FALSE(dispatcher_.TimerRunning(&timers_, DeviceTabTimers::kPaint));
}

TEST_F(TabTimers, StateReadRequestedFromAnotherThreadRunsOnTheUiThread)
{
    std::thread worker([&] { timers_.RequestStateRead(); });
    worker.join();
    EXPECT_EQ(device_.syncs, 0);
    dispatcher_.Advance(49);
    EXPECT_EQ(device_.syncs, 0);
    dispatcher_.Advance(1);
    EXPECT_EQ(device_.syncs, 1);
}

} // namespace
} // namespace t47::test
