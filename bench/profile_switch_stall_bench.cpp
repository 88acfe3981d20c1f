// The owner (UI) thread's longest stall while a whole profile is written to the mouse through its
// 2.4 GHz receiver (settings block, a macro image filling the mouse's macro memory, key table) and
// while the recoil image is sent, each measured two ways in the same run:
//  - on_owner_ms: every part written on the owner thread, one part per turn of its loop (how the
//    window wrote before the device service);
//  - strand_ms: the device service's write, prepared on the owner thread and transferred on the
//    mouse's strand; the owner thread runs only the preparation and the completions.
// The counters stall_ratio_* give on_owner / strand. The goal is no stall above 50 ms.

#include "devices/CBrevantoMouseDevice.h"
#include "profiles/AppFolders.h"
#include "profiles/JsonFileIO.h"
#include "profiles/ProfileList.h"
#include "service/DeviceService.h"
#include "sim/ManualDispatcher.h"
#include "sim/SimDemoDevices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace t47;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// The owner thread: a manual dispatcher whose every posted call is timed.
class TimedOwner final : public Dispatcher
{
  public:
    void Post(std::function<void()> call) override
    {
        inner_.Post([this, call = std::move(call)] {
            const auto start = Clock::now();
            call();
            longest_ = std::max(longest_, MsSince(start));
        });
    }
    void StartTimer(const void* owner, int id, int delayMs, std::function<void()> call) override
    {
        inner_.StartTimer(owner, id, delayMs, std::move(call));
    }
    void StopTimer(const void* owner, int id) override { inner_.StopTimer(owner, id); }
    void StopTimers(const void* owner) override { inner_.StopTimers(owner); }
    bool TimerRunning(const void* owner, int id) const override { return inner_.TimerRunning(owner, id); }
    int64_t NowMs() const override { return inner_.NowMs(); }

    bool PumpUntil(const std::function<bool()>& done) { return inner_.PumpUntil(done, std::chrono::seconds(60)); }
    double& Longest() { return longest_; }

  private:
    sim::ManualDispatcher inner_;
    double longest_ = 0;
};

/// A mouse on its receiver with a profile whose button 3 plays a macro as long as the mouse's
/// macro memory takes.
struct MouseOnReceiver
{
    std::filesystem::path folder;
    sim::SimHidBackend backend;
    std::shared_ptr<sim::SimMouse> mouse;
    CBrevantoMouseDevice device{backend};
    ProfileList list;
    TimedOwner owner;
    std::unique_ptr<service::DeviceService> service;
    int id = -1;

    MouseOnReceiver()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "t47-stall-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        SetDefaultDataFolder(std::filesystem::path(T47_SOURCE_DIR) / "data" / "DefaultData");
        mouse = sim::PlugMouse(backend, sim::PlugWith::Receiver);
        mouse->SetReportLatency(std::chrono::milliseconds(1));
        device.SetProfileFolder(folder);
        device.SetKindName("mouse");
        device.SetLightName("zelta_light");
        device.SetProfileIndex(1);
        device.SetLightZoneCount(6);
        device.SetPreviewElementCount(7);
        device.SetScreenSize(1920, 1080);
        CommandChannel& channel = device.Channel();
        channel.ReceiverLink().Open(mouse->CommandPath(sim::SimLink::Receiver), true, true, true, false);
        channel.SetLinkMode(CommandChannel::kLinkTypeReceiver);
        channel.SetConnected(true);
        device.ReadDeviceTables();
        WriteLongMacro();
        list.SetDeviceKind(2);
        list.SetFolders(folder, DefaultProfilePath("mouse"));
        list.LoadProfileList();
        Json::Value document = readjsonFile(list.GetCurrentProfilePath());
        document["Device"][0]["KeyList"][3]["Assignment"] = 0x70 * 65536;
        writejsonFile(list.GetCurrentProfilePath(), document);
        device.SetProfileName(list.GetCurrentProfileUUID());
        device.ReloadProfile();
        service = std::make_unique<service::DeviceService>(owner);
        id = service->AddDevice(device, list);
    }

    ~MouseOnReceiver()
    {
        service.reset();
        static_cast<CBrevantoUSBDevice&>(device).StopWorkerThreads();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    void WriteLongMacro()
    {
        // Four bytes an event and a few for the image's table: as many events as the memory holds.
        const size_t events = device.MacroCapacity() / 4 - 8;
        Json::Value file(Json::objectValue);
        file["Events"] = Json::Value(Json::arrayValue);
        for (size_t e = 0; e < events; ++e) {
            Json::Value event;
            event["Action"] = e % 2 == 0 ? "down" : "up";
            event["Button"] = 0x04;
            event["Type"] = 10;
            event["Delay"] = "10";
            file["Events"].append(event);
        }
        writejsonFile(folder / "long.mac", file);
        Json::Value list(Json::objectValue);
        Json::Value info;
        info["MacroName"] = "Long";
        info["Guid"] = "long";
        list["MacroInfo"].append(info);
        writejsonFile(folder / "macro.config", list);
    }

    /// The longest owner-thread call while `start` runs and the service's writes finish.
    double StrandStall(const std::function<void()>& start)
    {
        owner.Longest() = 0;
        const auto begin = Clock::now();
        start();
        owner.Longest() = std::max(owner.Longest(), MsSince(begin));
        owner.PumpUntil([&] { return service->PendingWrites(id) == 0; });
        return owner.Longest();
    }
};

void ProfileSwitchStall(benchmark::State& state)
{
    MouseOnReceiver desk;
    double onOwner = 0;
    double strand = 0;
    for (auto _ : state) {
        for (const auto& part : {std::function<int()>([&] { return desk.device.SendSettings(); }),
                                 std::function<int()>([&] { return desk.device.SendMacros(); }),
                                 std::function<int()>([&] { return desk.device.SendKeyTable(); })}) {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(part());
            onOwner = std::max(onOwner, MsSince(start));
        }
        strand = std::max(strand, desk.StrandStall([&] { desk.service->WriteProfile(desk.id, 0); }));
    }
    state.counters["on_owner_ms"] = onOwner;
    state.counters["strand_ms"] = strand;
    state.counters["stall_ratio"] = strand > 0 ? onOwner / strand : 0;
}
BENCHMARK(ProfileSwitchStall)->Iterations(3)->Unit(benchmark::kMillisecond);

void RecoilSendStall(benchmark::State& state)
{
    MouseOnReceiver desk;
    double onOwner = 0;
    double strand = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(desk.device.SendShootImage());
        onOwner = std::max(onOwner, MsSince(start));
        strand = std::max(strand, desk.StrandStall([&] { desk.service->SendRecoil(desk.id, 0); }));
    }
    state.counters["on_owner_ms"] = onOwner;
    state.counters["strand_ms"] = strand;
    state.counters["stall_ratio"] = strand > 0 ? onOwner / strand : 0;
}
BENCHMARK(RecoilSendStall)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
