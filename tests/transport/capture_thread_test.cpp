// Discovery's capture thread on its own: slots claimed and freed as simulated devices come and go,
// through the periodic pass and through hot-plug events, with hidraw-like reuse of node numbers.

#include "sim/ManualDispatcher.h"
#include "sim/SimDemoDevices.h"
#include "transport/CaptureThread.h"
#include "transport/DevNodeWatcher.h"
#include "transport/HotplugFallback.h"
#include "transport/UdevHotplugMonitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace t47::test {
namespace {

using namespace std::chrono_literals;

/// The UI side: records the news in order, as slot numbers.
class Recorder : public DiscoveryListener {
public:
    void OnDeviceArrived(int slot) override { news.push_back(slot); }
    void OnDeviceRemoved(int slot) override { news.push_back(-1 - slot); }
    void OnFirstScan() override { ++firstScans; }
    int Count(bool arrivals) const
    {
        return static_cast<int>(std::count_if(news.begin(), news.end(), [&](int n) { return (n >= 0) == arrivals; }));
    }
    std::vector<int> news;  ///< slot for an arrival, -1 - slot for a removal
    int firstScans = 0;
};

struct Mode {
    const char* name;
    bool events;
};

void PrintTo(const Mode& mode, std::ostream* os) { *os << mode.name; }

class Capture : public ::testing::TestWithParam<Mode> {
protected:
    void SetUp() override
    {
        // hidraw hands a freed number to the next device; so does the simulator here.
        backend_.SetNumbering(sim::SimHidBackend::Numbering::LowestFree);
        if (GetParam().events)
            capture_.SetEventBackupInterval(std::chrono::hours(1));  // only events can wake it
        else
            backend_.SetEventsAvailable(false);  // a sandbox without udev
    }
    void TearDown() override { capture_.Stop(); }

    bool Pump(const std::function<bool()>& done) { return dispatcher_.PumpUntil(done, 5s); }

