#include "devices/CBrevantoUSBDevice.h"
#include "lighting/MouseLightPreview.h"

#include "sim/SimHidBackend.h"

#include <gtest/gtest.h>

namespace t47::test {
namespace {

constexpr int kMouseLeds = 6;

LightSetting Light(uint8_t mode, uint8_t speed, uint8_t brightness = 4, uint8_t direction = 1,
                   uint8_t multi = 0, Rgb colour = {255, 0, 0})
{
    LightSetting light;
    light.mode = mode;
    light.speed = speed;
    light.brightness = brightness;
    light.direction = direction;
    light.multiColor = multi;
    light.red = colour.red;
    light.green = colour.green;
    light.blue = colour.blue;
    return light;
}

LedEffectStep EffectStep(uint8_t mode, uint8_t speed, Rgb colour, int32_t timeMs, uint8_t multi = 0)
{
    LedEffectStep step;
    step.light = Light(mode, speed, 4, 0, multi, colour);
    step.time = timeMs;
    return step;
}

class MousePreview : public ::testing::Test
{
  protected:
    MousePreview()
    {
        device_.SetLightZoneCount(kMouseLeds);
        device_.SetClock([this] { return now_; });
        device_.Channel().SetConnected(true);
    }

    void Show(const LightSetting& light) { device_.SetLight(light); }

    LightColor Led(int led) const { return device_.GetPreviewColour(led); }

    void PaintAll(LightColor colour)
    {
        for (int led = 0; led < kMouseLeds; ++led)
            device_.SetPreviewColour(led, colour);
    }

