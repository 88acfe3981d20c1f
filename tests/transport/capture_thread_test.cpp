// Discovery's capture thread on its own: slots claimed and freed as simulated devices come and go,
// through the periodic pass and through hot-plug events, with hidraw-like reuse of node numbers.

#include "sim/ManualDispatcher.h"
#include "sim/SimDemoDevices.h"
#include "transport/CaptureThread.h"
#include "transport/UdevHotplugMonitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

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

} // namespace
} // namespace t47::test
