// The device service on the emulated mouse, without any widget: each operation's effect on the
// profile files and on the firmware, the requests it refuses (with nothing written), its events,
// and writes that travel on the device's strand while the calling thread goes on.

#include "devices/MouseFixture.h"

#include "devices/MouseSettingsBlock.h"
#include "profiles/DefaultLightTable.h"
#include "profiles/ProfileList.h"
#include "service/DeviceService.h"

#include <fstream>
#include <sstream>

namespace t47::test {
namespace {

using service::DeviceService;
using service::LightRequest;
using service::Outcome;
using service::Result;
using service::ServiceEvent;

// Upper bound for WaitForWrites, so a stuck write fails the test after ten seconds instead of
// hanging it.
constexpr auto kWriteTimeout = std::chrono::seconds(10);
constexpr int kCaller = service::kCallerCommandLine;

class DeviceServiceOnMouse : public MouseFixture
{
  protected:
    void SetUp() override
    {
        MouseFixture::SetUp();
        // The emulated mouse is joined by cable, which Describe reports as "wired".
        Connect(sim::SimLink::Cable);
        ASSERT_TRUE(device_.ReadDeviceTables());
        list_.SetDeviceKind(2);
        list_.SetFolders(folder_.Path(), DefaultProfilePath("mouse"));
        list_.LoadProfileList();
        // The device is pointed at the list's current profile and reloads it, so device, list and
        // files agree before the service takes them.
        device_.SetProfileName(list_.GetCurrentProfileUUID());
        device_.ReloadProfile();
        // Every service call below takes the id returned here. Events are recorded from this point
        // on.
        id_ = service_.AddDevice(device_, list_);
        service_.Subscribe([this](const ServiceEvent& event) { events_.push_back(event); });
    }

    bool WaitForWrites()
    {
        // Service writes stay pending until their completions are taken on this thread. Pumping
        // the dispatcher runs those completions until none are left or the time-out passes.
        return dispatcher_.PumpUntil([&] { return service_.PendingWrites(id_) == 0; }, kWriteTimeout);
    }