    sim::SimHidBackend backend_;
    CBrevantoUSBDevice device_{backend_};
    MouseLightPreview preview_{device_};
    int64_t now_ = 100000;
};

TEST_F(MousePreview, ModeSteppersRunWhenTheirSpeedThresholdIsReached)
{
    struct Case
    {
        uint8_t speed;
        int ticks;
    };
    // Speeds 0 to 4 wait 28, 23, 18, 13, 7 ticks; faster settings step on every tick.
    for (const Case c :
         {Case{0, 28}, Case{1, 23}, Case{2, 18}, Case{3, 13}, Case{4, 7}, Case{5, 1}, Case{14, 1}}) {
        SCOPED_TRACE(testing::Message() << "speed " << int(c.speed));
        Show(Light(1, c.speed)); // colour cycle: the phase moves once per step
        device_.SetPhase(0);
        preview_.Step(c.ticks - 1);
        EXPECT_EQ(device_.Phase(), 0);
        preview_.Step(1);
        EXPECT_EQ(device_.Phase(), 1);
        preview_.Step(c.ticks);
        EXPECT_EQ(device_.Phase(), 2);
    }
}

TEST_F(MousePreview, Mode0SpreadsTheWaveSevenStepsPerLed)
{
    struct Case
    {
        uint8_t multi, direction;
        uint8_t phaseAfter;
        LightColor led0, led5;
    };
    const Case cases[] = {
        // Multicolour: LED k shows ColourWheel[position + 1 + 7k] at full brightness.
        {1, 1, 1, {255, 5, 0, 255}, {182, 255, 0, 255}},
        // Backwards from 0 the wheel position wraps to 191: LED 0 shows [0], LED 5 shows [35].
        {1, 0, 191, {255, 1, 0, 255}, {206, 255, 0, 255}},
        // One colour: the alpha follows WaveCurve (position 1: LED 0 at [2] = 27, LED 5 at [37] = 188).
        {0, 1, 1, {255, 0, 0, 26}, {255, 0, 0, 187}},
        // Backwards from 0 the wave position wraps to 95 (LED 0 at [0] = 22, LED 5 at [35] = 176).
        {0, 0, 95, {255, 0, 0, 21}, {255, 0, 0, 175}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "multi " << int(c.multi) << " direction " << int(c.direction));
        Show(Light(0, 5, 4, c.direction, c.multi));
        device_.SetPhase(0);
        preview_.Step(1);
        EXPECT_EQ(device_.Phase(), c.phaseAfter);
        EXPECT_EQ(Led(0), c.led0);
        EXPECT_EQ(Led(5), c.led5);
    }
}

TEST_F(MousePreview, ZoneWaveTravelsAlongTheZonesAndFades)
{
    Show(Light(5, 5, 4, 1));
    preview_.Step(1);
    // Zone 0 lit and one decay step down (255 - 40); the next zone still dark.
    EXPECT_EQ(Led(0), (LightColor{255, 0, 0, 214}));
    EXPECT_EQ(Led(1).alpha, 0);
    preview_.Step(1);
    EXPECT_EQ(Led(1), (LightColor{255, 0, 0, 214}));
    EXPECT_EQ(Led(0).alpha, 174) << "zone 0 keeps fading: 215 - 40";
    preview_.Step(4);
    EXPECT_EQ(Led(5).alpha, 214) << "the wave reaches the last LED of the picture";
    EXPECT_EQ(Led(0).alpha, 34) << "255 to 215, 175, 135, 95, 65, 35, scaled by 255/256";
}

TEST_F(MousePreview, ZoneWaveWithMulticolourGivesEachZoneItsOwnColour)
{
    Show(Light(5, 5, 4, 1, 1));
    device_.SetPhase(0);
    device_.SetZoneLevel(1, 255); // so zone 1 is visible as well
    preview_.Step(1);
    // Position 1 moved by 12 per zone: zone 0 at 13, zone 1 at 25 of the wheel.
    EXPECT_EQ(Led(0), (LightColor{255, 57, 0, 214}));
    EXPECT_EQ(Led(1), (LightColor{255, 176, 0, 214}));
}

TEST_F(MousePreview, CustomEffectWithoutStepsIsDark)
{
    Show(Light(9, 0));
    PaintAll({10, 20, 30, 255});
    preview_.Step(1);
    for (int led = 0; led < kMouseLeds; ++led)
        EXPECT_EQ(Led(led), LightColor{}) << "LED " << led;
}

TEST_F(MousePreview, CustomStepAdvancesOnlyAfterItsTimeAndWrapsToTheFirst)
{
    Show(Light(12, 0));
    device_.SetCustomEffect({EffectStep(1, 5, {255, 0, 0}, 100), EffectStep(1, 5, {0, 255, 0}, 50)});
    preview_.Step(1); // the first step begins now
    EXPECT_EQ(Led(0), (LightColor{255, 0, 0, 255}));
    now_ += 100;
    preview_.Step(1);
    EXPECT_EQ(preview_.TickCount(), 2);
    EXPECT_EQ(Led(3), (LightColor{255, 0, 0, 255})) << "exactly the step's time is not yet past it";
    now_ += 1;
    preview_.Step(1); // still drawn red, then the cursor moves on
    preview_.Step(1);
    EXPECT_EQ(Led(3), (LightColor{0, 255, 0, 255}));
    now_ += 51;
    preview_.Step(2);
    EXPECT_EQ(Led(3), (LightColor{255, 0, 0, 255})) << "after the last step the first comes again";
}

TEST_F(MousePreview, CustomStepModesPaceAndDrawTheirOwnWay)
{
    // A step of mode 3 or above 5 leaves the preview as it is for its time.
    for (const uint8_t mode : {uint8_t{3}, uint8_t{6}, uint8_t{200}}) {
        device_.SetCustomEffect({EffectStep(mode, 0, {255, 255, 255}, 1000)});
        Show(Light(9, 0));
        PaintAll({1, 2, 3, 4});
        preview_.Step(40);
        EXPECT_EQ(Led(2), (LightColor{1, 2, 3, 4})) << "mode " << int(mode);
    }
    // A colour-cycle step at speed 0 moves the wheel once every 20 passes.
    CustomEffectPreview cycle;
    device_.SetCustomEffect({EffectStep(5, 0, {0, 0, 0}, 100000)});
    for (int pass = 0; pass < 19; ++pass)
        cycle.Pass(device_);
    EXPECT_EQ(cycle.Phase(), 0);
    cycle.Pass(device_);
    EXPECT_EQ(cycle.Phase(), 1);
    EXPECT_EQ(Led(0), (LightColor{255, 3, 0, 255}));
}

TEST_F(MousePreview, CustomWaveStepRunsAlongTheLedsInItsDirection)
{
    struct Case
    {
        uint8_t direction;
        LightColor led0, led1;
    };
    // After the first step the phase is 1: forward the wave starts at 2, backward at 191.
    const Case cases[] = {
        {0, {255, 5, 0, 255}, {255, 65, 0, 255}},
        {1, {255, 0, 0, 255}, {255, 44, 0, 255}},
    };
    for (const Case& c : cases) {
        CustomEffectPreview wave;
        LedEffectStep step = EffectStep(4, 5, {0, 0, 0}, 100000, 1);
        step.light.direction = c.direction;
        device_.SetCustomEffect({step});
        wave.Pass(device_);
        EXPECT_EQ(Led(0), c.led0) << "direction " << int(c.direction);
        EXPECT_EQ(Led(1), c.led1) << "direction " << int(c.direction);
    }
}

TEST_F(MousePreview, NoWorkWhileHeldOrClosed)
{
    struct Case
    {
        bool hold, connected;
    };
    for (const Case c : {Case{true, true}, Case{false, false}, Case{true, false}}) {
        Show(Light(1, 5));
        device_.SetPhase(7);
        PaintAll({1, 2, 3, 4});
        device_.Channel().SetPreviewHold(c.hold);
        device_.Channel().SetConnected(c.connected);
        preview_.Step(50);
        EXPECT_EQ(device_.Phase(), 7);
        EXPECT_EQ(Led(0), (LightColor{1, 2, 3, 4}));
        EXPECT_EQ(preview_.TickCount(), 0) << "held ticks are not counted";
    }
    device_.Channel().SetPreviewHold(false);
    device_.Channel().SetConnected(true);
    preview_.Step(1);
    EXPECT_EQ(device_.Phase(), 8) << "released, it carries on";
}

TEST_F(MousePreview, LoadingTheLightStateDrawsTheZoneLightsOnceAndRestartsTheWave)
{
    LightSetting breathing = Light(0, 0, 4, 0, 0, {0, 0, 255});
    breathing.present = 1;
    device_.SetZoneLight(2, breathing);
    LightSetting absent = Light(0, 0, 4, 0, 0, {0, 255, 0});
    device_.SetZoneLight(3, absent); // not in the light list: stays as it is
    device_.SetZoneLevel(4, 99);
    Show(Light(5, 0));
    PaintAll({});
    preview_.OnLightStateLoaded();
    // One breathing step at speed 0 moves the phase by 4: BreathCurve[4] = 4.
    EXPECT_EQ(Led(2), (LightColor{0, 0, 255, 3}));
    EXPECT_EQ(Led(3), LightColor{});
    EXPECT_EQ(device_.ZoneLevel(4), 0) << "a new mode starts the wave afresh";
    EXPECT_EQ(device_.WaveCell(0), 1);
}

} // namespace
} // namespace t47::test
