/*
 * Plays the device's custom effect: each Pass rereads the step list, draws the current step and
 * moves on once its time has passed, wrapping to the first. Breathing, wave and colour cycle step
 * only when Paced has gathered enough ticks, while flash keeps its own millisecond timer. phase_
 * and colourPosition_ are shared by all animations and survive Restart.
 */
#include "lighting/KeyboardPreviewEffectPlayer.h"

#include "lighting/KeyboardPreviewTables.h"

#include <algorithm>

namespace t47 {
namespace {

using namespace kbpreview;

constexpr int kWheelSize = 192;
constexpr uint8_t kBreathSteps = 128;
constexpr uint8_t kWheelJump = 16;
constexpr int kWaveSpacing = 7;
constexpr int kWheelWaveSpacing = 8;

/// The light mode whose pace each step mode borrows.
int PaceModeOf(uint8_t stepMode)
{
    switch (stepMode) {
    case KeyboardPreviewEffectPlayer::kBreathing:
        return 6;
    case KeyboardPreviewEffectPlayer::kStatic:
        return 5;
    case KeyboardPreviewEffectPlayer::kFlash:
        return 23;
    case KeyboardPreviewEffectPlayer::kWave:
        return 1;
    // Any step mode not listed, colour cycle among them, takes its pace from mode 42.
    default:
        return 42;
    }
}

Rgb ColourOf(const LightSetting& light)
{
    return {light.red, light.green, light.blue};
}

} // namespace

void KeyboardPreviewEffectPlayer::Restart()
{
    cursor_ = 0;
    stepStarted_ = false;
    counter_ = 0;
}

void KeyboardPreviewEffectPlayer::Pass(int ticks)
{
    std::vector<LedEffectStep> steps = device_.CustomEffect();
    // The list is compared on every pass, so editing the effect restarts it from the first step
    // with a fresh counter.
    if (steps != steps_) {
        steps_ = std::move(steps);
        Restart();
    }
    if (steps_.empty()) {
        device_.PreviewMode8();
        return;
    }
    if (cursor_ >= steps_.size())
        cursor_ = 0;
    const int64_t now = device_.NowMs();
    if (!stepStarted_) {
        stepStarted_ = true;
        stepStartMs_ = now;
    }
    const LedEffectStep& step = steps_[cursor_];
    Draw(step, ticks);
    // The step's time must be strictly exceeded: a step of 500 ms moves on at the first pass 501
    // ms or more after it started, and any overshoot is not carried into the next step.
    if (now - stepStartMs_ > step.time) {
        cursor_ = (cursor_ + 1) % steps_.size();
        stepStartMs_ = now;
    }
}

bool KeyboardPreviewEffectPlayer::Paced(const LedEffectStep& step, int ticks)
{
    // Ticks add up to at most 255. Reaching the threshold resets the counter to 0, so ticks beyond
    // it are dropped rather than kept.
    counter_ = std::min(counter_ + ticks, 255);
    if (counter_ < StepThreshold(PaceModeOf(step.light.mode), step.light.speed))
        return false;
    counter_ = 0;
    return true;
}

void KeyboardPreviewEffectPlayer::Draw(const LedEffectStep& step, int ticks)
{
    const LightSetting& light = step.light;
    const uint8_t brightness = ScaledBrightness(light.brightness);
    switch (light.mode) {
    case kBreathing:
        if (Paced(step, ticks))
            Breathe(step);
        break;
    case kStatic:
        FillKeys(ColourOf(light), brightness);
        break;
    case kFlash:
        Flash(step);
        break;
    case kWave:
        if (Paced(step, ticks))
            Wave(step);
        break;
    case kColourCycle:
        if (Paced(step, ticks)) {
            phase_ = StepWrap(true, kWheelSize, phase_, 1);
            FillKeys(ColourWheel[phase_ % kWheelSize], brightness);
        }
        break;
    default:
        break; // other step modes leave the picture as it is for the step's time
    }
}

void KeyboardPreviewEffectPlayer::Breathe(const LedEffectStep& step)
{
    const LightSetting& light = step.light;
    // Breathing walks 128 phases, forward or backward by direction, and jumps 16 wheel colours
    // whenever the phase lands on 0. A curve value of 128 at brightness 200 gives alpha 100.
    phase_ = StepWrap(light.direction != 0, kBreathSteps, phase_ % kBreathSteps, 1);
    if (phase_ == 0)
        colourPosition_ = StepWrap(true, kWheelSize, colourPosition_, kWheelJump);
    const Rgb colour = light.multiColor ? ColourWheel[colourPosition_ % kWheelSize] : ColourOf(light);
    FillKeys(colour, static_cast<uint8_t>(BreathCurve[phase_] * ScaledBrightness(light.brightness) / 256));
}

void KeyboardPreviewEffectPlayer::Flash(const LedEffectStep& step)
{
    const LightSetting& light = step.light;
    const int64_t now = device_.NowMs();
    const int64_t period =
        int64_t{FlashPeriod[std::min<size_t>(light.speed, FlashPeriod.size() - 1)]} * kFlashPeriodUnitMs;
    // Each toggle, on or off, moves the wheel by 16, so successive lit phases in multicolour are
    // 32 positions apart.
    if (now - flashStampMs_ >= period) {
        flashOn_ = !flashOn_;
        flashStampMs_ = now;
        colourPosition_ = StepWrap(true, kWheelSize, colourPosition_, kWheelJump);
    }
    if (!flashOn_) {
        FillKeys({0, 0, 0}, 0);
        return;
    }
    const Rgb colour = light.multiColor ? ColourWheel[colourPosition_ % kWheelSize] : ColourOf(light);
    FillKeys(colour, ScaledBrightness(light.brightness));
}

void KeyboardPreviewEffectPlayer::Wave(const LedEffectStep& step)
{
    const LightSetting& light = step.light;
    const uint8_t brightness = ScaledBrightness(light.brightness);
    phase_ = StepWrap(light.direction != 0, kWheelSize, phase_ % kWheelSize, 1);
    for (int column = 0; column < kColumns; ++column) {
        LightColor paint;
        if (light.multiColor) {
            // Columns sit 8 wheel positions apart, so column 22 is 176 positions ahead of column 0
            // and the colours scroll as phase_ steps.
            const Rgb colour = ColourWheel[(phase_ + kWheelWaveSpacing * column) % kWheelSize];
            paint = {colour.red, colour.green, colour.blue, brightness};
        } else {
            // A single-colour wave instead dims each column by the wave curve, with columns 7
            // curve steps apart.
            const uint8_t level = WaveCurve[(phase_ + 1 + kWaveSpacing * column) % WaveCurve.size()];
            paint = {light.red, light.green, light.blue, static_cast<uint8_t>(brightness * level / 256)};
        }
        for (uint8_t key : KeyGrid[static_cast<size_t>(column)])
            if (key != kNoKey)
                device_.SetPreviewColour(key, paint);
    }
}

void KeyboardPreviewEffectPlayer::FillKeys(Rgb colour, uint8_t alpha)
{
    for (uint8_t key : KeyPath)
        device_.SetPreviewColour(key, {colour.red, colour.green, colour.blue, alpha});
}

} // namespace t47
