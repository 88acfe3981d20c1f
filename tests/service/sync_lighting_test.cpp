/*
 * Tests the synchronised-lighting engine, its stepping thread, the recorder audio relay and the
 * device report, using devices that log each call. RecordingDevice appends "<kind> <call>" entries
 * to a log shared by the fixture, and FakeLists gives the engine and the relay the devices
 * registered for each kind. A test adds devices with Add, holds them through their channel's
 * preview hold, then drives the engine with Step, RunEffectStep or ApplySameMode and compares the
 * log, the settings and the preview colours. Engage adds a held mouse and sets the effect first,
 * because the engine does not step while no device is held. RecorderData adds a relay over the
 * same lists and feeds it spectra that alternate between two shapes.
 */
#include "devices/CBrevantoKeyboardDevice.h"
#include "service/SyncLightThread.h"
#include "service/SyncLighting.h"
#include "service/SyncLightingAudio.h"
#include "service/SyncLightingReport.h"

#include "sim/SimHidBackend.h"

#include <gtest/gtest.h>

#include <array>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

namespace t47::test {
namespace {

/// A device that records what synchronised lighting and the recorder relay do to it.
class RecordingDevice : public CBrevantoUSBDevice
{
  public:
    // Builds a device of the given kind and zone count and marks its channel connected, so the
    // engine and relay see it as plugged in; a test unplugs it by clearing that flag afterwards.
    RecordingDevice(HidBackend& backend, int kind, int zones, std::vector<std::string>& log)
        : CBrevantoUSBDevice(backend), log_(log)
    {
        DeviceEntry identity;
        identity.kindCode = static_cast<uint16_t>(kind);
        // The identity carries only the kind code; every other DeviceEntry field keeps its
        // default.
        SetIdentity(identity);
        SetLightZoneCount(zones);
        Channel().SetConnected(true);
    }

    // Calls the base class first so the device's current light really changes, which the same-mode
    // test reads back through CurrentLight, then logs the mode, e.g. "2 SetLight 4" for a mouse
    // given mode 4.
    void SetLight(const LightSetting& setting) override
    {
        CBrevantoUSBDevice::SetLight(setting);
        Record("SetLight " + std::to_string(setting.mode));
    }
    // SaveProfile, SendSettings and RefreshPanel only log; SendSettings returns 1 without sending
    // anything.
    void SaveProfile() override { Record("SaveProfile"); }
    int SendSettings() override
    {
        Record("SendSettings");
        return 1;
    }
    void RefreshPanel() override { Record("RefreshPanel"); }
    // The audio hooks keep every spectrum and info array delivered, so recorder tests can count
    // deliveries and inspect their values.
    void OnAudioSpectrum(const std::vector<uint32_t>& levels) override { spectra.push_back(levels); }
    void OnAudioInfo(const std::array<int, 6>& values) override { infos.push_back(values); }

    std::vector<std::vector<uint32_t>> spectra;
    std::vector<std::array<int, 6>> infos;

  private:
    // Prefixing each entry with the kind lets the log show the order in which the engine visits
    // kinds.
    void Record(const std::string& what) { log_.push_back(std::to_string(DeviceKind()) + " " + what); }

    // Every device writes to the fixture's one vector; log_ is declared before devices_ in the
    // fixture, so it is destroyed after the devices that refer to it.
    std::vector<std::string>& log_;
};

// Uses find rather than operator[], so asking for a kind never added returns an empty list and
// adds no entry.
class FakeLists : public SyncDeviceLists
{
  public:
    std::vector<CBrevantoUSBDevice*> Devices(int kind) const override
    {
        const auto found = lists.find(kind);
        return found == lists.end() ? std::vector<CBrevantoUSBDevice*>{} : found->second;
    }
    std::map<int, std::vector<CBrevantoUSBDevice*>> lists;
};

// Every LightSetting field not set here keeps its default.
LightSetting Light(uint8_t mode, uint8_t brightness = 4, uint8_t speed = 0, Rgb colour = {0, 0, 0})
{
    LightSetting light;
    light.mode = mode;
    light.brightness = brightness;
    light.speed = speed;
    light.red = colour.red;
    light.green = colour.green;
    light.blue = colour.blue;
    return light;
}

class SyncLighting : public ::testing::Test
{
  protected:
    // The unique_ptr keeps the returned reference valid as devices_ grows; the raw pointer goes
    // into the list of its kind, so each list keeps the order of the Add calls.
    RecordingDevice& Add(int kind, int zones = 4)
    {
        devices_.push_back(std::make_unique<RecordingDevice>(backend_, kind, zones, log_));
        lists_.lists[kind].push_back(devices_.back().get());
        return *devices_.back();
    }