    /// Every file of the device folder with its content.
    std::map<std::string, std::string> Files() const
    {
        // Maps each file name in the device folder to its bytes; subfolders are not entered.
        // Comparing two snapshots catches any file written, added or removed there.
        std::map<std::string, std::string> files;
        for (const auto& file : std::filesystem::directory_iterator(folder_.Path())) {
            std::ifstream in(file.path(), std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            files[file.path().filename().string()] = content.str();
        }
        return files;
    }

    MouseSettingsBlock FirmwareSettings() const
    {
        const auto settings = Memory().settings;
        // Only the first kReadSize bytes of the emulated firmware's settings memory are parsed.
        return MouseSettingsBlock::Parse(std::span<const uint8_t>(settings.data(), mouseblock::kReadSize));
    }

    size_t Count(ServiceEvent::Kind kind) const
    {
        return static_cast<size_t>(
            std::count_if(events_.begin(), events_.end(), [kind](const ServiceEvent& e) { return e.kind == kind; }));
    }

    std::vector<std::string> ProfileNames() const
    {
        std::vector<std::string> names;
        for (const service::ProfileSummary& profile : service_.Profiles(id_).value)
            names.push_back(profile.name);
        return names;
    }

    std::string ActiveProfile() const { return service_.Describe(id_).value.profile; }

    ProfileList list_;
    DeviceService service_{dispatcher_};
    int id_ = -1;
    std::vector<ServiceEvent> events_;
};

TEST_F(DeviceServiceOnMouse, FindsTheDeviceByNumberKindNamePartOrAlone)
{
    // Each selector must reach the same device: its number, its kind word in either case, part of
    // that word, the empty string for the only device, and its path.
    const std::string path = service_.Describe(id_).value.path;
    for (const std::string& selector : {std::to_string(id_), std::string("mouse"), std::string("MOUSE"),
                                        std::string("ous"), std::string(), path}) {
        const service::Answer<int> found = service_.Find(selector);
        EXPECT_TRUE(found.Ok()) << "\"" << selector << "\": " << found.result.reason;
        EXPECT_EQ(found.value, id_) << selector;
    }
    // Other kinds, a number that is not its id and unrelated words are all refused as NoDevice,
    // each with a reason.
    for (const char* selector : {"keyboard", "7", "headset", "nothing"}) {
        const service::Answer<int> found = service_.Find(selector);
        EXPECT_EQ(found.result.outcome, Outcome::NoDevice) << selector;
        EXPECT_FALSE(found.result.reason.empty()) << selector;
    }
    const service::DeviceSummary summary = service_.Describe(id_).value;
    EXPECT_EQ(summary.kindWord, "mouse");
    EXPECT_EQ(summary.link, "wired");
    EXPECT_EQ(summary.profile, "profile1");
}

TEST_F(DeviceServiceOnMouse, BadRequestsAreRefusedWithTheirReasonAndWriteNothing)
{
    // "Work" is created first so that later requests naming "WORK" meet a name already in use,
    // which shows that names compare without regard to case.
    ASSERT_TRUE(service_.NewProfile(id_, "Work", kCaller).Ok());
    // Its writes are finished here so the pending count checked below starts from zero.
    ASSERT_TRUE(WaitForWrites());
    const std::filesystem::path garbage = folder_ / "garbage.json";
    { std::ofstream(garbage) << "{ not json"; }
    const std::filesystem::path notAProfile = folder_ / "other.json";
    { std::ofstream(notAProfile) << "{\"Device\": []}"; }
    // Takes the first effect that has no speed setting, so asking it for a speed must be refused.
    int effectWithoutSpeed = -1;
    for (const service::EffectInfo& effect : service_.Effects(id_).value)
        if (!effect.speed && effectWithoutSpeed < 0)
            effectWithoutSpeed = effect.mode;
    ASSERT_GE(effectWithoutSpeed, 0);
    // Finds the first mode marked not visible in the default light table for kind 1. If every mode
    // is visible, 255 is used instead.
    const int hiddenEffect = [] {
        const auto effects = DefaultLightTable::Load(DefaultLightTable::PathIn(DefaultDataFolder())).Effects(1);
        for (size_t mode = 0; mode < effects.size(); ++mode)
            if (!effects[mode].visible)
                return static_cast<int>(mode);
        return 255;
    }();
    LightRequest unknownEffect;
    // Mode 200 lies past every effect the service lists.
    unknownEffect.mode = 200;
    LightRequest hidden;
    hidden.mode = hiddenEffect;
    LightRequest tooBright;
    // Brightness 5 is out of range; the lighting test below sets 3 and it is accepted.
    tooBright.brightness = 5;
    LightRequest speedless;
    speedless.mode = effectWithoutSpeed;
    speedless.speed = 2;
    LightRequest backwards;
    backwards.direction = -1;

    // Each request runs in turn and must return BadInput with a reason. Blank, 33-character, taken
    // and unknown names are refused. DPI values of 50 and 26050 lie outside the mouse's range,
    // empty or six-stage lists are refused, and 300 is not an offered report rate.
    const std::vector<std::pair<std::string, std::function<Result()>>> requests = {
        {"use unknown profile", [&] { return service_.UseProfile(id_, "nope", kCaller); }},
        {"new with a name in use", [&] { return service_.NewProfile(id_, "WORK", kCaller); }},
        {"new blank", [&] { return service_.NewProfile(id_, "   ", kCaller); }},
        {"new too long", [&] { return service_.NewProfile(id_, std::string(33, 'x'), kCaller); }},
        {"copy unknown", [&] { return service_.CopyProfile(id_, "nope", "x", kCaller); }},
        {"copy onto a name in use", [&] { return service_.CopyProfile(id_, "Work", "profile1", kCaller); }},
        {"rename to blank", [&] { return service_.RenameProfile(id_, "Work", "", kCaller); }},
        {"rename onto another", [&] { return service_.RenameProfile(id_, "Work", "Profile1", kCaller); }},
        {"delete unknown", [&] { return service_.DeleteProfile(id_, "nope", kCaller); }},
        {"import garbage", [&] { return service_.ImportProfile(id_, garbage, kCaller); }},
        {"import a file that is no profile", [&] { return service_.ImportProfile(id_, notAProfile, kCaller); }},
        {"import a missing file", [&] { return service_.ImportProfile(id_, folder_ / "missing.json", kCaller); }},
        {"export unknown", [&] { return service_.ExportProfile(id_, "nope", folder_ / "out.json"); }},
        {"unknown effect", [&] { return service_.SetLighting(id_, unknownEffect, kCaller); }},
        {"hidden effect", [&] { return service_.SetLighting(id_, hidden, kCaller); }},
        {"brightness out of range", [&] { return service_.SetLighting(id_, tooBright, kCaller); }},
        {"speed for an effect without", [&] { return service_.SetLighting(id_, speedless, kCaller); }},
        {"direction out of range", [&] { return service_.SetLighting(id_, backwards, kCaller); }},
        {"dpi below the lowest", [&] { return service_.SetDpi(id_, 50, kCaller).result; }},
        {"dpi above the highest", [&] { return service_.SetDpi(id_, 26050, kCaller).result; }},
        {"no stages", [&] { return service_.SetDpiStages(id_, {}, kCaller); }},
        {"six stages", [&] { return service_.SetDpiStages(id_, {400, 800, 1600, 3200, 6400, 12800}, kCaller); }},
        {"a stage out of range", [&] { return service_.SetDpiStages(id_, {400, 99999}, kCaller); }},
        {"report rate not offered", [&] { return service_.SetReportRate(id_, 300, kCaller); }},
    };
    // Files and the firmware request count are taken after setup, and the events are cleared, so
    // only the refusals themselves could change them.
    const auto filesBefore = Files();
    const auto requestsBefore = mouse_->Firmware()->Requests().size();
    events_.clear();
    for (const auto& [what, request] : requests) {
        const Result result = request();
        EXPECT_EQ(result.outcome, Outcome::BadInput) << what << ": " << result.reason;
        EXPECT_FALSE(result.reason.empty()) << what;
    }
    // No refusal may leave a write queued, change a file, reach the firmware or send an event.
    EXPECT_EQ(service_.PendingWrites(id_), 0u);
    EXPECT_EQ(Files(), filesBefore) << "no file changed";
    EXPECT_EQ(mouse_->Firmware()->Requests().size(), requestsBefore) << "nothing reached the mouse";
    EXPECT_TRUE(events_.empty());
}

TEST_F(DeviceServiceOnMouse, LastProfileIsNeverDeleted)
{
    const auto before = Files();
    // profile1 is the only profile here, so deleting it is refused and the folder stays as it was.
    const Result result = service_.DeleteProfile(id_, "profile1", kCaller);
    EXPECT_EQ(result.outcome, Outcome::BadInput);
    EXPECT_EQ(Files(), before);
}

TEST_F(DeviceServiceOnMouse, DpiIsRoundedToTheMousesStepStoredAndWrittenOffTheCallingThread)
{
    // 1234 becomes a multiple of the mouse's 50-DPI step: 1234 / 50 = 24.68 becomes 25 steps,
    // giving 1250.
    const service::Answer<int> set = service_.SetDpi(id_, 1234, kCaller);
    ASSERT_TRUE(set.Ok()) << set.result.reason;
    EXPECT_EQ(set.value, 1250) << "the emulated mouse steps 50 DPI";
    // The write waits on the strand for this thread to take its completion: the call returned
    // before the mouse was written.
    EXPECT_GT(service_.PendingWrites(id_), 0u);
    // The firmware and profile file are checked only after the completions have been taken.
    ASSERT_TRUE(WaitForWrites());

    const int active = service_.Dpi(id_).value.active;
    EXPECT_EQ(service_.Dpi(id_).value.stages[static_cast<size_t>(active)], 1250);
    // The firmware and the profile both store the stage in step units: 1250 / 50 = 25.
    EXPECT_EQ(FirmwareSettings().stages[static_cast<size_t>(active)].dpiX, 25);
    const Json::Value saved = readjsonFile(list_.GetCurrentProfilePath());
    EXPECT_EQ(saved["Device"][0]["DPIStages"]["StageDPIs"][active]["StageDPIX"].asInt(), 25);
    // There is one change event for the setting. The last event is the final progress report, with
    // done equal to total, and no write failed.
    EXPECT_EQ(Count(ServiceEvent::Kind::SettingChanged), 1u);
    EXPECT_EQ(events_.back().kind, ServiceEvent::Kind::WriteProgress);
    EXPECT_EQ(events_.back().done, events_.back().total);
    EXPECT_EQ(Count(ServiceEvent::Kind::WriteFailed), 0u);
}

TEST_F(DeviceServiceOnMouse, StagesAndReportRateReachTheMouse)
{
    ASSERT_TRUE(service_.SetDpiStages(id_, {400, 800, 1600}, kCaller).Ok());
    ASSERT_TRUE(service_.SetReportRate(id_, 500, kCaller).Ok());
    ASSERT_TRUE(WaitForWrites());
    const MouseSettingsBlock block = FirmwareSettings();
    // The firmware stores the report rate as a code, and 500 comes out as 2.
    EXPECT_EQ(block.reportRate, 2);
    // Each pair gives the active flag and the expected step value. 400, 800 and 1600 divided by 50
    // give 8, 16 and 32. Stages four and five are inactive, and -1 skips their value.
    const std::vector<std::pair<int, int>> expected = {{1, 8}, {1, 16}, {1, 32}, {0, -1}, {0, -1}};
    for (size_t stage = 0; stage < expected.size(); ++stage) {
        EXPECT_EQ(block.stages[stage].active, expected[stage].first) << stage;
        if (expected[stage].second >= 0) {
            EXPECT_EQ(block.stages[stage].dpiX, expected[stage].second) << stage;
        }
    }
    EXPECT_EQ(service_.ReportRate(id_).value, 500);
    // The service pads the stage list to five entries, with 0 for the unused ones.
    EXPECT_EQ(service_.Dpi(id_).value.stages, (std::vector<int>{400, 800, 1600, 0, 0}));
}

TEST_F(DeviceServiceOnMouse, ProfileOperationsKeepListFilesAndDeviceInStep)
{
    ASSERT_TRUE(service_.NewProfile(id_, "Work", kCaller).Ok());
    // The copy's source is named in lower case, so the lookup ignores case here too.
    ASSERT_TRUE(service_.CopyProfile(id_, "work", "Work 2", kCaller).Ok());
    ASSERT_TRUE(service_.RenameProfile(id_, "Work 2", "Games", kCaller).Ok());
    // Profiles are listed in the order they were made, and the renamed copy keeps its place.
    EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"profile1", "Work", "Games"}));
    EXPECT_EQ(ActiveProfile(), "profile1") << "creating a profile does not switch to it";