    sim::SimHidBackend backend_;
    sim::ManualDispatcher dispatcher_;
    SlotList slots_;
    Recorder recorder_;
    CaptureThread capture_{backend_, slots_, dispatcher_, recorder_, {&backend_}};
};

TEST_P(Capture, ArrivalRemovalAndReplugOnAReusedNode)
{
    capture_.Start();
    EXPECT_EQ(capture_.EventDriven(), GetParam().events);
    ASSERT_TRUE(Pump([&] { return recorder_.firstScans == 1; }));

    auto keyboard = sim::PlugKeyboard(backend_);
    ASSERT_TRUE(Pump([&] { return recorder_.Count(true) == 2; }));
    const std::string path = keyboard->CommandPath(sim::SimLink::Cable);
    EXPECT_EQ(slots_.Slot(0)->path, path);

    // Out and in again before discovery looks: the new device gets the same node path.
    keyboard->UnplugCable();
    keyboard->PlugCable();
    ASSERT_EQ(keyboard->CommandPath(sim::SimLink::Cable), path) << "the node number was not reused";
    ASSERT_TRUE(Pump([&] { return recorder_.Count(true) == 4; })) << "the replug was not seen";
    EXPECT_EQ(recorder_.Count(false), 2);
    // Each slot left before it came back.
    for (int slot : {0, 1}) {
        const auto removal = std::find(recorder_.news.begin(), recorder_.news.end(), -1 - slot);
        ASSERT_NE(removal, recorder_.news.end());
        EXPECT_NE(std::find(removal, recorder_.news.end(), slot), recorder_.news.end());
    }

    keyboard->UnplugCable();
    ASSERT_TRUE(Pump([&] { return recorder_.Count(false) == 4; }));
    EXPECT_TRUE(slots_.AttachedSlots().empty());
    if (GetParam().events) {
        EXPECT_GE(capture_.EventCount(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Capture, ::testing::Values(Mode{"Pass", false}, Mode{"Events", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureSources, OneSourceThatCannotRunLeavesThePassAt100ms)
{
    sim::SimHidBackend events;
    UdevHotplugMonitor noUdev("/nonexistent/udev/control");
    sim::ManualDispatcher dispatcher;
    SlotList slots;
    Recorder recorder;
    CaptureThread capture(events, slots, dispatcher, recorder, {&events, &noUdev});
    capture.Start();
    EXPECT_FALSE(capture.EventDriven());
    auto keyboard = sim::PlugKeyboard(events);
    EXPECT_TRUE(dispatcher.PumpUntil([&] { return recorder.Count(true) == 2; }, 5s));
    capture.Stop();
}

TEST(UdevMonitor, StartsOnlyWhereUdevRuns)
{
    UdevHotplugMonitor absent("/nonexistent/udev/control");
    EXPECT_FALSE(absent.StartEvents([](const HotplugEvent&) {}));
    absent.StopEvents();

    // A control socket stand-in: the monitor starts if the sandbox lets it open a netlink socket.
    const std::filesystem::path control = std::filesystem::temp_directory_path() / "t47-udev-control";
    std::FILE* file = std::fopen(control.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    UdevHotplugMonitor present(control.string());
    const bool started = present.StartEvents([](const HotplugEvent&) {});
    std::filesystem::remove(control);
    if (!started)
        GTEST_SKIP() << "no netlink socket for a udev monitor here";
    EXPECT_TRUE(present.Running());
    present.StopEvents();  // returns: the monitor's thread waits on its stop signal too
    EXPECT_FALSE(present.Running());
}

/// Collects a source's events, which arrive on the source's own thread.
struct EventLog {
    void Add(const HotplugEvent& event)
    {
        std::lock_guard lock(mutex);
        events.push_back(event);
        arrived.notify_all();
    }
    bool WaitFor(size_t count)
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, 5s, [&] { return events.size() >= count; });
    }
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<HotplugEvent> events;
};

TEST(DevNodeWatch, TellsHidrawNodesComingAndGoingAndNothingElse)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "t47-dev-watch";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    DevNodeWatcher watcher(folder.string());
    EventLog log;
    ASSERT_TRUE(watcher.StartEvents([&](const HotplugEvent& event) { log.Add(event); }));
    auto touch = [&](const char* name) { std::fclose(std::fopen((folder / name).c_str(), "w")); };
    touch("tty9");  // not a HID node: no news
    touch("hidraw7");
    std::filesystem::remove(folder / "hidraw7");
    ASSERT_TRUE(log.WaitFor(2));
    watcher.StopEvents();
    EXPECT_FALSE(watcher.Running());
    std::filesystem::remove_all(folder);
    {
        std::lock_guard lock(log.mutex);
        // Creating the file may also report its attributes: look at the first and the last.
        EXPECT_EQ(log.events.front().action, HotplugEvent::Action::Added);
        EXPECT_EQ(log.events.front().nodePath, (folder / "hidraw7").string());
        EXPECT_EQ(log.events.back().action, HotplugEvent::Action::Removed);
        for (const HotplugEvent& event : log.events)
            EXPECT_EQ(event.nodePath, (folder / "hidraw7").string());
    }

    DevNodeWatcher missing((folder / "gone").string());
    EXPECT_FALSE(missing.StartEvents([](const HotplugEvent&) {}));
}

TEST(CaptureSources, WithoutUdevTheDeviceFolderWatchKeepsDiscoveryEventDriven)
{
    // The 100 ms pass would wake the program ten times a second for nothing; with the folder
    // watched instead, the pass only backs the events up once a second.
    sim::SimHidBackend events;
    UdevHotplugMonitor noUdev("/nonexistent/udev/control");
    DevNodeWatcher devNodes(std::filesystem::temp_directory_path().string());
    HotplugFallback hidrawNews({&noUdev, &devNodes});
    sim::ManualDispatcher dispatcher;
    SlotList slots;
    Recorder recorder;
    CaptureThread capture(events, slots, dispatcher, recorder, {&events, &hidrawNews});
    capture.Start();
    EXPECT_TRUE(capture.EventDriven());
    EXPECT_EQ(hidrawNews.Running(), &devNodes);
    auto keyboard = sim::PlugKeyboard(events);
    EXPECT_TRUE(dispatcher.PumpUntil([&] { return recorder.Count(true) == 2; }, 5s));
    capture.Stop();
    EXPECT_FALSE(devNodes.Running());
}

} // namespace
} // namespace t47::test
