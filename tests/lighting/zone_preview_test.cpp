/*
 * Checks how ZoneLightPreview draws the device's preview colours for each light mode. Every test
 * runs twice, once with the pad's 15 LEDs and once with the headset's 13. The device sits on a
 * simulated HID backend and reads a clock the fixture controls. A test loads a setting with Show,
 * advances the preview with Step, and reads each LED's colour back through the device. Zone 0 is
 * LEDs 1 and 14, so the headset, which lacks LED 14, shows only half of it.
 */
#include "devices/CBrevantoUSBDevice.h"
#include "lighting/ZoneLightPreview.h"

#include "sim/SimHidBackend.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace t47::test {
namespace {

// These counts are the test parameter: the fixture sets them as the device's zone count, and the
// instance names are chosen from them.
constexpr int kPadLeds = 15;
constexpr int kHeadsetLeds = 13;

// Brightness is fixed at 4 and the colour defaults to blue; a test that needs another brightness
// changes the field afterwards, as the zone light test does.
LightSetting Light(uint8_t mode, uint8_t speed, uint8_t direction = 0, uint8_t multi = 0,
                   Rgb colour = {0, 0, 255})
{
    LightSetting light;
    light.mode = mode;
    light.speed = speed;
    light.brightness = 4;
    light.direction = direction;
    light.multiColor = multi;
    light.red = colour.red;
    light.green = colour.green;
    light.blue = colour.blue;
    return light;
}

class ZonePreview : public ::testing::TestWithParam<int>
{
  protected:
    // The clock lambda returns now_ each time it is called, so a test moves time forward by adding
    // to now_ between steps.
    ZonePreview()
    {
        device_.SetLightZoneCount(GetParam());
        device_.SetClock([this] { return now_; });
        device_.Channel().SetConnected(true);
    }

    // The setting is stored before OnLightStateLoaded is called. The test without a loaded light
    // state covers what Step does when this call is skipped.
    void Show(const LightSetting& light)
    {
        device_.SetLight(light);
        preview_.OnLightStateLoaded();
    }

    LightColor Led(int led) const { return device_.GetPreviewColour(led); }

    int Leds() const { return device_.LightZoneCount(); }

    // Seeds every LED with a known colour, so a test can tell whether Step overwrote it or left it
    // alone.
    void PaintAll(LightColor colour)
    {
        for (int led = 0; led < Leds(); ++led)
            device_.SetPreviewColour(led, colour);
    }

    /// The LEDs whose alpha is not 0.
    std::vector<int> LitLeds() const
    {
        std::vector<int> lit;
        for (int led = 0; led < Leds(); ++led)
            if (Led(led).alpha != 0)
                lit.push_back(led);
        return lit;
    }

    // Members are built in declaration order: the backend exists before the device that uses it,
    // and the device before the preview that draws on it.
    sim::SimHidBackend backend_;
    CBrevantoUSBDevice device_{backend_};
    ZoneLightPreview preview_{device_};
    // Held in milliseconds, as the blinking test adds its flash periods in ms to this value.
    int64_t now_ = 100000;
};

TEST_P(ZonePreview, ZoneWaveLightsBothLedsOfAZoneAndMovesEverySecondCall)
{
    Show(Light(7, 5));
    preview_.Step(1);
    // Zone 0 is LEDs 1 and 14; the headset has no LED 14.
    EXPECT_EQ(LitLeds(), Leds() > 14 ? (std::vector<int>{1, 14}) : (std::vector<int>{1}));
    EXPECT_EQ(Led(1), (LightColor{0, 0, 255, 214}));
    preview_.Step(1);
    EXPECT_EQ(Led(2).alpha, 0) << "the wave moves on every second call only";
    preview_.Step(1);
    EXPECT_EQ(Led(2), (LightColor{0, 0, 255, 214}));
    // With 13 LEDs the headset ends at LED 12, so the check for LED 13 runs only on the pad.
    if (Leds() > 13) {
        EXPECT_EQ(Led(13), (LightColor{0, 0, 255, 214})) << "LEDs 2 and 13 form zone 1";
    }
    EXPECT_EQ(Led(0), LightColor{}) << "LED 0 belongs to no zone";
}

// Since the wave moves only on every second call, 16 calls make 8 moves. That brings it once round
// the zone cells and back to cell 0. No cell from kZoneWaveCells up to the device's kWaveCells may
// ever be set.
TEST_P(ZonePreview, ZoneWaveStaysWithinItsEightCells)
{
    Show(Light(7, 5));
    for (int call = 0; call < 16; ++call) {
        preview_.Step(1);
        for (int cell = ZoneLightPreview::kZoneWaveCells; cell < CBrevantoUSBDevice::kWaveCells; ++cell)
            ASSERT_EQ(device_.WaveCell(cell), 0) << "call " << call << " cell " << cell;
    }
    EXPECT_EQ(device_.WaveCell(0), 1) << "eight moves bring the wave back to its start";
}

TEST_P(ZonePreview, MulticolourWavesMoveThroughTheColourWheel)
{
    // The factory pad and headset profiles run the zone wave with multicolour and direction 1.
    struct Case
    {
        uint8_t mode;
        uint8_t direction;
    };
    for (const Case c : {Case{7, 1}, Case{7, 0}, Case{6, 1}, Case{6, 0}}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " direction " << int(c.direction));
        // The fixture is shared by all four cases, so zone levels and colours are cleared so that
        // one case's wave cannot show in the next.
        device_.ResetZoneLevels();
        PaintAll({});
        Show(Light(c.mode, 5, c.direction, 1));
        std::set<std::tuple<uint8_t, uint8_t, uint8_t>> shown;
        // Only passes where LED 1 is lit count. At least 5 distinct colours over 400 calls show
        // the colour advances from one pass of the wave to the next.
        for (int call = 0; call < 400; ++call) {
            preview_.Step(1);
            if (Led(1).alpha != 0)
                shown.insert({Led(1).red, Led(1).green, Led(1).blue});
        }
        EXPECT_FALSE(shown.contains({0, 0, 0})) << "a lit zone is never black";
        EXPECT_GE(shown.size(), 5u) << "each pass of the wave brings the next colours";
    }
}

