/*
 * Plays the device's custom effect step by step on its preview. Pass copies the step list on each
 * pass and restarts the timing when the list differs from the last one seen. It then lets Draw
 * paint the current step by its mode, and moves the cursor on once the step's time has run out.
 * Draw's modes share one pass counter, through Due, and one phase_, which carries over from step
 * to step.
 */
#include "lighting/CustomEffectPreview.h"

#include "lighting/PreviewSteppers.h"

namespace t47 {
namespace {

constexpr uint8_t kBreathBound = 128;
constexpr uint8_t kStaticBound = 9;
constexpr uint8_t kWheelBound = 192;
constexpr uint8_t kWaveBound = 96;
constexpr uint8_t kPassCounterLimit = 255;
constexpr uint8_t kBreathColourStep = 16;
constexpr uint8_t kFlashColourOffset = 14;
constexpr int kWaveLedSpacing = 12;

Rgb StepColour(const LedEffectStep& step)
{
    return {step.light.red, step.light.green, step.light.blue};
}

} // namespace

void CustomEffectPreview::Restart()
{
    cursor_ = 0;
    // The pass counter, the phase and the flash state are kept, so the first step continues at
    // their pace.
    stepStart_.reset();
}

void CustomEffectPreview::Pass(PreviewTarget& device)
{
    // The list is compared by value on every pass, so a replaced effect is noticed without any
    // notification.
    const std::vector<LedEffectStep> steps = device.CustomEffect();
    if (steps != lastSteps_) {
        lastSteps_ = steps;
        Restart();
    }
    if (cursor_ >= steps.size())
        cursor_ = 0;
    if (steps.empty()) {
        device.PreviewMode8();
        return;
    }
    const int64_t now = device.NowMs();
    // The first pass after a restart stamps the start of the step.
    if (!stepStart_)
        stepStart_ = now;
    const LedEffectStep& step = steps[cursor_];
    ++passCounter_;
    Draw(device, step);
    // Modes that never call Due let the counter reach 255, and it then starts again from 0.
    if (passCounter_ >= kPassCounterLimit)
        passCounter_ = 0;
    AdvanceStepWhenDue(now, step, steps.size());
}

bool CustomEffectPreview::Due(uint8_t threshold)
{
    if (passCounter_ < threshold)
        return false;
    passCounter_ = 0;
    return true;
}

void CustomEffectPreview::Draw(PreviewTarget& device, const LedEffectStep& step)
{
    const uint8_t threshold = PreviewThreshold(step.light.speed);
    const uint8_t brightness = ScaledBrightness(step.light.brightness);
    switch (step.light.mode) {
    case kStepBreathing:
        if (Due(threshold)) {
            // phase_ runs from 0 to 127. Each time it wraps to 0 the breathing colour moves 16
            // wheel places, so twelve breaths go once round the 192-colour wheel.
            phase_ = StepWrap(true, kBreathBound, phase_, 1);
            if (phase_ == 0)
                breathColour_ = StepWrap(true, kWheelBound, breathColour_, kBreathColourStep);
            DrawBreathing(device, step);
        }
        break;
    case kStepStatic:
        if (Due(threshold)) {
            phase_ = StepWrap(true, kStaticBound, phase_, 1);
            const Rgb colour = StepColour(step);
            FillPreviewLeds(device, {colour.red, colour.green, colour.blue, brightness});
        }
        break;
    case kStepFlash:
        // Flash advances its phase on every pass; here Due only clears the counter.
        phase_ = StepWrap(true, kBreathBound, phase_, 1);
        Due(threshold);
        DrawFlash(device, step);
        break;
    case kStepWave:
        if (Due(threshold)) {
            phase_ = StepWrap(true, kWheelBound, phase_, 1);
            DrawWave(device, step);
        }
        break;
    case kStepColourCycle:
        if (Due(ColourCycleThreshold(step.light.speed))) {
            phase_ = StepWrap(true, kWheelBound, phase_, 1);
            const Rgb colour = ColourWheel[phase_];
            FillPreviewLeds(device, {colour.red, colour.green, colour.blue, brightness});
        }
        break;
    default:
        break; // the preview keeps its colours for this step's time
    }
}

void CustomEffectPreview::DrawBreathing(PreviewTarget& device, const LedEffectStep& step)
{
    const Rgb colour = step.light.multiColor ? ColourWheel[breathColour_ % kWheelBound] : StepColour(step);
    const auto alpha = static_cast<uint8_t>(BreathCurve[phase_ % kBreathBound] *
                                            ScaledBrightness(step.light.brightness) / 256);
    FillPreviewLeds(device, {colour.red, colour.green, colour.blue, alpha});
}

void CustomEffectPreview::DrawFlash(PreviewTarget& device, const LedEffectStep& step)
{
    // The flash pace follows the device's own light setting, not the step's speed.
    const int64_t now = device.NowMs();
    if (now - flashStamp_ >= FlashPeriodMs(device.CurrentLight().speed)) {
        flashOn_ = !flashOn_;
        flashStamp_ = now;
        // Each switch picks the wheel colour 14 places past the phase, wrapping within 8 bits.
        flashColour_ = static_cast<uint8_t>(phase_ + kFlashColourOffset);
    }
    if (!flashOn_) {
        FillPreviewLeds(device, {});
        return;
    }
    const Rgb colour = step.light.multiColor ? ColourWheel[flashColour_ % kWheelBound] : StepColour(step);
    FillPreviewLeds(device, {colour.red, colour.green, colour.blue, ScaledBrightness(step.light.brightness)});
}

void CustomEffectPreview::DrawWave(PreviewTarget& device, const LedEffectStep& step)
{
    // Direction 0 starts one past the phase, and any other direction runs backwards: phase 10
    // gives 182, and phase 0 gives 191.
    const int start = step.light.direction == 0 ? (phase_ + 1) % kWheelBound
                                                : (phase_ == 0 ? kWheelBound - 1 : kWheelBound - phase_);
    const uint8_t brightness = ScaledBrightness(step.light.brightness);
    const Rgb own = StepColour(step);
    for (int led = 0; led < device.LightZoneCount(); ++led) {
        if (step.light.multiColor) {
            // Neighbouring LEDs sit 12 wheel places apart.
            const Rgb colour = ColourWheel[(start + kWaveLedSpacing * led) % kWheelBound];
            device.SetPreviewColour(led, {colour.red, colour.green, colour.blue, brightness});
        } else {
            // A single colour is modulated by WaveCurve instead, one spacing further along for
            // each LED.
            const auto alpha = static_cast<uint8_t>(
                brightness * WaveCurve[(start + kWaveLedSpacing * (led + 1)) % kWaveBound] / 256);
            device.SetPreviewColour(led, {own.red, own.green, own.blue, alpha});
        }
    }
}

void CustomEffectPreview::AdvanceStepWhenDue(int64_t now, const LedEffectStep& step, size_t stepCount)
{
    // The step advances only once more than its time has passed: a 500 ms step started at 1000
    // moves on at the first pass after 1500.
    if (now - *stepStart_ <= step.time)
        return;
    cursor_ = (cursor_ + 1) % stepCount;
    stepStart_ = now;
}

} // namespace t47
