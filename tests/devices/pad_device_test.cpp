// The mouse pad over its emulated counterpart: first contact, the preview thread and the sync
// request the pad's light button sends.

#include "PadHeadsetFakes.h"

#include "sim/ManualDispatcher.h"

#include <chrono>
#include <thread>

namespace t47::test {
namespace {

using namespace std::chrono_literals;

class PadDevice : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The emulated pad is plugged into the backend before the device that uses the same
        // backend is created.
        pad_ = sim::PlugMousePad(backend_);
        device_ = std::make_unique<CBrevantoMousePadDevice>(backend_);
    }

    /// Waits for the light thread to reach a preview colour (real time, bounded).
    bool PreviewReaches(int zone, LightColor colour)
    {
        // The light thread runs on its own, so its preview is polled every 10 ms for up to 3 s.
        for (auto waited = 0ms; waited < 3000ms; waited += 10ms) {
            if (device_->GetPreviewColour(zone) == colour)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // Members are destroyed in reverse order, so device_ goes first, before the pad and backend it
    // talks to.
    DataHome home_;
    sim::SimHidBackend backend_;
    std::shared_ptr<sim::SimMousePad> pad_;
    RecordingPadPage page_;
    RecordingOwner owner_;
    std::unique_ptr<CBrevantoMousePadDevice> device_;
};

TEST_F(PadDevice, FirstContactLoadsTheProfileShowsItAndPreviewsIt)
{
    // The page is expected to paint 15 LED buttons, which the 15 here matches.
    SetUpDevice(*device_, kPadTabRow, page_, owner_, *pad_, 15);
    ASSERT_TRUE(page_.boundNames.has_value());
    EXPECT_EQ(page_.boundKind, kKindMousePad);
    ASSERT_EQ(page_.boundNames->effects.size(), 9u) << "the pad's effects of the shipped table";
    EXPECT_EQ(page_.boundNames->effects[6].name, "light_effect_led_wave");
    EXPECT_EQ(page_.picture.painted.size(), 15u) << "LED buttons start white";

    Json::Value entry;
    entry["LightInfo"]["SelectItem"] = 3; // static
    entry["LightInfo"]["Light"] = 4;
    entry["LightInfo"]["Speed"] = 4;
    entry["LightInfo"]["Red"] = 200;
    entry["LightInfo"]["Green"] = 100;
    entry["LightInfo"]["Blue"] = 50;
    // The profile is on disk before Attach, so Attach loads this entry.
    WriteProfile("MousePad", entry);

    // Attach reads the firmware's device info, loads and shows the profile, sets the state's mode
    // and starts the light thread.
    device_->Attach();
    EXPECT_EQ(device_->DeviceInfo(), pad_->Firmware()->Memory().info);
    const LightSetting shown{.mode = 3, .brightness = 4, .speed = 4, .red = 200, .green = 100, .blue = 50};
    ASSERT_FALSE(page_.lightShown.empty());
    EXPECT_EQ(page_.lightShown.back(), shown);
    EXPECT_EQ(device_->State().Mode(), 3);
    EXPECT_TRUE(device_->LightThreadRunning());
    // Zone 14, the last of the 15, must reach the profile's static colour with alpha 255.
    EXPECT_TRUE(PreviewReaches(14, {200, 100, 50, 255}));

    // A profile whose file is gone falls back to the factory profile and is written anew.
    std::filesystem::remove(device_->GetProfileFilePath());
    // With its file gone, ReloadProfile returns 1 and writes the factory profile again, whose
    // green is 128.
    EXPECT_EQ(device_->ReloadProfile(), 1);
    EXPECT_EQ(ProfileOnDisk("MousePad")["LightInfo"]["Green"].asInt(), 128);
    // Destroying the device must stop the running light thread.
    device_.reset(); // stops the light thread while it runs
}

TEST_F(PadDevice, CustomEffectsAreThePadsOwnRowAfterItsNineModes)
{
    SetUpDevice(*device_, kPadTabRow, page_, owner_, *pad_, 15);
    WriteLightLibrary(DeviceFolder("MousePad"), {12, 12, 3});
    Json::Value entry;
    // Modes 9 and 11 give custom effects with reds 32 and 34. Mode 12 gives -1, as do the built-in
    // modes 5 and 2.
    const std::vector<std::pair<int, int>> modeToRed = {{9, 32}, {11, 34}, {12, -1}, {5, -1}, {2, -1}};
    for (const auto& [mode, red] : modeToRed) {
        SCOPED_TRACE(mode);
        entry["LightInfo"]["SelectItem"] = mode;
        WriteProfile("MousePad", entry);
        device_->ReloadProfile();
        EXPECT_EQ(CustomEffectRed(*device_), red);
    }
}

TEST_F(PadDevice, StateIsReadAtSlotTimes25AndWrittenAtSlotTimes64)
{
    SetUpDevice(*device_, kPadTabRow, page_, owner_, *pad_, 15);
    device_->ReloadProfile();
    pad_->Firmware()->EditMemory([](sim::FirmwareMemory& m) {
        m.settings[0] = 2;          // on-board slot 2 is active
        m.settings[2 * 64 + 2] = 1; // its brightness
        m.settings[2 * 64 + 7] = 0x42;
    });
    // The request log is cleared, so the reads listed below are only those made by ReadState.
    pad_->Firmware()->ClearRequests();
    EXPECT_EQ(device_->ReadState(), 2);
    EXPECT_EQ(device_->State().bytes[PadStateRecord::kBrightnessByte], 1);
    EXPECT_EQ(device_->State().bytes[PadStateRecord::kGreenByte], 0x42);
    std::vector<std::pair<size_t, size_t>> reads; // offset, length
    for (const CommandPacket& request : pad_->Firmware()->Requests())
        if (request.CommandCode() == static_cast<uint8_t>(Command::ReadSettings))
            reads.emplace_back(request.Offset(), request.Length());
    // The slot byte is read first. Slot 2's state is then read at 2 × 25 = 50, as 24 bytes plus 2
    // bytes at 74.
    EXPECT_EQ(reads, (std::vector<std::pair<size_t, size_t>>{{0, 1}, {50, 24}, {74, 2}}));

    // The state read from slot 2 is written into slot 1's block at 1 × 64.
    ASSERT_EQ(device_->SendSettingsToSlot(1), kResultSuccess);
    const auto settings = pad_->Firmware()->Memory().settings;
    EXPECT_EQ(settings[1 * 64 + 2], 1) << "slot 1's block at 64";
    EXPECT_EQ(settings[1 * 64 + 7], 0x42);
}

TEST_F(PadDevice, ALightButtonPressReadsTheStateThroughTheTab)
{
    sim::ManualDispatcher dispatcher;
    FakeTab tab;
    DeviceTabTimers timers(dispatcher, *device_, tab);
    SetUpDevice(*device_, kPadTabRow, page_, owner_, *pad_, 0);
    // The pad's own notification link is opened on the cable path; only that kind's link is
    // attached.
    ASSERT_TRUE(device_->ReopenNotificationLink(pad_->NotificationPath(sim::SimLink::Cable), kKindMousePad));
    ASSERT_TRUE(device_->NotificationLinkAttached(kKindMousePad));
    EXPECT_FALSE(device_->NotificationLinkAttached(1)) << "the base's links stay closed";

    // A non-sync notification goes first, so the single slot message counted later can only come
    // from the button press.
    ASSERT_TRUE(pad_->SendNotification(0x0402)); // not a sync request
    const int brightness = pad_->PressLightButton();
    // The notification thread runs in real time, so the test waits until the state-read timer is
    // running; after that, time on the dispatcher is advanced by hand.
    ASSERT_TRUE(dispatcher.PumpUntil(
        [&] { return dispatcher.TimerRunning(&timers, DeviceTabTimers::kStateRead); }, 2000ms));
    // One millisecond short of the delay, no state has been read and no slot message has been
    // posted.
    dispatcher.Advance(MousePadLightingDevice::kSyncReadDelayMs - 1);
    EXPECT_EQ(owner_.Count(message::kPadProfileSlot), 0);
    dispatcher.Advance(1);
    EXPECT_EQ(device_->State().bytes[PadStateRecord::kBrightnessByte], brightness);
    EXPECT_EQ(owner_.Count(message::kPadProfileSlot), 1);

    // Once the link is closed, a button press starts no timer and posts no further message.
    device_->CloseNotificationLink(kKindMousePad);
    EXPECT_FALSE(device_->NotificationLinkAttached(kKindMousePad));
    pad_->PressLightButton();
    dispatcher.RunPending();
    EXPECT_FALSE(dispatcher.TimerRunning(&timers, DeviceTabTimers::kStateRead));
    EXPECT_EQ(owner_.Count(message::kPadProfileSlot), 1);
}

} // namespace
} // namespace t47::test
