// Discovery end to end: the capture thread over the simulated backend, the device connector on
// the (manual) UI thread, and the device family plugged and pulled as a user would.

#include "DeviceFakes.h"
#include "PadHeadsetFakes.h"

#include "devices/DeviceConnector.h"
#include "sim/ManualDispatcher.h"
#include "sim/SimDemoDevices.h"
#include "sim/SimCommandDevice.h"
#include "sim/SimDescriptors.h"
#include "transport/CaptureThread.h"
#include "transport/DebugLog.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace t47::test {
namespace {

using namespace std::chrono_literals;

/// The main window as discovery sees it: builds a counting device with a fake tab per page.
class FakeHost : public DeviceHost {
public:
    // Only references are kept: `backend_` and `dispatcher_` come before `host_` in the fixture,
    // so they outlive it.
    FakeHost(HidBackend& backend, Dispatcher& dispatcher) : backend_(backend), dispatcher_(dispatcher) {}

    // A page owns its device, tab and timers together, because the timers are built on references
    // to the device and the tab.
    struct Page {
        std::unique_ptr<CBrevantoUSBDevice> device;
        std::unique_ptr<FakeTab> tab;
        std::unique_ptr<DeviceTabTimers> timers;
    };

    // The page is moved into `pages`, but the device lives behind a `unique_ptr`, so the pointer
    // returned stays valid when later pages grow the vector.
    CBrevantoUSBDevice* CreateDevicePage(int tabRow) override
    {
        Page page;
        // The headset is the real kind: its notification link comes with its only collection.
        if (tabRow == kHeadsetTabRow)
            page.device = std::make_unique<CBrevantoHS6533Device>(backend_);
        else
            page.device = std::make_unique<CountingDevice>(backend_);
        // The tab starts hidden. Only `SelectDeviceTab` shows it, so tests can tell whether an
        // arrival selected the page.
        page.tab = std::make_unique<FakeTab>();
        page.tab->shown = false;
        page.timers = std::make_unique<DeviceTabTimers>(dispatcher_, *page.device, *page.tab);
        // Both channel timeouts are 200, so a transfer to an unplugged node ends quickly.
        page.device->Channel().SetTimeouts(200, 200);
        DevicePageSetup setup;
        // The layout path comes from the row's entry in `kDevicePageTable`, which `tabRow` indexes
        // directly.
        setup.pageLayoutPath = std::string(kDevicePageTable[static_cast<size_t>(tabRow)].pageLayout);
        ConfigureDevicePage(*page.device, tabRow, setup);
        pages.push_back(std::move(page));
        // Records the row of every page made, including those discovery creates later, such as the
        // headset's.
        created.push_back(tabRow);
        return pages.back().device.get();
    }
    void SelectDeviceTab(CBrevantoUSBDevice& device) override { TabOf(device).shown = true; }
    void HideDeviceTab(CBrevantoUSBDevice& device) override { TabOf(device).shown = false; }
    void DevicesChanged() override { ++changes; }
    void FirstScanDone() override { ++firstScans; }

    // A linear search by device address; a device this host did not create throws
    // `std::logic_error`.
    FakeTab& TabOf(CBrevantoUSBDevice& device)
    {
        for (Page& page : pages)
            if (page.device.get() == &device)
                return *page.tab;
        throw std::logic_error("no such page");
    }