    // Deleting a profile the mouse does not run leaves it on its own.
    ASSERT_TRUE(service_.DeleteProfile(id_, "Work", kCaller).Ok());
    EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"profile1", "Games"}));
    EXPECT_EQ(ActiveProfile(), "profile1");
    // The stored selection stays at 0, the index of profile1.
    EXPECT_EQ(list_.StoredSelection(), 0);

    ASSERT_TRUE(service_.UseProfile(id_, "GAMES", kCaller).Ok());
    EXPECT_EQ(ActiveProfile(), "Games");
    // Switching also points the device at the new current profile's UUID.
    EXPECT_EQ(device_.ProfileName(), list_.GetCurrentProfileUUID());
    // Games now holds 800 DPI, which is 16 steps. The check below must no longer find 16 once
    // Games is gone.
    ASSERT_TRUE(service_.SetDpi(id_, 800, kCaller).Ok());
    ASSERT_TRUE(WaitForWrites());

    // The running profile deleted: the mouse runs the one before it, written whole.
    events_.clear();
    ASSERT_TRUE(service_.DeleteProfile(id_, "Games", kCaller).Ok());
    EXPECT_EQ(ActiveProfile(), "profile1");
    EXPECT_EQ(Count(ServiceEvent::Kind::ProfileChanged), 1u);
    ASSERT_TRUE(WaitForWrites());
    const int active = service_.Dpi(id_).value.active;
    // After the running profile is deleted, profile1 becomes active and its settings are written
    // whole, so the active stage no longer holds the 16 from Games.
    EXPECT_NE(FirmwareSettings().stages[static_cast<size_t>(active)].dpiX, 16) << "profile1's DPI is back";

    // Export and import round trip under a new name.
    const std::filesystem::path exported = folder_ / "exported" / "Desk.json";
    // The export target is in a new subfolder, which is created here first.
    std::filesystem::create_directories(exported.parent_path());
    ASSERT_TRUE(service_.ExportProfile(id_, "profile1", exported).Ok());
    ASSERT_TRUE(service_.ImportProfile(id_, exported, kCaller).Ok());
    // The imported profile takes the exported file's stem, "Desk", as its name.
    EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"profile1", "Desk"}));
}

