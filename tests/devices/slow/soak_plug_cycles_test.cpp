// Soak run: the four devices plugged and pulled 10,000 times through the real discovery (capture
// thread, slot list, connector) while command transfers and notification reads are in flight.
// Every cycle must connect and disconnect within the time-outs; afterwards the process has the
// threads it started with and its resident memory has stopped growing.

#include "tests/devices/DeviceFakes.h"

#include "devices/DeviceConnector.h"
#include "sim/ManualDispatcher.h"
#include "sim/SimDemoDevices.h"
#include "transport/CaptureThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace t47::test {
namespace {

using namespace std::chrono_literals;

constexpr int kCycles = 10000; // T47_SOAK_CYCLES overrides it for a quick look
constexpr int kWarmUpCycles = 500;
constexpr auto kStepLimit = 10s; // no single step may wait longer: that is a hang
constexpr long kRssGrowthLimitKb = 4096;
constexpr auto kReportLatency = 250us;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

long StatusField(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    long value = -1;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0)
            value = std::stol(line.substr(std::string(field).size()));
    }
    return value;
}
long ThreadCount() { return StatusField("Threads:"); }
long RssKb() { return StatusField("VmRSS:"); }

/// The main window as discovery sees it: one counting device per page, pages kept for good.
class SoakHost : public DeviceHost {
public:
    SoakHost(HidBackend& backend, Dispatcher& dispatcher) : backend_(backend), dispatcher_(dispatcher) {}

    CBrevantoUSBDevice* CreateDevicePage(int tabRow) override
    {
        auto& page = pages_[static_cast<size_t>(tabRow)];
        page.device = std::make_unique<CountingDevice>(backend_);
        page.timers = std::make_unique<DeviceTabTimers>(dispatcher_, *page.device, page.tab);
        page.device->Channel().SetTimeouts(200, 200);
        DevicePageSetup setup;
        setup.pageLayoutPath = std::string(kDevicePageTable[static_cast<size_t>(tabRow)].pageLayout);
        ConfigureDevicePage(*page.device, tabRow, setup);
        return page.device.get();
    }
    void SelectDeviceTab(CBrevantoUSBDevice&) override {}
    void HideDeviceTab(CBrevantoUSBDevice&) override {}
    void DevicesChanged() override {}
    void FirstScanDone() override {}

    CountingDevice* Device(int row) { return pages_[static_cast<size_t>(row)].device.get(); }

private:
    struct Page {
        std::unique_ptr<CountingDevice> device;
        FakeTab tab;
        std::unique_ptr<DeviceTabTimers> timers;
    };
    HidBackend& backend_;
    Dispatcher& dispatcher_;
    std::array<Page, 4> pages_;
};

/// Keeps command transfers going on one device whenever it is connected, as its light thread
/// and tab timers do, and counts the exchanges that got an answer.
class TransferLoad {
public:
    TransferLoad() = default;
    ~TransferLoad() { Stop(); }
    void Start(CommandChannel& channel)
    {
        thread_ = std::thread([this, &channel] {
            std::array<uint8_t, CommandChannel::kDeviceInfoSize> info{};
            std::array<uint8_t, 48> colours{};
            for (unsigned step = 0; !stop_; ++step) {
                if (!channel.IsConnected()) {
                    std::this_thread::sleep_for(100us);
                    continue;
                }
                if (step % 2 == 0) {
                    if (channel.ReadDeviceInfo(info.data()) == kResultSuccess)
                        ++answered;
                } else {
                    // Live colours at the light thread's pace (on the receiver they cost nothing).
                    channel.StreamLightData(colours.data(), colours.size());
                    std::this_thread::sleep_for(1ms);
                }
            }
        });
    }
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    std::atomic<long> answered{0};

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class PlugCycleSoak : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int row : {0, 1})
            connector_.AddDevice(*host_.CreateDevicePage(row));
        connector_.SetSleep([](int) {});
        capture_.SetPassIntervalForTesting(2ms);
    }
    void TearDown() override { capture_.Stop(); }

    /// Plays the UI thread until `done` holds, looking at it at least every millisecond (the
    /// dispatcher alone looks only when a call comes in); false after kStepLimit.
    bool Pump(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + kStepLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (dispatcher_.PumpUntil(done, 1ms))
                return true;
        }
        return false;
    }

    std::vector<CountingDevice*> Devices()
    {
        std::vector<CountingDevice*> devices;
        for (int row = 0; row < 4; ++row)
            if (CountingDevice* device = host_.Device(row))
                devices.push_back(device);
        return devices;
    }
    bool AllConnected()
    {
        const auto devices = Devices();
        if (devices.size() != 4)
            return false;
        for (CountingDevice* device : devices)
            if (!device->Channel().IsConnected())
                return false;
        return slots_.AttachedSlots().size() == attachedSlots_;
    }
    /// Lets the capture thread make many more passes (it scans only while a slot is free, so
    /// its scan count is no measure), so that every arrival it saw is handled.
    void Settle()
    {
        dispatcher_.PumpUntil([] { return false; }, 200ms);
        dispatcher_.RunPending();
    }
    bool NoneConnected()
    {
        for (CountingDevice* device : Devices())
            if (device->Channel().IsConnected())
                return false;
        return slots_.AttachedSlots().empty();
    }

    sim::SimHidBackend backend_;
    sim::ManualDispatcher dispatcher_;
    SlotList slots_;
    SoakHost host_{backend_, dispatcher_};
    DeviceConnector connector_{slots_, host_};
    CaptureThread capture_{backend_, slots_, dispatcher_, connector_};
    size_t attachedSlots_ = 0; ///< collections claimed with everything plugged
};

