/*
 * Holds what every preview shares: thresholds and periods by speed, the idle check, the mode-0
 * wave, and the dispatch of modes 1 to 4 and 8 to the device. It also holds LedLightSteppers,
 * which draws the zone light list entry by entry. LedLightSteppers keeps one LedState per list
 * index, and each Step advances every animated entry by one step. Calling Reset and then Step
 * restarts every entry from its first step.
 */
#include "lighting/PreviewSteppers.h"

#include <algorithm>

namespace t47 {
namespace {

constexpr int kPacedSpeeds = 5;
// Passes between steps for speeds 0 to 4; speed 0 is the slowest at 28.
constexpr std::array<uint8_t, kPacedSpeeds> kModeThresholds = {28, 23, 18, 13, 7};
constexpr std::array<uint8_t, kPacedSpeeds> kColourCycleThresholds = {20, 12, 8, 5, 2};

constexpr uint8_t kWheelBound = 192;
constexpr uint8_t kWaveBound = 96;
// Wheel or wave index offset between neighbouring LEDs in mode 0.
constexpr int kMode0LedSpacing = 7;

// Modes of a zone light entry.
constexpr uint8_t kLedBreathing = 0;
constexpr uint8_t kLedStatic = 1;
constexpr uint8_t kLedBlink = 2;
constexpr uint8_t kLedCycle = 3;
constexpr uint8_t kLedDark = 4;

constexpr int kBreathBound = 128;
// Breath phase grows by speed + 4 per step, so at speed 0 one 128-step breath takes 32 steps.
constexpr int kBreathSpeedOffset = 4;
constexpr int kBlinkColourStep = 14;

uint8_t FromRow(const std::array<uint8_t, kPacedSpeeds>& row, int speed)
{
    // Any speed outside 0 to 4 yields 0, which a pass counter always reaches, so stepping then
    // happens on every pass.
    return speed >= 0 && speed < kPacedSpeeds ? row[static_cast<size_t>(speed)] : 0;
}

/// Steps between two colour changes of a cycling LED; every step above speed 4.
int FlashPeriodSteps(int speed)
{
    return speed >= 0 && static_cast<size_t>(speed) < FlashPeriod.size()
               ? FlashPeriod[static_cast<size_t>(speed)]
               : 0;
}

// Multi-colour entries take the wheel colour at the index; single-colour entries ignore the index.
Rgb EntryColour(const LightSetting& entry, int colourIndex)
{
    return entry.multiColor ? ColourWheel[static_cast<size_t>(colourIndex) % kWheelBound]
                            : Rgb{entry.red, entry.green, entry.blue};
}

} // namespace

uint8_t PreviewThreshold(int speed)
{
    return FromRow(kModeThresholds, speed);
}

uint8_t ColourCycleThreshold(int speed)
{
    return FromRow(kColourCycleThresholds, speed);
}

// Speed 0 toggles every 5600 ms (28 × 200); out-of-range speeds give 0, which toggles on every
// step.
int64_t FlashPeriodMs(int speed)
{
    if (speed < 0 || static_cast<size_t>(speed) >= FlashPeriod.size())
        return 0;
    return int64_t{FlashPeriod[static_cast<size_t>(speed)]} * kFlashPeriodUnitMs;
}

bool PreviewIdle(const PreviewTarget& device)
{
    return device.PreviewPaused();
}

void FillPreviewLeds(PreviewTarget& device, LightColor colour)
{
    for (int led = 0; led < device.LightZoneCount(); ++led)
        device.SetPreviewColour(led, colour);
}

void PreviewWaveMode0(PreviewTarget& device)
{
    const LightSetting light = device.CurrentLight();
    const bool forward = light.direction != 0;
    const uint8_t brightness = ScaledBrightness(light.brightness);
    // Multi-colour walks the 192-colour wheel and single colour walks the 96-step brightness wave;
    // both keep their position in the device phase.
    if (light.multiColor) {
        const uint8_t position = StepWrap(forward, kWheelBound, device.Phase(), 1);
        device.SetPhase(position);
        for (int led = 0; led < device.LightZoneCount(); ++led) {
            // Each LED is seven entries ahead of the previous one, e.g. phase 10 gives LED 2 wheel
            // colour 10 + 1 + 14 = 25.
            const Rgb colour = ColourWheel[(position + 1 + kMode0LedSpacing * led) % kWheelBound];
            device.SetPreviewColour(led, {colour.red, colour.green, colour.blue, brightness});
        }
        return;
    }
    const uint8_t position = StepWrap(forward, kWaveBound, device.Phase(), 1);
    device.SetPhase(position);
    for (int led = 0; led < device.LightZoneCount(); ++led) {
        const auto alpha = static_cast<uint8_t>(
            brightness * WaveCurve[(position + 1 + kMode0LedSpacing * led) % kWaveBound] / 256);
        device.SetPreviewColour(led, {light.red, light.green, light.blue, alpha});
    }
}

// --- per-LED steppers ----------------------------------------------------------------------------

void LedLightSteppers::Reset()
{
    std::fill(leds_.begin(), leds_.end(), LedState{});
}

bool LedLightSteppers::Animates(const PreviewTarget& device)
{
    // True when a Step would change colours over time: any present breathing or cycling entry, or
    // any blink entry, since Step blinks whether or not the entry is present. Static and dark
    // entries never count.
    for (const LightSetting& entry : device.ZoneLights()) {
        switch (entry.mode) {
        case kLedBreathing:
        case kLedCycle:
            if (entry.present)
                return true;
            break;
        case kLedBlink:
            return true;
        default:
            break;
        }
    }
    return false;
}

void LedLightSteppers::Step(PreviewTarget& device)
{
    // The pass works on its own copy of the list.
    const std::vector<LightSetting> entries = device.ZoneLights();
    // States only grow, so each entry keeps its state at its index when the list gets shorter.
    if (leds_.size() < entries.size())
        leds_.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const LightSetting& entry = entries[i];
        const int led = static_cast<int>(i);
        LedState& state = leds_[i];
        switch (entry.mode) {
        case kLedBreathing:
            if (entry.present)
                Breathe(device, led, entry, state);
            break;
        case kLedStatic:
            // Static and dark entries are painted only for the pad; on other devices the LED keeps
            // the light mode's colour.
            if (modes_ == Modes::Pad)
                device.SetPreviewColour(
                    led, {entry.red, entry.green, entry.blue, ScaledBrightness(entry.brightness)});
            break;
        case kLedBlink:
            Blink(device, led, entry, state);
            break;
        case kLedCycle:
            if (entry.present)
                Cycle(device, led, entry, state);
            break;
        case kLedDark:
            if (modes_ == Modes::Pad)
                device.SetPreviewColour(led, {});
            break;
        default:
            break;
        }
    }
}