TEST_F(DeviceServiceOnMouse, ANewerProfileWriteDropsTheOlderOnesPartsNotYetStarted)
{
    // Three switches are queued without taking any completion, so their writes pile up on the
    // strand.
    ASSERT_TRUE(service_.NewProfile(id_, "Work", kCaller).Ok());
    // Three switches without this thread taking a completion: the first runs its first part,
    // the third drops what was left of the second.
    ASSERT_TRUE(service_.UseProfile(id_, "Work", kCaller).Ok());
    ASSERT_TRUE(service_.UseProfile(id_, "profile1", kCaller).Ok());
    ASSERT_TRUE(service_.UseProfile(id_, "Work", kCaller).Ok());
    // The bound works out to 6 pending writes. Afterwards the active profile must be the one from
    // the last switch, with no failed write.
    EXPECT_LE(service_.PendingWrites(id_), 1u + 3u + 3u - 1u);
    ASSERT_TRUE(WaitForWrites());
    EXPECT_EQ(ActiveProfile(), "Work");
    EXPECT_EQ(Count(ServiceEvent::Kind::WriteFailed), 0u);
}

TEST_F(DeviceServiceOnMouse, AnUnpluggedMouseFailsItsWriteAndIsThenRefused)
{
    // The cable is pulled but the channel is not told, so the service still accepts the next
    // request.
    mouse_->UnplugCable(); // discovery has not noticed yet: the channel still counts it connected
    // The request itself succeeds; only the later write fails. That failure is reported as a
    // WriteFailed event for "settings" with a non-success result.
    ASSERT_TRUE(service_.SetDpi(id_, 1650, kCaller).Ok());
    ASSERT_TRUE(WaitForWrites());
    ASSERT_EQ(Count(ServiceEvent::Kind::WriteFailed), 1u);
    const auto failed = std::find_if(events_.begin(), events_.end(),
                                     [](const ServiceEvent& e) { return e.kind == ServiceEvent::Kind::WriteFailed; });
    EXPECT_EQ(failed->what, "settings");
    EXPECT_NE(failed->result, kResultSuccess);

    // Once the channel reports disconnected and the service is told, the device is removed with
    // one event. Further requests are then refused as NoDevice with a reason naming the mouse, and
    // no file changes.
    device_.Channel().SetConnected(false);
    service_.NoteConnection(device_);
    EXPECT_EQ(Count(ServiceEvent::Kind::DeviceRemoved), 1u);
    const auto before = Files();
    const service::Answer<int> refused = service_.SetDpi(id_, 800, kCaller);
    EXPECT_EQ(refused.result.outcome, Outcome::NoDevice);
    EXPECT_NE(refused.result.reason.find("mouse"), std::string::npos) << refused.result.reason;
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(service_.Devices().empty());
}