    std::vector<Page> pages;
    std::vector<int> created;
    int changes = 0;
    int firstScans = 0;

private:
    HidBackend& backend_;
    Dispatcher& dispatcher_;
};

/// Collects diagnostic lines while alive.
class CaptureDebug {
public:
    // The sink appends each diagnostic line under the same lock that `Saw` and `Count` take, so
    // appends and reads never overlap.
    CaptureDebug()
    {
        SetDebugSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    // The sink lambda captures `this`; clearing it here keeps it from being called once this
    // object is gone.
    ~CaptureDebug() { SetDebugSink(nullptr); }
    bool Saw(const std::string& line)
    {
        std::lock_guard lock(mutex_);
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    size_t Count(const std::string& line)
    {
        std::lock_guard lock(mutex_);
        return static_cast<size_t>(std::count(lines_.begin(), lines_.end(), line));
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

/// Counts arrivals and removals on their way to the connector.
class CountingListener : public DiscoveryListener {
public:
    explicit CountingListener(DiscoveryListener& inner) : inner_(inner) {}
    // The slot is recorded before forwarding, so a test already sees it while the connector
    // handles the arrival.
    void OnDeviceArrived(int slot) override
    {
        arrived.push_back(slot);
        inner_.OnDeviceArrived(slot);
    }
    void OnDeviceRemoved(int slot) override
    {
        removed.push_back(slot);
        inner_.OnDeviceRemoved(slot);
    }
    // The first-scan notice is forwarded but not counted; `FakeHost::firstScans` counts it
    // instead.
    void OnFirstScan() override { inner_.OnFirstScan(); }
    std::vector<int> arrived;
    std::vector<int> removed;

private:
    DiscoveryListener& inner_;
};

// Members are built in declaration order. `capture_` is built last, after the listener, connector
// and slot list it uses, and is destroyed first.
class Discovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window creates the mouse and keyboard pages at start-up.
        for (int row : {0, 1})
            connector_.AddDevice(*host_.CreateDevicePage(row));
        // A no-op sleep removes the connector's waits from the tests.
        connector_.SetSleep([](int) {});
    }
    // The capture thread is stopped before any member it uses is destroyed.
    void TearDown() override { capture_.Stop(); }

    // Rows 0 and 1 were built as `CountingDevice` in `CreateDevicePage`, which makes the cast
    // valid for pages 0 and 1.
    CountingDevice& Mouse() { return static_cast<CountingDevice&>(*host_.pages[0].device); }
    CountingDevice& Keyboard() { return static_cast<CountingDevice&>(*host_.pages[1].device); }

    // Runs UI-thread work until `done` holds or 5 s pass, and returns false on timeout, which the
    // tests assert against.
    bool Pump(const std::function<bool()>& done) { return dispatcher_.PumpUntil(done, 5s); }
    /// Lets the capture thread run a few passes.
    void Settle()
    {
        const int scans = capture_.ScanCount();
        // Waits for three more scans, then pumps 350 ms more with a predicate that never holds, so
        // the handlers those scans posted also run.
        Pump([&] { return capture_.ScanCount() >= scans + 3; });
        dispatcher_.PumpUntil([] { return false; }, 350ms);
    }

    DataHome home_; // the headset keeps its profile in the user's data folder
    sim::SimHidBackend backend_;
    sim::ManualDispatcher dispatcher_;
    // The slot list is shared: the capture thread fills it and the connector reads it.
    SlotList slots_;
    FakeHost host_{backend_, dispatcher_};
    DeviceConnector connector_{slots_, host_};
    CountingListener listener_{connector_};
    CaptureThread capture_{backend_, slots_, dispatcher_, listener_};
};

TEST_F(Discovery, NothingSupportedMeansOnlyTheFirstScanNotice)
{
    // A vendor and product that no slot matches.
    sim::PlugCommandDevice(backend_, {.vendorId = 0x1234, .productId = 0x5678});
    capture_.Start();
    ASSERT_TRUE(Pump([&] { return capture_.ScanCount() >= 4; }));
    // Runs the first-scan handler if it is still queued, so that `firstScans` is counted exactly
    // once.
    dispatcher_.RunPending();
    EXPECT_EQ(host_.firstScans, 1);
    EXPECT_TRUE(listener_.arrived.empty());
    EXPECT_TRUE(listener_.removed.empty());
}

TEST_F(Discovery, KeyboardClaimsBothSlotsAndConnectsWired)
{
    auto keyboard = sim::PlugKeyboard(backend_);
    capture_.Start();
    ASSERT_TRUE(Pump([&] { return listener_.arrived.size() == 2; }));
    // The notification collection (3) is listed before the command collection (4).
    EXPECT_EQ(listener_.arrived, (std::vector<int>{1, 0}));
    EXPECT_TRUE(Keyboard().Channel().IsConnected());
    EXPECT_FALSE(Keyboard().Channel().ReceiverMode());
    // A wired link uses 56-byte chunks, against 24 over the receiver.
    EXPECT_EQ(Keyboard().Channel().ChunkSize(), 56);
    EXPECT_TRUE(Keyboard().NotificationLinkAttached(1));
    EXPECT_TRUE(host_.TabOf(Keyboard()).shown);
    // The attach timer for the keyboard's tab was started by the arrival.
    EXPECT_TRUE(dispatcher_.TimerRunning(Keyboard().Tab(), DeviceTabTimers::kAttach));

    // A second, identical keyboard finds no free slot.
    auto second = sim::PlugKeyboard(backend_);
    // Several passes run with the second keyboard plugged in, but no arrival follows.
    Settle();
    EXPECT_EQ(listener_.arrived.size(), 2u);
    EXPECT_EQ(Keyboard().Channel().WiredLink().DevicePath(), keyboard->CommandPath(sim::SimLink::Cable));

    keyboard->UnplugCable();
    // Pulling the cable frees both of the keyboard's slots at once.
    ASSERT_TRUE(Pump([&] { return listener_.removed.size() == 2; }));
    EXPECT_FALSE(Keyboard().Channel().IsConnected());
    EXPECT_FALSE(Keyboard().NotificationLinkAttached(1));
    EXPECT_FALSE(host_.TabOf(Keyboard()).shown);

    // The second keyboard takes the free slots on a later pass.
    ASSERT_TRUE(Pump([&] { return listener_.arrived.size() == 4; }));
    EXPECT_TRUE(Keyboard().Channel().IsConnected());
    EXPECT_EQ(Keyboard().Channel().WiredLink().DevicePath(), second->CommandPath(sim::SimLink::Cable));
}

TEST_F(Discovery, MouseMovesBetweenReceiverAndCable)
{
    // Captures diagnostics for the whole test, so the line after the switch back to the receiver
    // can be looked for.
    CaptureDebug capture;
    auto mouse = sim::PlugMouse(backend_, sim::PlugWith::Receiver);
    capture_.Start();
    ASSERT_TRUE(Pump([&] { return Mouse().Channel().IsConnected(); }));
    EXPECT_TRUE(Mouse().Channel().ReceiverMode());
    EXPECT_EQ(Mouse().Channel().ChunkSize(), 24);
    // The receiver connection comes up, but the tab stays hidden.
    EXPECT_FALSE(host_.TabOf(Mouse()).shown) << "a receiver arrival does not select the tab";

    mouse->PlugCable();
    // Plugging the cable while the receiver is in use moves the channel to the wired link.
    ASSERT_TRUE(Pump([&] { return !Mouse().Channel().ReceiverMode(); }));
    EXPECT_TRUE(Mouse().Channel().IsConnected());
    EXPECT_EQ(Mouse().Channel().ChunkSize(), 56);
    EXPECT_EQ(Mouse().Channel().WiredLink().DevicePath(), mouse->CommandPath(sim::SimLink::Cable));

    mouse->UnplugCable();
    // Pulling the cable falls back to the receiver without disconnecting.
    ASSERT_TRUE(Pump([&] { return Mouse().Channel().ReceiverMode(); }));
    EXPECT_TRUE(Mouse().Channel().IsConnected());
    EXPECT_TRUE(capture.Saw("获取2")) << "the receiver link was queried after the switch";
    EXPECT_EQ(Mouse().Channel().ChunkSize(), 24);

    // Back on the cable, pulling the receiver changes nothing.
    mouse->PlugCable();
    ASSERT_TRUE(Pump([&] { return !Mouse().Channel().ReceiverMode(); }));
    const size_t removals = listener_.removed.size();
    mouse->UnplugReceiver();
    // The receiver's removal frees two slots.
    ASSERT_TRUE(Pump([&] { return listener_.removed.size() >= removals + 2; }));
    EXPECT_TRUE(Mouse().Channel().IsConnected());
    EXPECT_FALSE(Mouse().Channel().ReceiverMode());
    uint8_t info[34];
    // A 34-byte device info read still succeeds over the cable.
    EXPECT_EQ(Mouse().Channel().ReadDeviceInfo(info), kResultSuccess);
}

TEST_F(Discovery, CollectionsWithOtherUsagesAreNeverClaimed)
{
    // A pad-like interface whose fourth collection is not the command collection.
    HidNodeInfo info{"", 0x320F, 0x1004, 0, 1};
    // Four consumer collections with usages 1, 2, 3 and 5; no device object is attached.
    backend_.Plug(info,
                  sim::JoinDescriptors({sim::ConsumerCollectionDescriptor(1), sim::ConsumerCollectionDescriptor(2),
                                        sim::ConsumerCollectionDescriptor(3), sim::ConsumerCollectionDescriptor(5)}),
                  nullptr);
    capture_.Start();
    Settle();
    EXPECT_EQ(listener_.arrived, (std::vector<int>{9})) << "only the notification row matches";
    // The usage-5 collection fills no row, so slot 8 stays detached.
    EXPECT_FALSE(slots_.Slot(8)->attached);
}

TEST_F(Discovery, HeadsetPathWithoutCollectionCreatesItsPage)
{
    auto headset = sim::PlugHeadset(backend_);
    capture_.Start();
    ASSERT_TRUE(Pump([&] { return listener_.arrived.size() == 1; }));
    EXPECT_EQ(listener_.arrived[0], 10);
    // The headset's slot path has no `&col` part.
    EXPECT_EQ(slots_.Slot(10)->path.find("&col"), std::string::npos);
    // Row 3 is the page built for the headset.
    ASSERT_EQ(host_.created.back(), 3);
    CBrevantoUSBDevice& device = *host_.pages.back().device;
    EXPECT_EQ(device.KindName(), "HD");
    EXPECT_TRUE(device.Channel().IsConnected());
    EXPECT_EQ(device.Channel().ChunkSize(), 24) << "the headset keeps the initial chunk size";
}

TEST_F(Discovery, HeadsetListensOnItsOnlyCollectionForSyncRequestsButNotCommandAnswers)
{
    CaptureDebug debug;
    auto headset = sim::PlugHeadset(backend_);
    capture_.Start();
    ASSERT_TRUE(Pump([&] { return !host_.pages.empty() && host_.pages.back().device->Channel().IsConnected(); }));
    // A reference `dynamic_cast` throws `std::bad_cast` if discovery built any other class.
    auto& device = dynamic_cast<CBrevantoHS6533Device&>(*host_.pages.back().device);
    EXPECT_TRUE(device.NotificationLinkAttached(kKindHeadset)) << "the command collection is also the headset's notification collection";

    // Each open handle of the node gets every answer as well; none of them is an event.
    const std::string seen = "接收到自动添加设备的同步信息要求  TEST";
    // Each `ReadSettings` call reads one byte into `slot`.
    uint8_t slot = 0;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(device.Channel().ReadSettings(&slot, 1, 0), kResultSuccess);
    // Pumps 100 ms so that anything those answers could have triggered on the UI thread has run
    // before the count is checked.
    dispatcher_.PumpUntil([] { return false; }, 100ms);
    EXPECT_EQ(debug.Count(seen), 0u);

    // Counts the `ReadSettings` requests the firmware has logged so far.
    const auto stateReads = [&] {
        const auto requests = headset->Firmware()->Requests();
        return std::count_if(requests.begin(), requests.end(), [](const CommandPacket& request) {
            return request.CommandCode() == static_cast<uint8_t>(Command::ReadSettings);
        });
    };
    headset->PressLightButton();
    // The press starts the state-read timer on the headset's tab.
    ASSERT_TRUE(Pump([&] { return dispatcher_.TimerRunning(device.Tab(), DeviceTabTimers::kStateRead); }));
    EXPECT_EQ(debug.Count(seen), 1u) << "the press, not its release";
    const auto before = stateReads();
    // `Advance` moves the dispatcher's clock, so the delay is checked to the millisecond with no
    // real waiting.
    dispatcher_.Advance(MousePadLightingDevice::kSyncReadDelayMs - 1);
    EXPECT_EQ(stateReads(), before);
    dispatcher_.Advance(1);
    EXPECT_GT(stateReads(), before) << "the state is read 500 ms after the request";

    headset->UnplugAll();
    // Unplugging every link disconnects the channel and detaches the notification link.
    ASSERT_TRUE(Pump([&] { return !device.Channel().IsConnected(); }));
    EXPECT_FALSE(device.NotificationLinkAttached(kKindHeadset));
}

TEST_F(Discovery, UnplugDuringATransferLeavesEverythingWorking)
{
    auto keyboard = sim::PlugKeyboard(backend_);
    capture_.Start();
    ASSERT_TRUE(Pump([&] { return Keyboard().Channel().IsConnected(); }));
    // The cable goes while the fourth packet of the key table is on its way.
    keyboard->ConfigNode(sim::SimLink::Cable)->UnplugAfterWrites(4);
    std::vector<uint8_t> table(512, 0x11);
    EXPECT_NE(Keyboard().Channel().WriteKeyTable(table.data(), 0), kResultSuccess);
    // The test pulls the cable itself, so the discovery thread sees the removal.
    keyboard->UnplugCable();
    ASSERT_TRUE(Pump([&] { return !Keyboard().Channel().IsConnected(); }));
    EXPECT_FALSE(host_.TabOf(Keyboard()).shown);

    keyboard->PlugCable();
    ASSERT_TRUE(Pump([&] { return Keyboard().Channel().IsConnected() && Keyboard().NotificationLinkAttached(1); }));
    const std::vector<uint8_t> settings(26, 0x22);
    // After the replug, a settings write on the new connection succeeds.
    EXPECT_EQ(Keyboard().Channel().WriteSettings(settings.data(), settings.size(), 25), kResultSuccess);
}

TEST_F(Discovery, ReplugOnAReusedNodeNumberIsAttachedAgain)
{
    // Node numbers are reused lowest-first, so the replugged cable gets the same path back.
    backend_.SetNumbering(sim::SimHidBackend::Numbering::LowestFree);  // as hidraw numbers nodes
    auto keyboard = sim::PlugKeyboard(backend_);
    capture_.Start();
    ASSERT_TRUE(Pump([&] { return Keyboard().Channel().IsConnected() && Keyboard().NotificationLinkAttached(1); }));
    const std::string path = keyboard->CommandPath(sim::SimLink::Cable);

    // Pulled and plugged in again within one pass: the same node path, but another device.
    keyboard->UnplugCable();
    keyboard->PlugCable();
    ASSERT_EQ(keyboard->CommandPath(sim::SimLink::Cable), path);
    // Two removals and two further arrivals show that the pass treated the node with the reused
    // path as a new device.
    ASSERT_TRUE(Pump([&] { return listener_.removed.size() == 2 && listener_.arrived.size() == 4; }));
    ASSERT_TRUE(Keyboard().Channel().IsConnected());
    EXPECT_TRUE(Keyboard().NotificationLinkAttached(1));
    // A transfer opens on the replugged node.
    EXPECT_EQ(Keyboard().Channel().BeginTransfer(), kResultSuccess) << "the link still holds the old node";
}

TEST_F(Discovery, StopReturnsEvenWhileAHandlerWaits)
{
    auto keyboard = sim::PlugKeyboard(backend_);
    capture_.Start();
    // Nobody pumps: the capture thread waits for its arrival handler when the stop comes.
    std::this_thread::sleep_for(250ms);
    // `Stop` runs on another thread so that the wait for it can be bounded at 10 s.
    auto stopped = std::async(std::launch::async, [&] { capture_.Stop(); });
    ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready) << "stop must not wait for the UI thread";
    dispatcher_.RunPending();  // the abandoned handler does nothing now
    // The handler run after the stop left the keyboard unconnected.
    EXPECT_FALSE(Keyboard().Channel().IsConnected());
}

} // namespace
} // namespace t47::test
