/*
 * Draws each key's own light setting onto the preview. Apply reads the zone list, where entry i
 * belongs to catalogue key i, and Draw turns each present entry into a colour while advancing that
 * key's KeyState of phase, colour index, counter and blink timer. Reset zeroes all of them.
 */
#include "lighting/KeyboardPreviewZoneLights.h"

#include <algorithm>

namespace t47 {
namespace {

constexpr int kWheelSize = 192;
constexpr int kBreathSteps = 128;
constexpr int kBreathBaseStep = 4;
constexpr uint8_t kBlinkColourStep = 14;

// Speeds past the table's end use its last entry, both as a period index and as the breathing
// step.
uint8_t SpeedIndex(uint8_t speed)
{
    return static_cast<uint8_t>(std::min<size_t>(speed, FlashPeriod.size() - 1));
}

} // namespace

void KeyboardPreviewZoneLights::Reset()
{
    states_ = {};
}

void KeyboardPreviewZoneLights::Apply()
{
    const std::vector<LightSetting> entries = device_.ZoneLights();
    const int64_t now = device_.NowMs();
    const size_t count = std::min(entries.size(), states_.size());
    for (size_t key = 0; key < count; ++key) {
        const LightSetting& entry = entries[key];
        // Absent entries and modes above kDark are skipped: their keys are not repainted and their
        // state is not advanced.
        if (entry.present == 0 || entry.mode > kDark)
            continue;
        device_.SetPreviewColour(static_cast<int>(key), Draw(entry, states_[key], now));
    }
}

LightColor KeyboardPreviewZoneLights::Draw(const LightSetting& entry, KeyState& state, int64_t nowMs)
{
    const uint8_t brightness = ScaledBrightness(entry.brightness);
    const auto colourOf = [&](uint8_t alpha) {
        const Rgb colour = entry.multiColor ? ColourWheel[state.colourIndex % kWheelSize]
                                            : Rgb{entry.red, entry.green, entry.blue};
        return LightColor{colour.red, colour.green, colour.blue, alpha};
    };
    switch (entry.mode) {
    case kBreathing: {
        // The phase step grows with speed. At speed 0 a phase of 126 becomes 130, wraps to 2 and
        // moves the colour one wheel position.
        const int phase = state.phase + SpeedIndex(entry.speed) + kBreathBaseStep;
        if (phase >= kBreathSteps)
            state.colourIndex = StepWrap(true, kWheelSize, state.colourIndex, 1);
        state.phase = static_cast<uint8_t>(phase % kBreathSteps);
        return colourOf(static_cast<uint8_t>(BreathCurve[state.phase] * brightness / 256));
    }
    case kStatic:
        return {entry.red, entry.green, entry.blue, brightness};
    case kBlink: {
        const int64_t period = int64_t{FlashPeriod[SpeedIndex(entry.speed)]} * kFlashPeriodUnitMs;
        if (nowMs - state.stampMs >= period) {
            state.on = !state.on;
            state.stampMs = nowMs;
            // Each toggle moves the wheel 14 positions.
            state.colourIndex = StepWrap(true, kWheelSize, state.colourIndex, kBlinkColourStep);
        }
        return state.on ? colourOf(brightness) : LightColor{};
    }
    case kCycle: {
        // Here the flash period counts calls of Draw, not milliseconds.
        if (++state.counter >= FlashPeriod[SpeedIndex(entry.speed)]) {
            state.counter = 0;
            state.colourIndex = StepWrap(true, kWheelSize, state.colourIndex, 1);
        }
        const Rgb colour = ColourWheel[state.colourIndex % kWheelSize];
        return {colour.red, colour.green, colour.blue, brightness};
    }
    default:
        return {};
    }
}

} // namespace t47