void LedLightSteppers::Breathe(PreviewTarget& device, int led, const LightSetting& entry,
                               LedState& state)
{
    state.phase += entry.speed + kBreathSpeedOffset;
    // When a breath ends, the phase restarts and a multi-colour entry moves one wheel colour on.
    if (state.phase >= kBreathBound) {
        state.phase = 0;
        state.colourIndex = (state.colourIndex + 1) % kWheelBound;
    }
    const Rgb colour = EntryColour(entry, state.colourIndex);
    const auto alpha = static_cast<uint8_t>(BreathCurve[static_cast<size_t>(state.phase)] *
                                            ScaledBrightness(entry.brightness) / 256);
    device.SetPreviewColour(led, {colour.red, colour.green, colour.blue, alpha});
}

void LedLightSteppers::Blink(PreviewTarget& device, int led, const LightSetting& entry, LedState& state)
{
    const int64_t now = device.NowMs();
    // Unlike the other steppers, this one is timed by the clock: it toggles once the period has
    // elapsed and moves the colour 14 wheel steps per toggle.
    if (now - state.flashStamp >= FlashPeriodMs(entry.speed)) {
        state.flashOn = !state.flashOn;
        state.flashStamp = now;
        state.colourIndex = (state.colourIndex + kBlinkColourStep) % kWheelBound;
    }
    if (!state.flashOn) {
        device.SetPreviewColour(led, {});
        return;
    }
    const Rgb colour = EntryColour(entry, state.colourIndex);
    device.SetPreviewColour(led, {colour.red, colour.green, colour.blue, ScaledBrightness(entry.brightness)});
}

void LedLightSteppers::Cycle(PreviewTarget& device, int led, const LightSetting& entry, LedState& state)
{
    if (++state.counter >= FlashPeriodSteps(entry.speed)) {
        state.counter = 0;
        state.colourIndex = (state.colourIndex + 1) % kWheelBound;
    }
    // Always draws from the wheel, whatever the entry's multi-colour flag.
    const Rgb colour = ColourWheel[static_cast<size_t>(state.colourIndex)];
    device.SetPreviewColour(led, {colour.red, colour.green, colour.blue, ScaledBrightness(entry.brightness)});
}

bool RunSharedStepper(PreviewTarget& device, uint8_t mode)
{
    // Returns false for the modes the caller must step itself.
    switch (mode) {
    case 1:
        device.PreviewMode1();
        return true;
    case 2:
        device.PreviewMode2();
        return true;
    case 3:
        device.PreviewMode3();
        return true;
    case 4:
        device.PreviewMode4();
        return true;
    case 8:
        device.PreviewMode8();
        return true;
    default:
        return false;
    }
}

} // namespace t47