    /// Holds one device, as "deng_same_mode" would, with the given effect settings.
    RecordingDevice& Engage(const SyncLightSettings& settings)
    {
        RecordingDevice& mouse = Add(2);
        // Without this hold the engine stays inactive and Step draws nothing.
        mouse.Channel().SetPreviewHold(true);
        engine_.SetSettings(settings);
        return mouse;
    }

    sim::SimHidBackend backend_;
    std::vector<std::string> log_;
    std::vector<std::unique_ptr<RecordingDevice>> devices_;
    FakeLists lists_;
    // Declared after lists_, so the lists exist when the engine is built with them.
    SyncLightEngine engine_{lists_};
    // Clock value in milliseconds, advanced by hand once a test installs it with SetClock.
    int64_t now_ = 50000;
};

TEST_F(SyncLighting, ModesMapToEffectsByDeviceKind)
{
    struct Case
    {
        int kind;
        uint8_t mode;
        std::optional<SyncEffect> effect;
    };
    // Each row is kind, mode code and expected effect; one effect has different codes per kind
    // (Flash is 23 on kinds 1 and 9 but 4 on kind 7), and nullopt marks a mode with no sync
    // effect.
    const Case cases[] = {
        {1, 6, SyncEffect::Breathing}, {1, 5, SyncEffect::Static},
        {1, 23, SyncEffect::Flash},    {1, 42, SyncEffect::SpectrumCycle},
        {1, 28, SyncEffect::Off},      {9, 23, SyncEffect::Flash},
        {2, 2, SyncEffect::Breathing}, {3, 3, SyncEffect::Static},
        {7, 4, SyncEffect::Flash},     {6, 1, SyncEffect::SpectrumCycle},
        {2, 8, SyncEffect::Off},       {1, 2, std::nullopt},
        {2, 6, std::nullopt},          {7, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SyncEffectForMode(c.kind, c.mode), c.effect)
            << "kind " << c.kind << " mode " << int(c.mode);
    // SyncModeFor goes the other way: Flash gives 23 for kind 1 and 4 for kind 3.
    EXPECT_EQ(SyncModeFor(SyncEffect::Flash, 1), 23);
    EXPECT_EQ(SyncModeFor(SyncEffect::Flash, 3), 4);
}

TEST_F(SyncLighting, SameModeGivesEveryConnectedDeviceItsCodeAndHoldsIt)
{
    RecordingDevice& headset = Add(7);
    RecordingDevice& mouse = Add(2);
    RecordingDevice& keyboard = Add(1);
    RecordingDevice& unplugged = Add(3);
    unplugged.Channel().SetConnected(false);
    // Mode 23 is Flash on a keyboard; every other device receives its own Flash code, 4.
    LightSetting source = Light(23, 3, 4, {10, 20, 30});
    source.direction = 1;
    source.multiColor = 1;
    keyboard.SetLight(source);
    LightSetting mouseOwn = Light(0, 1, 2, {1, 1, 1});
    mouseOwn.zoneMode = 5;
    mouseOwn.previousMode = 3;
    mouse.SetLight(mouseOwn);
    // Drops the SetLight entries of the setup, so only ApplySameMode's calls are compared.
    log_.clear();

    ASSERT_TRUE(engine_.ApplySameMode(keyboard));

    // The settings take the effect from the source mode, then brightness, speed, direction,
    // multiColor and RGB from the source: 3, 4, 1, 1, 10, 20, 30.
    EXPECT_EQ(engine_.Settings(), (SyncLightSettings{SyncEffect::Flash, 3, 4, 1, 1, 10, 20, 30}));
    const std::vector<std::string> expected = {
        "1 SetLight 23", "1 SaveProfile", "1 SendSettings", "1 RefreshPanel",
        "2 SetLight 4",  "2 SaveProfile", "2 SendSettings", "2 RefreshPanel",
        "7 SetLight 4",  "7 SaveProfile", "7 SendSettings", "7 RefreshPanel",
    };
    EXPECT_EQ(log_, expected) << "keyboards first, then mice, pads, headsets; unplugged devices skipped";
    // Devices in step look in step: the effect's parameters go along; the device's own rest stays.
    const LightSetting mouseNow = mouse.CurrentLight();
    EXPECT_EQ(mouseNow.mode, 4);
    EXPECT_EQ((std::array<int, 7>{mouseNow.brightness, mouseNow.speed, mouseNow.direction, mouseNow.multiColor,
                                  mouseNow.red, mouseNow.green, mouseNow.blue}),
              (std::array<int, 7>{3, 4, 1, 1, 10, 20, 30}));
    EXPECT_EQ(mouseNow.zoneMode, 5);
    EXPECT_EQ(mouseNow.previousMode, 3);
    EXPECT_TRUE(keyboard.Channel().PreviewHold());
    EXPECT_TRUE(mouse.Channel().PreviewHold());
    EXPECT_TRUE(headset.Channel().PreviewHold());
    // The unplugged pad is skipped altogether, so it is neither written nor held.
    EXPECT_FALSE(unplugged.Channel().PreviewHold());
    EXPECT_TRUE(engine_.Active());

    // ReleaseSyncHold works on the device lists, not on the engine; once no device is held the
    // engine reports inactive.
    ReleaseSyncHold(lists_);
    EXPECT_FALSE(engine_.Active());
}

TEST_F(SyncLighting, SameModeWithAnUnsyncedModeChangesNothing)
{
    RecordingDevice& mouse = Add(2);
    mouse.SetLight(Light(0));
    engine_.SetSettings({SyncEffect::Static, 2, 2, 1, 1, 5, 6, 7});
    log_.clear();
    // Mode 0 on a mouse has no sync effect, so ApplySameMode returns false and leaves the log, the
    // stored settings and the holds untouched.
    EXPECT_FALSE(engine_.ApplySameMode(mouse));
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(engine_.Settings(), (SyncLightSettings{SyncEffect::Static, 2, 2, 1, 1, 5, 6, 7}));
    EXPECT_FALSE(mouse.Channel().PreviewHold());
}

TEST_F(SyncLighting, EffectStepsAfterItsSpeedThreshold)
{
    struct Case
    {
        uint8_t speed;
        int ticks;
    };
    RecordingDevice& mouse = Engage({SyncEffect::SpectrumCycle, 4, 0});
    // Ticks per step: 28 at speed 0, 7 at speed 4 and 1 at speed 5; one tick fewer than that
    // leaves the preview unchanged.
    for (const Case c : {Case{0, 28}, Case{4, 7}, Case{5, 1}}) {
        SCOPED_TRACE(testing::Message() << "speed " << int(c.speed));
        engine_.SetSettings({SyncEffect::SpectrumCycle, 4, c.speed});
        // Zone 0 is cleared to an all-zero colour, so a step shows as its alpha becoming 255.
        mouse.SetPreviewColour(0, {});
        engine_.Step(c.ticks - 1);
        EXPECT_EQ(mouse.GetPreviewColour(0), LightColor{});
        engine_.Step(1);
        EXPECT_EQ(mouse.GetPreviewColour(0).alpha, 255) << "stepped";
    }
}

TEST_F(SyncLighting, NothingStepsWhileNoDeviceIsHeld)
{
    RecordingDevice& mouse = Engage({SyncEffect::Static, 4, 0, 0, 0, 9, 9, 9});
    engine_.Step(20);
    mouse.Channel().SetPreviewHold(false);
    engine_.Step(20);
    // Twenty held ticks are counted, then a Step while inactive resets the count to 0; the 27 held
    // ticks that follow stay below the 28 needed at speed 0, so nothing is drawn although 67 ticks
    // were stepped in all.
    EXPECT_EQ(engine_.TickCount(), 0) << "inactive, the count starts again";
    EXPECT_EQ(mouse.GetPreviewColour(0), LightColor{});
    mouse.Channel().SetPreviewHold(true);
    engine_.Step(27);
    EXPECT_EQ(mouse.GetPreviewColour(0), LightColor{});
}

TEST_F(SyncLighting, ColourGoesPackedToEveryPreviewEntryOfEveryHeldDevice)
{
    RecordingDevice& mouse = Engage({SyncEffect::Static, 2, 0, 0, 0, 10, 20, 30});
    RecordingDevice& keyboard = Add(1, 170);
    RecordingDevice& headset = Add(7, 13);
    keyboard.Channel().SetPreviewHold(true);
    headset.Channel().SetPreviewHold(true);
    // RunEffectStep runs one step at once and returns the packed colour it wrote to the held
    // devices.
    const uint32_t packed = engine_.RunEffectStep();
    // 10, 20 and 30 are 0x0A, 0x14 and 0x1E; brightness setting 2 yields alpha 135, which is 0x87.
    EXPECT_EQ(packed, 0x871E140Au) << "red in the low byte, then green, blue and brightness 135";
    // Checking the first and last zone covers zone counts of 4, 170 and 13 from end to end.
    for (const RecordingDevice* device : {&mouse, &keyboard, &headset})
        for (const int zone : {0, device->LightZoneCount() - 1})
            EXPECT_EQ(device->GetPreviewColour(zone), (LightColor{10, 20, 30, 135})) << device->DeviceKind();
}

TEST_F(SyncLighting, DevicesItReleasedKeepTheirOwnPreview)
{
    // Held by "deng_same_mode", then released one by one: the keyboard by a game message, the
    // pad by its own sync; a headset was never held. Their previews are theirs again.
    RecordingDevice& mouse = Engage({SyncEffect::Static, 4, 0, 0, 0, 10, 20, 30});
    RecordingDevice& keyboard = Add(1, 170);
    RecordingDevice& pad = Add(3, 15);
    RecordingDevice& headset = Add(7, 13);
    const LightColor own{1, 2, 3, 4};
    for (RecordingDevice* device : {&keyboard, &pad, &headset})
        for (int zone = 0; zone < device->LightZoneCount(); ++zone)
            device->SetPreviewColour(zone, own);
    // Holding and then releasing the keyboard and the pad mirrors the release path; a cleared hold
    // must stop the engine writing to that device.
    keyboard.Channel().SetPreviewHold(true);
    pad.Channel().SetPreviewHold(true);
    keyboard.Channel().SetPreviewHold(false);
    pad.Channel().SetPreviewHold(false);
    // Three full periods at speed 0, 28 ticks each, make sure the engine has stepped, as the
    // mouse's alpha of 255 confirms.
    engine_.Step(28 * 3);
    EXPECT_EQ(mouse.GetPreviewColour(0), (LightColor{10, 20, 30, 255}));
    for (const RecordingDevice* device : {&keyboard, &pad, &headset})
        for (int zone = 0; zone < device->LightZoneCount(); ++zone)
            ASSERT_EQ(device->GetPreviewColour(zone), own) << "kind " << device->DeviceKind();
}

TEST_F(SyncLighting, FlashTogglesOnItsPeriod)
{
    struct Case
    {
        uint8_t speed;
        int64_t periodMs;
    };
    // The clock hook replaces real time so the period boundaries are hit to the millisecond.
    engine_.SetClock([this] { return now_; });
    for (const Case c : {Case{0, 5600}, Case{4, 1400}}) {
        SCOPED_TRACE(testing::Message() << "speed " << int(c.speed));
        engine_.SetSettings({SyncEffect::Flash, 4, c.speed, 0, 0, 255, 0, 0});
        // Jumping 100000 ms ahead makes the next step toggle whatever the phase, which the
        // ASSERT_NE relies on.
        now_ += 100000;
        const bool before = engine_.FlashOn();
        engine_.RunEffectStep();
        ASSERT_NE(engine_.FlashOn(), before);
        // One millisecond short of the period the state holds; one more millisecond reaches the
        // period and it toggles back.
        now_ += c.periodMs - 1;
        engine_.RunEffectStep();
        EXPECT_NE(engine_.FlashOn(), before);
        now_ += 1;
        engine_.RunEffectStep();
        EXPECT_EQ(engine_.FlashOn(), before);
    }
    now_ += 100000;
    const uint32_t first = engine_.RunEffectStep();
    // The comma operator advances the clock before the second step, so the two steps fall one
    // speed-4 period apart and show both states.
    const uint32_t second = (now_ += 1400, engine_.RunEffectStep());
    EXPECT_EQ(std::min(first, second), 0u) << "off is black at brightness 0";
    // 0xFF0000FF is red 255 in the low byte, green and blue 0 and alpha 255.
    EXPECT_EQ(std::max(first, second), 0xFF0000FFu) << "on is the stored colour at full brightness";
}

TEST_F(SyncLighting, BreathingBackwardsWrapsFromZeroTo127)
{
    engine_.SetSettings({SyncEffect::Breathing, 4, 0, 0, 0, 0, 255, 0});
    std::vector<int> steps;
    for (int i = 0; i < 3; ++i) {
        engine_.RunEffectStep();
        steps.push_back(engine_.BreathStep());
    }
    // Direction 0 counts BreathStep down by one per RunEffectStep: three steps give 127, 126, 125;
    // 61 more reach 64; the next reaches 63 with alpha 254; 63 more reach 0, and one more wraps to
    // 127.
    EXPECT_EQ(steps, (std::vector<int>{127, 126, 125}));
    for (int i = 0; i < 61; ++i)
        engine_.RunEffectStep();
    EXPECT_EQ(engine_.BreathStep(), 64);
    EXPECT_EQ(engine_.RunEffectStep() >> 24, 254u) << "BreathCurve[63] = 255 at brightness 255";
    for (int i = 0; i < 63; ++i)
        engine_.RunEffectStep();
    EXPECT_EQ(engine_.BreathStep(), 0);
    engine_.RunEffectStep();
    EXPECT_EQ(engine_.BreathStep(), 127);
}

TEST_F(SyncLighting, ColourfulBreathingMovesOnTheWheelAtTheDarkEnd)
{
    engine_.SetSettings({SyncEffect::Breathing, 4, 0, 1, 1});
    // Masks off the alpha byte, leaving blue, green and red from high to low, so 0x0051FF is (255,
    // 81, 0).
    auto colour = [this] { return engine_.RunEffectStep() & 0xFFFFFFu; };
    EXPECT_EQ(colour(), 0x0051FFu) << "step 1: ColourWheel[16] = (255, 81, 0)";
    EXPECT_EQ(colour(), 0x0051FFu) << "step 2 keeps the colour";
    // Steps 3 to 127 run unchecked; the next call wraps the step to 0.
    for (int step = 3; step < 128; ++step)
        colour();
    EXPECT_EQ(colour(), 0x00FFF8u) << "step 0: ColourWheel[32] = (248, 255, 0)";
    EXPECT_EQ(colour(), 0x00FF45u) << "step 1: ColourWheel[48] = (69, 255, 0)";
}

// --- recorder data -------------------------------------------------------------------------------

class RecorderData : public SyncLighting
{
  protected:
    // A rising spectrum holds each bin's index and a falling one is all zero, except that bin 4
    // holds 1000000 in the rising one.
    static std::vector<uint32_t> Spectrum(bool rising)
    {
        std::vector<uint32_t> values(RecorderAudioRelay::kSpectrumBins, 0);
        if (rising)
            for (size_t bin = 0; bin < values.size(); ++bin)
                values[bin] = static_cast<uint32_t>(bin);
        // The fifth bin of every group is not used: a huge value there changes nothing.
        values[4] = rising ? 1000000 : 0;
        return values;
    }

    // Declared in the derived fixture, after the base's lists_, so the lists exist when the relay
    // is built.
    RecorderAudioRelay relay_{lists_};
};

TEST_F(RecorderData, SpectraBecomeGroupMeansForTheKeyboardEveryThirdMessage)
{
    RecordingDevice& keyboard = Add(1);
    // Alternating spectra make every bin change by its own number each time.
    EXPECT_FALSE(relay_.OnSpectrum(Spectrum(true)));
    EXPECT_EQ(relay_.Mean(24), 121u) << "(0 + 120 + 121 + 122 + 123) / 4";
    EXPECT_EQ(relay_.Deviation(24), 1u) << "sqrt((0 + 1 + 0 + 1 + 4) / 3)";
    EXPECT_FALSE(relay_.OnSpectrum(Spectrum(false)));
    EXPECT_EQ(relay_.Mean(24), 151u) << "(121 + 486) / 4";
    EXPECT_EQ(relay_.Deviation(24), 34u) << "sqrt((1 + 961 + 900 + 841 + 784) / 3)";
    EXPECT_TRUE(keyboard.spectra.empty());
    // The third spectrum is the first one delivered to the keyboard, so only here does OnSpectrum
    // return true.
    EXPECT_TRUE(relay_.OnSpectrum(Spectrum(true)));
    EXPECT_EQ(relay_.Mean(24), 159u);
    EXPECT_EQ(relay_.Deviation(24), 43u) << "sqrt((34 + 1521 + 1444 + 1369 + 1296) / 3)";
    EXPECT_EQ(relay_.Mean(0), 1u);
    EXPECT_EQ(relay_.Mean(1), 8u) << "(6 + 26) / 4, then (8 + 26) / 4";
    EXPECT_EQ(relay_.Deviation(1), 2u);

    // Only the first 25 values, one mean per group of five bins, carry data; the rest of the
    // delivered vector is zero.
    ASSERT_EQ(keyboard.spectra.size(), 1u);
    const std::vector<uint32_t>& levels = keyboard.spectra[0];
    ASSERT_EQ(levels.size(), RecorderAudioRelay::kSpectrumBins);
    EXPECT_EQ(levels[0], 1);
    EXPECT_EQ(levels[1], 8);
    EXPECT_EQ(levels[24], 159);
    EXPECT_TRUE(std::all_of(levels.begin() + 25, levels.end(), [](uint32_t v) { return v == 0; }));

    // Two more spectra after a delivery are not enough; the third triggers the next one.
    relay_.OnSpectrum(Spectrum(false));
    relay_.OnSpectrum(Spectrum(true));
    EXPECT_EQ(keyboard.spectra.size(), 1u);
    relay_.OnSpectrum(Spectrum(false));
    EXPECT_EQ(keyboard.spectra.size(), 2u) << "every third spectrum";
}

TEST_F(RecorderData, LevelsAbove255ReachTheKeyboardPreviewWhole)
{
    // The recorder's bus message, through the relay and the keyboard device into the bars of its
    // visualiser: a full band is 2000, so levels must not stop at 8 bits on the way.
    CBrevantoKeyboardDevice keyboard(backend_);
    keyboard.Channel().SetConnected(true);
    lists_.lists[1].push_back(&keyboard);
    // Builds a payload of kSpectrumBins little-endian 32-bit values, filling the first four bins
    // of groups 0 and 1 and leaving each group's fifth bin and every other group at zero.
    const auto message = [](uint32_t group0, uint32_t group1) {
        std::vector<uint8_t> payload(RecorderAudioRelay::kSpectrumBins * 4);
        for (size_t bin = 0; bin < 4; ++bin) {
            for (const auto& [group, value] : {std::pair<size_t, uint32_t>{0, group0}, {1, group1}}) {
                uint8_t* at = payload.data() + (group * 5 + bin) * 4;
                for (int byte = 0; byte < 4; ++byte)
                    at[byte] = static_cast<uint8_t>(value >> (8 * byte));
            }
        }
        return payload;
    };
    // Group means settle at the change between spectra: 1000 for band 0, 100000 for band 1.
    for (int spectrum = 0; spectrum < 30; ++spectrum) {
        const bool up = spectrum % 2 == 0;
        relay_.OnRecorderData(RecorderAudioRelay::kKindSpectrum, message(up ? 750 : 0, up ? 75000 : 0));
    }
    // A mean above 255 shows the relay does not cut its means down to a byte before the keyboard
    // sees them.
    EXPECT_GT(relay_.Mean(0), 255u);
    EXPECT_EQ(keyboard.Preview().BarRows(0), 3) << "a band at half scale fills half the rows";
    EXPECT_EQ(keyboard.Preview().BarRows(1), 6) << "a band beyond full scale fills every row";
}

TEST_F(RecorderData, NothingHappensWithoutAConnectedKeyboard)
{
    RecordingDevice& mouse = Add(2);
    RecordingDevice& keyboard = Add(1);
    keyboard.Channel().SetConnected(false);
    // Without a connected keyboard even the third spectrum returns false, and neither the count
    // nor the history grows.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(relay_.OnSpectrum(Spectrum(i % 2 == 0)));
    EXPECT_FALSE(relay_.OnInfo(std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(relay_.SpectrumCount(), 0);
    EXPECT_EQ(relay_.Mean(24), 0u) << "no history is built up either";
    EXPECT_TRUE(keyboard.spectra.empty());
    EXPECT_TRUE(keyboard.infos.empty());
    EXPECT_TRUE(mouse.spectra.empty());
}

TEST_F(RecorderData, MessagesArriveAsLittleEndianPayloads)
{
    RecordingDevice& keyboard = Add(1);
    // Six 4-byte little-endian values and one stray byte: 0xFFFFFFFF reads as -1, and 0x10, 0x27
    // as 10000.
    const std::vector<uint8_t> info = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x27, 0, 0, 4,
                                       0, 0, 0, 5, 0,    0,    0,    6,    0,    0,    0, 7};
    relay_.OnRecorderData(RecorderAudioRelay::kKindInfo, info);
    ASSERT_EQ(keyboard.infos.size(), 1u);
    EXPECT_EQ(keyboard.infos[0], (std::array<int, 6>{1, -1, 10000, 4, 5, 6}))
        << "a trailing partial value is dropped";
    relay_.OnRecorderData(RecorderAudioRelay::kKindInfo, {});
    relay_.OnRecorderData(RecorderAudioRelay::kKindSpectrum, {});
    // A kind other than the relay's two kinds is ignored, just as the empty payloads are.
    relay_.OnRecorderData(7, info);
    EXPECT_EQ(keyboard.infos.size(), 1u) << "empty payloads and other kinds are ignored";
    EXPECT_EQ(relay_.SpectrumCount(), 0);

    // A short spectrum updates its leading bins; the others count as unchanged.
    const std::vector<uint8_t> shortSpectrum = {0, 0, 0, 0, 40, 0, 0, 0};
    // Eight bytes give bin 0 = 0 and bin 1 = 40; the spectrum count rises to 1.
    relay_.OnRecorderData(RecorderAudioRelay::kKindSpectrum, shortSpectrum);
    EXPECT_EQ(relay_.SpectrumCount(), 1);
    EXPECT_EQ(relay_.Mean(0), 10u) << "(0 + 0 + 40 + 0 + 0) / 4";
    EXPECT_EQ(relay_.Mean(1), 0u);
}

TEST(DeviceReport, HoldsTheHeaderAndEverySupportedRow)
{
    const DeviceReport report = BuildDeviceReport();
    ASSERT_EQ(report.size(), 1024u);
    // Reads word `index` of the report as four little-endian bytes.
    auto value = [&](size_t index) {
        const size_t at = index * 4;
        return static_cast<uint32_t>(report[at]) | static_cast<uint32_t>(report[at + 1]) << 8 |
               static_cast<uint32_t>(report[at + 2]) << 16 | static_cast<uint32_t>(report[at + 3]) << 24;
    };
    EXPECT_EQ((std::vector<uint32_t>{value(0), value(1), value(2), value(3), value(4)}),
              (std::vector<uint32_t>{2, 3, 0, 2, 11}));
    // Rows of three words start at word 5; the last row checked ends at word 37, and every byte
    // from word 38 (byte 152) up to byte 1024 is zero.
    EXPECT_EQ((std::vector<uint32_t>{value(5), value(6), value(7)}),
              (std::vector<uint32_t>{0x320F, 0x5066, 1}));
    EXPECT_EQ((std::vector<uint32_t>{value(11), value(12), value(13)}),
              (std::vector<uint32_t>{0x320F, 0x5001, 9}));
    EXPECT_EQ((std::vector<uint32_t>{value(35), value(36), value(37)}),
              (std::vector<uint32_t>{0x0C76, 0x1630, 7}));
    // Byte 20 is the low byte of word 5, 0x320F.
    EXPECT_EQ(report[20], 0x0F) << "little-endian";
    EXPECT_EQ(report[21], 0x32);
    EXPECT_TRUE(std::all_of(report.begin() + 38 * 4, report.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(SyncLighting, ThreadStepsWhileADeviceIsHeldAndStopsOnRequest)
{
    // At speed 5 the effect steps on every tick, so one tick of the thread is enough to draw.
    RecordingDevice& mouse = Engage({SyncEffect::SpectrumCycle, 4, 5});
    SyncLightThread thread(engine_);
    thread.Start();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 5 ms and gives up after 10 s, so a stalled thread fails the test instead of
    // hanging it.
    while (mouse.GetPreviewColour(0).alpha == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(mouse.GetPreviewColour(0).alpha, 255);
    // After Stop returns the thread reports that it is not running.
    thread.Stop();
    EXPECT_FALSE(thread.Running());
}

} // namespace
} // namespace t47::test
