/*
 * Tests the lighting tables with plain calls, no device: zone-level decay in two modes, wrapping
 * phase steps, sample entries of the breath and wave curves and the colour wheel, per-speed step
 * thresholds, and a colour pack/unpack round trip.
 */
#include "lighting/LightTables.h"

#include <gtest/gtest.h>

#include <vector>

namespace t47 {
namespace {

// Decays repeatedly until the level reaches 0 and returns each level after a step, not the
// starting one. The cap of 40 only ends the loop if a level never reaches 0.
std::vector<int> DecaySequence(uint8_t level, int mode)
{
    std::vector<int> seen;
    for (int i = 0; i < 40 && level != 0; ++i) {
        level = DecayZoneLevel(level, mode);
        seen.push_back(level);
    }
    return seen;
}

TEST(LightTables, ZoneLevelsDecayToZeroAndStay)
{
    // Mode 0 takes 40 a step from the top, then smaller steps as the level falls.
    EXPECT_EQ(DecaySequence(255, 0), (std::vector<int>{215, 175, 135, 95, 65, 35, 20, 12, 8, 4, 0}));
    EXPECT_EQ(DecayZoneLevel(2, 29), 1);
    // Mode 29 falls faster from 255, then by 1 a step from 9 down.
    EXPECT_EQ(DecaySequence(255, 29), (std::vector<int>{175, 95, 45, 25, 17, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    for (int mode : {0, 5, 29})
        EXPECT_EQ(DecayZoneLevel(0, mode), 0) << "mode " << mode;
    // The lowest band takes 4 in mode 0; levels below that still land on 0, not wrap around.
    for (int level : {1, 2, 3})
        EXPECT_EQ(DecayZoneLevel(static_cast<uint8_t>(level), 0), 0) << "level " << level;
}

TEST(LightTables, StepWrapBothWays)
{
    struct Case {
        bool forward;
        uint8_t bound, value, step, expected;
    };
    // Forward adds the step and wraps to 0 on reaching the bound: 176+16 at bound 192 gives 0.
    // Backward from 0 wraps to bound − step, so 0 gives 176.
    const Case cases[] = {
        {false, 128, 0, 1, 127}, {true, 128, 127, 1, 0}, {true, 128, 5, 1, 6},
        {false, 128, 5, 1, 4},   {true, 192, 176, 16, 0}, {false, 192, 0, 16, 176},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepWrap(c.forward, c.bound, c.value, c.step), c.expected)
            << c.forward << " " << int(c.bound) << " " << int(c.value);
}

TEST(LightTables, CurvesAndWheel)
{
    EXPECT_EQ(BreathCurve[0], 0);
    EXPECT_EQ(BreathCurve[63], 255);
    EXPECT_EQ(BreathCurve[64], 255);
    EXPECT_EQ(BreathCurve[127], 0);
    EXPECT_EQ(WaveCurve[0], 22);
    EXPECT_EQ(WaveCurve[47], 255);
    EXPECT_EQ(WaveCurve[95], 22);
    EXPECT_EQ(ColourWheel[0].red, 255);
    EXPECT_EQ(ColourWheel[0].green, 1);
    EXPECT_EQ(ColourWheel[31].green, 255);
    EXPECT_EQ(ColourWheel[32].red, 248);
    EXPECT_EQ(ColourWheel[70].blue, 18);
    EXPECT_EQ(ColourWheel[191].blue, 0);
    // Speed 4 of mode 6 waits 1 tick, and speed 0 of mode 7 waits 20.
    EXPECT_EQ(StepThreshold(6, 4), 1);
    EXPECT_EQ(StepThreshold(7, 0), 20);
    for (const int mode : {1, 6, 29})
        for (const int speed : {5, 14})
            EXPECT_EQ(StepThreshold(mode, speed), 0) << "rows are empty above speed 4: mode " << mode;
    EXPECT_EQ(UnpackColour(PackColour(1, 2, 3, 4)), (LightColor{1, 2, 3, 4}));
}

} // namespace
} // namespace t47