TEST_P(ZonePreview, LedWaveReachesEveryLedOfThePicture)
{
    Show(Light(6, 5, 1));
    std::vector<bool> reached(static_cast<size_t>(Leds()), false);
    // Twice the LED count in calls (30 on the pad, 26 on the headset) is the budget within which
    // each LED must have been lit at least once.
    for (int call = 0; call < 2 * Leds(); ++call) {
        preview_.Step(1);
        for (const int led : LitLeds())
            reached[static_cast<size_t>(led)] = true;
    }
    for (int led = 0; led < Leds(); ++led)
        EXPECT_TRUE(reached[static_cast<size_t>(led)]) << "LED " << led;
}

// Without OnLightStateLoaded and with zone levels cleared, the first Step must still light zone 0
// at the same alpha the loaded path gives.
TEST_P(ZonePreview, ZoneWaveLightsUpWithoutALoadedLightState)
{
    // A preview that never saw OnLightStateLoaded has no lit wave cell yet.
    device_.ResetZoneLevels();
    device_.SetLight(Light(7, 5));
    preview_.Step(1);
    EXPECT_EQ(Led(1).alpha, 214);
}

TEST_P(ZonePreview, ModeFiveAndCustomModesPlayTheCustomEffect)
{
    // Mode 5 and the higher modes 9 and 40 all go to the custom effect. With no custom steps, Step
    // must darken LEDs painted with {9, 9, 9, 9}.
    for (const uint8_t mode : {uint8_t{5}, uint8_t{9}, uint8_t{40}}) {
        Show(Light(mode, 0));
        PaintAll({9, 9, 9, 9});
        preview_.Step(1);
        EXPECT_EQ(LitLeds(), std::vector<int>{}) << "mode " << int(mode) << ": no steps, all dark";
    }
}

TEST_P(ZonePreview, ZoneLightsAreDrawnOverTheModeOnEveryPass)
{
    // The zone light gets brightness 2, not the default 4, so its expected alpha of 135 differs
    // from the 255 of the static mode beneath it.
    LightSetting red = Light(1, 0, 0, 0, {255, 0, 0});
    red.brightness = 2;
    device_.SetZoneLight(3, red);
    LightSetting dark = Light(4, 0);
    device_.SetZoneLight(5, dark);
    Show(Light(3, 5)); // static blue everywhere
    preview_.Step(1);
    EXPECT_EQ(Led(0), (LightColor{0, 0, 255, 255}));
    EXPECT_EQ(Led(3), (LightColor{255, 0, 0, 135}));
    EXPECT_EQ(Led(5), LightColor{});
    preview_.Step(1);
    EXPECT_EQ(Led(3), (LightColor{255, 0, 0, 135})) << "redrawn after the mode's own step";
}