TEST_F(DeviceServiceOnMouse, LightingTakesOnlyWhatTheEffectUsesAndReachesTheMouse)
{
    const std::vector<service::EffectInfo> effects = service_.Effects(id_).value;
    ASSERT_FALSE(effects.empty());
    // Picks an effect that uses both colour and brightness, so both fields of the request are
    // taken.
    const auto coloured = std::find_if(effects.begin(), effects.end(),
                                       [](const service::EffectInfo& e) { return e.colour && e.brightness; });
    ASSERT_NE(coloured, effects.end());
    LightRequest request;
    request.mode = coloured->mode;
    request.colour = std::array<uint8_t, 3>{0x12, 0x34, 0x56};
    request.brightness = 3;
    ASSERT_TRUE(service_.SetLighting(id_, request, kCaller).Ok());
    ASSERT_TRUE(WaitForWrites());
    const MouseSettingsBlock block = FirmwareSettings();
    // The firmware's light code is kCodeBase plus the effect's mode, and a single colour leaves
    // multiColor at 0.
    EXPECT_EQ(block.lightCode, kCodeBase + coloured->mode);
    EXPECT_EQ(block.brightness, 3);
    EXPECT_EQ((std::array<int, 3>{block.red, block.green, block.blue}), (std::array<int, 3>{0x12, 0x34, 0x56}));
    EXPECT_EQ(block.multiColor, 0);
    EXPECT_EQ(service_.Lighting(id_).value.red, 0x12);
    // The new red value is both reported by the service and stored in the profile file.
    EXPECT_EQ(readjsonFile(list_.GetCurrentProfilePath())["Device"][0]["LightInfo"]["Red"].asInt(), 0x12);

    // The same request again changes nothing and writes nothing.
    const auto requests = mouse_->Firmware()->Requests().size();
    ASSERT_TRUE(service_.SetLighting(id_, request, kCaller).Ok());
    EXPECT_EQ(service_.PendingWrites(id_), 0u);
    EXPECT_EQ(mouse_->Firmware()->Requests().size(), requests);
}

} // namespace
} // namespace t47::test