TEST_F(PlugCycleSoak, TenThousandPlugCyclesOfAllFourDevices)
{
    auto keyboard = sim::PlugKeyboard(backend_, sim::PlugWith::Cable);
    auto mouse = sim::PlugMouse(backend_, sim::PlugWith::Receiver);
    auto pad = sim::PlugMousePad(backend_);
    auto headset = sim::PlugHeadset(backend_);
    std::array<sim::SimPeripheral*, 4> peripherals = {keyboard.get(), mouse.get(), pad.get(), headset.get()};
    // Reports take the time of a full-speed USB endpoint: transfers wait on the device as real
    // ones do, so that one is usually under way when the cable goes.
    for (sim::SimPeripheral* peripheral : peripherals) {
        peripheral->SetReportLatency(kReportLatency);
        peripheral->Firmware()->SetRequestLogLimit(64); // the emulators' own log, not ours
    }
    const std::array<sim::PlugWith, 4> ways = {sim::PlugWith::Cable, sim::PlugWith::Receiver, sim::PlugWith::Cable,
                                               sim::PlugWith::Cable};
    capture_.Start();
    attachedSlots_ = 99;
    ASSERT_TRUE(Pump([&] { return Devices().size() == 4; })) << "the four devices never all arrived";
    Settle();
    attachedSlots_ = slots_.AttachedSlots().size();
    ASSERT_TRUE(AllConnected()) << "the four devices never all connected";

    // Load that outlives the cycles: transfers on every device, button presses on every device.
    std::array<TransferLoad, 4> transfers;
    const auto devices = Devices();
    for (size_t i = 0; i < devices.size(); ++i)
        transfers[i].Start(devices[i]->Channel());
    std::atomic<bool> stopPresses{false};
    std::atomic<long> presses{0};
    std::thread presser([&] {
        for (unsigned n = 0; !stopPresses; ++n) {
            if (peripherals[n % 4]->SendNotification(static_cast<uint16_t>(0xE9 + n % 2)))
                ++presses;
            std::this_thread::sleep_for(1ms);
        }
    });

    Settle();
    const long threadsAtStart = ThreadCount();
    long rssAfterWarmUp = 0;
    const long rssAtStart = RssKb();
    const char* cyclesOverride = std::getenv("T47_SOAK_CYCLES");
    const int cycles = cyclesOverride ? std::max(kWarmUpCycles + 1, std::atoi(cyclesOverride)) : kCycles;
    int cycle = 0;
    for (; cycle < cycles; ++cycle) {
        if (cycle == kWarmUpCycles)
            rssAfterWarmUp = RssKb();
        if (cycle % 500 == 0) {
            std::printf("soak: cycle %d, RSS %ld kB, %ld threads\n", cycle, RssKb(), ThreadCount());
            std::fflush(stdout);
        }
        std::array<long, 4> before{};
        for (size_t i = 0; i < 4; ++i)
            before[i] = transfers[i].answered;
        // Pulled while transfers run: every device has answered at least once this cycle.
        const bool transferred = Pump([&] {
            for (size_t i = 0; i < 4; ++i)
                if (transfers[i].answered == before[i])
                    return false;
            return true;
        });
        ASSERT_TRUE(transferred) << "no transfer got through in cycle " << cycle;
        for (size_t i = 0; i < 4; ++i)
            peripherals[(i + static_cast<size_t>(cycle)) % 4]->UnplugAll();
        ASSERT_TRUE(Pump([&] { return NoneConnected(); })) << "cycle " << cycle << ": removal hangs";
        for (size_t i = 0; i < 4; ++i)
            peripherals[i]->Plug(ways[i]);
        ASSERT_TRUE(Pump([&] { return AllConnected(); })) << "cycle " << cycle << ": arrival hangs";
    }

    Settle();
    const long rssAtEnd = RssKb();
    const long threadsAtEnd = ThreadCount();
    for (sim::SimPeripheral* peripheral : peripherals)
        peripheral->UnplugAll();
    ASSERT_TRUE(Pump([&] { return NoneConnected(); }));
    stopPresses = true;
    presser.join();
    for (TransferLoad& load : transfers)
        load.Stop();
    long answered = 0;
    for (const TransferLoad& load : transfers)
        answered += load.answered;

    std::printf("soak: %d cycles, %ld transfers answered, %ld button presses sent; threads %ld at start, "
                "%ld at the end; RSS %ld kB at start, %ld kB after %d cycles, %ld kB at the end\n",
                cycle, answered, presses.load(), threadsAtStart, threadsAtEnd, rssAtStart, rssAfterWarmUp,
                kWarmUpCycles, rssAtEnd);
    EXPECT_EQ(threadsAtEnd, threadsAtStart) << "every notification thread ends with its link";
    // AddressSanitizer holds freed memory back on purpose (and finds leaks itself at exit).
    if (!kAddressSanitizer)
        EXPECT_LT(rssAtEnd - rssAfterWarmUp, kRssGrowthLimitKb);
}

} // namespace
} // namespace t47::test