// Speed 0 gives a 5600 ms period and speed 4 gives 1400 ms. For speed 0 from 100000: at 105599 the
// LED is still on, at 105600 it turns off, and at 111200 it is on again. now_ carries over into
// the second case, but Show restarts the blink there.
TEST_P(ZonePreview, BlinkingZoneLightTogglesOnItsFlashPeriod)
{
    struct Case
    {
        uint8_t speed;
        int64_t periodMs;
    };
    for (const Case c : {Case{0, 5600}, Case{4, 1400}}) {
        SCOPED_TRACE(testing::Message() << "speed " << int(c.speed));
        LightSetting blink = Light(2, c.speed, 0, 0, {0, 255, 0});
        device_.SetZoneLight(4, blink);
        Show(Light(8, 5)); // off: the blinking LED is the only light
        // No Step has run yet, so Show alone must have drawn the first, lit state.
        ASSERT_EQ(Led(4), (LightColor{0, 255, 0, 255})) << "the first step switches it on";
        now_ += c.periodMs - 1;
        preview_.Step(1);
        EXPECT_EQ(Led(4).alpha, 255);
        now_ += 1;
        preview_.Step(1);
        EXPECT_EQ(Led(4), LightColor{});
        now_ += c.periodMs;
        preview_.Step(1);
        EXPECT_EQ(Led(4).alpha, 255);
    }
}

// Once a mode source is set, it decides which stepper runs and how fast. Here it overrides the
// setting's mode 8 (off) with mode 3 at speed 0.
TEST_P(ZonePreview, ModeSourceChoosesAndPacesTheStepper)
{
    // The device runs static (3) at speed 0 by its state record; the setting still says off.
    Show(Light(8, 5));
    ZoneLightPreview::PacedMode paced{3, 0};
    preview_.SetModeSource([&paced] { return paced; });
    PaintAll({});
    // At speed 0, 27 ticks are too few for the static stepper's first step, so LED 0 keeps the
    // dark colour PaintAll gave it. The next tick draws it.
    preview_.Step(27);
    EXPECT_EQ(Led(0), LightColor{}) << "paced by speed 0 of the state record";
    preview_.Step(1);
    EXPECT_EQ(Led(0), (LightColor{0, 0, 255, 255})) << "the static stepper in the setting's colour";
}

// While the channel holds the preview, Step(20) must advance neither the device phase nor any LED
// colour.
TEST_P(ZonePreview, NoWorkWhileHeld)
{
    Show(Light(1, 5));
    device_.SetPhase(3);
    PaintAll({1, 2, 3, 4});
    device_.Channel().SetPreviewHold(true);
    preview_.Step(20);
    EXPECT_EQ(device_.Phase(), 3);
    EXPECT_EQ(Led(7), (LightColor{1, 2, 3, 4}));
}

TEST_P(ZonePreview, TicksUntilChangeSkipsOnlyPassesThatChangeNothing)
{
    // A paced wave at several speeds: the passes before the stepper's turn leave every colour as
    // it is, the pass that TicksUntilChange names changes it.
    for (uint8_t speed : {0, 2, 4}) {
        SCOPED_TRACE(testing::Message() << "speed " << int(speed));
        // Mode 0 with multicolour is the paced wave. The first Step puts the stepper at a known
        // point before TicksUntilChange is asked.
        Show(Light(0, speed, 0, 1));
        preview_.Step(1);
        for (int round = 0; round < 3; ++round) {
            const int ticks = preview_.TicksUntilChange();
            ASSERT_GT(ticks, 1) << "a slow effect has idle ticks to skip";
            std::vector<LightColor> before;
            for (int led = 0; led < Leds(); ++led)
                before.push_back(Led(led));
            // Every tick before the named one must leave all LEDs exactly as they were
            // snapshotted; only the tick TicksUntilChange names may change them.
            for (int pass = 1; pass < ticks; ++pass) {
                preview_.Step(1);
                for (int led = 0; led < Leds(); ++led)
                    ASSERT_EQ(Led(led), before[static_cast<size_t>(led)]) << "pass " << pass << " led " << led;
            }
            preview_.Step(1);
            bool changed = false;
            for (int led = 0; led < Leds(); ++led)
                changed = changed || Led(led) != before[static_cast<size_t>(led)];
            EXPECT_TRUE(changed) << "the named pass steps the wave";
        }
    }
    // What changes on every pass gives no ticks to skip: a custom effect, a blinking zone light.
    Show(Light(5, 2));
    EXPECT_EQ(preview_.TicksUntilChange(), 1);
    Show(Light(0, 0));
    device_.SetZoneLight(4, Light(2, 0, 0, 0, {0, 255, 0}));
    EXPECT_EQ(preview_.TicksUntilChange(), 1);
}

// Runs each test once per device size. The name function gives the instances readable suffixes
// instead of index numbers.
INSTANTIATE_TEST_SUITE_P(PadAndHeadset, ZonePreview, ::testing::Values(kPadLeds, kHeadsetLeds),
                         [](const auto& info) { return info.param == kPadLeds ? "Pad" : "Headset"; });

} // namespace
} // namespace t47::test
