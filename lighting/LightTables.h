#pragma once
// The lighting tables every preview and synchronised lighting share, and StepWrap, the phase
// step they all use.

#include "profiles/ProfileRecords.h"

#include <array>
#include <cstdint>

namespace t47 {

/// Output level of the setting's brightness 0–4.
inline constexpr std::array<uint8_t, 5> BrightnessScale = {30, 80, 135, 195, 255};

namespace detail {
inline constexpr std::array<uint8_t, 64> kBreathRise = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  12,  14,  16,  18,  20,  22,  24,  27,  30,  33, 36,
    39,  42,  45,  49,  53,  57,  61,  65,  69,  73,  77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129,
    134, 140, 146, 152, 158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};
inline constexpr std::array<uint8_t, 32> kWheelRise = {1,   3,   5,   7,   10,  14,  18,  22,  26,  32,  38,
                                                       44,  50,  57,  65,  73,  81,  89,  99,  109, 119, 129,
                                                       140, 152, 164, 176, 188, 200, 213, 227, 241, 255};
inline constexpr std::array<uint8_t, 32> kWheelFall = {248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124,
                                                       114, 104, 94,  85,  77,  69,  61,  53,  47,  41,  35,
                                                       29,  24,  20,  16,  12,  8,   6,   4,   2,   0};

constexpr std::array<uint8_t, 128> MakeBreathCurve()
{
    std::array<uint8_t, 128> curve{};
    for (size_t i = 0; i < 64; ++i) {
        curve[i] = kBreathRise[i];
        curve[127 - i] = kBreathRise[i];
    }
    return curve;
}

constexpr std::array<uint8_t, 96> MakeWaveCurve()
{
    std::array<uint8_t, 96> curve{};
    for (size_t i = 0; i < 48; ++i) {
        curve[i] = kBreathRise[16 + i];
        curve[95 - i] = kBreathRise[16 + i];
    }
    return curve;
}

struct Rgb {
    uint8_t red, green, blue;
};

constexpr std::array<Rgb, 192> MakeColourWheel()
{
    std::array<Rgb, 192> wheel{};
    for (size_t i = 0; i < 32; ++i) {
        wheel[i] = {255, kWheelRise[i], 0};
        wheel[32 + i] = {kWheelFall[i], 255, 0};
        wheel[64 + i] = {0, 255, kWheelRise[i]};
        wheel[96 + i] = {0, kWheelFall[i], 255};
        wheel[128 + i] = {kWheelRise[i], 0, 255};
        wheel[160 + i] = {255, 0, kWheelFall[i]};
    }
    return wheel;
}
} // namespace detail

using Rgb = detail::Rgb;

/// 128 steps of breathing: rising half, then the same values falling.
inline constexpr std::array<uint8_t, 128> BreathCurve = detail::MakeBreathCurve();
/// 96 steps of a wave: the upper 48 values of the rising half, then falling.
inline constexpr std::array<uint8_t, 96> WaveCurve = detail::MakeWaveCurve();
/// 192 colours around the hue circle in six segments of 32.
inline constexpr std::array<Rgb, 192> ColourWheel = detail::MakeColourWheel();
/// The four colours of the four-colour modes.
inline constexpr std::array<Rgb, 4> FlashColours = {{{0, 255, 180}, {0, 255, 0}, {255, 255, 255}, {255, 0, 0}}};
/// Flash half-period per speed 0–4, in units of 200 ms.
inline constexpr std::array<uint8_t, 5> FlashPeriod = {28, 23, 18, 13, 7};
constexpr int kFlashPeriodUnitMs = 200;

/// Clock ticks between two preview steps, per light mode and speed 0–4; 0 (every tick) above.
inline constexpr int kStepThresholdModes = 30;
uint8_t StepThreshold(int mode, int speed);

/// The phase step of every preview: forward, value + step, or 0 when that is not below bound;
/// backward, value - step when that (as 8 bits) is below bound, else bound - step.
constexpr uint8_t StepWrap(bool forward, uint8_t bound, uint8_t value, uint8_t step)
{
    if (forward) {
        const int next = value + step;
        return next < bound ? static_cast<uint8_t>(next) : 0;
    }
    const auto next = static_cast<uint8_t>(value - step);
    return next < bound ? next : static_cast<uint8_t>(bound - step);
}

/// `level` after one decay step in light mode `mode`. Levels reach 0 and stay there.
uint8_t DecayZoneLevel(uint8_t level, int mode);

/// BrightnessScale of a setting's brightness, clamped to the table.
uint8_t ScaledBrightness(uint8_t brightness);

/// Colours travel packed into 32 bits (red in the low byte, then green, blue, alpha).
constexpr uint32_t PackColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    return static_cast<uint32_t>(red) | (static_cast<uint32_t>(green) << 8) | (static_cast<uint32_t>(blue) << 16) |
           (static_cast<uint32_t>(alpha) << 24);
}
constexpr LightColor UnpackColour(uint32_t packed)
{
    return LightColor{static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
                      static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 24)};
}

} // namespace t47
