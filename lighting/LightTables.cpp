#include "lighting/LightTables.h"

#include <algorithm>

namespace t47 {
namespace {

constexpr std::array<uint8_t, 5> kThresholdsCommon = {20, 12, 8, 5, 2};
constexpr std::array<uint8_t, 5> kThresholdsMode6 = {12, 8, 5, 2, 1};

struct DecayBand {
    uint8_t low;
    uint8_t mode0, mode29, other;
};
// Levels in a band lose this much per step; the audio modes (29) fall faster from the top and
// linger near the bottom.
constexpr std::array<DecayBand, 5> kDecayBands = {{
    {128, 40, 80, 40},
    {64, 30, 50, 30},
    {32, 15, 20, 10},
    {17, 8, 8, 8},
    {1, 4, 1, 1},
}};

} // namespace

uint8_t StepThreshold(int mode, int speed)
{
    // Each row holds 15 speeds, of which only 0 to 4 are filled: faster speeds step every tick.
    if (speed < 0 || speed >= static_cast<int>(kThresholdsCommon.size()))
        return 0;
    return mode == 6 ? kThresholdsMode6[speed] : kThresholdsCommon[speed];
}

uint8_t DecayZoneLevel(uint8_t level, int mode)
{
    for (const DecayBand& band : kDecayBands) {
        if (level < band.low)
            continue;
        const int drop = mode == 0 ? band.mode0 : mode == 29 ? band.mode29 : band.other;
        // Mode 0 takes 4 from the lowest band, more than a level of 1 to 3 has: stop at 0.
        return static_cast<uint8_t>(std::max(0, level - drop));
    }
    return 0;
}

uint8_t ScaledBrightness(uint8_t brightness)
{
    return BrightnessScale[std::min<size_t>(brightness, BrightnessScale.size() - 1)];
}

} // namespace t47
