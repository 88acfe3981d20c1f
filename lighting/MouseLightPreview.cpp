/*
 * Animates the mouse picture by counting passes against the speed's threshold and then dispatching
 * to the mode's stepper; custom modes run every pass through the custom effect. The light thread's
 * tick count drives Step. OnLightStateLoaded restarts the wave only when the mode changed, so
 * reloading the same mode keeps the animation running.
 */
#include "lighting/MouseLightPreview.h"

#include <algorithm>

namespace t47 {
namespace {

constexpr uint8_t kWheelBound = 192;
// The wheel offset between neighbouring zones of the zone wave.
constexpr uint8_t kZoneColourStep = 12;
/// After a long stall (suspend, a debugger) the preview moves on by at most a second's worth.
constexpr int kMaxCatchUpTicks = 64;

// Light mode indexes of the paced modes.
constexpr uint8_t kModeWave = 0;
constexpr uint8_t kModeZoneWave = 5;
constexpr uint8_t kModeFourColourBreathing = 6;
constexpr uint8_t kModeFourColourFlash = 7;

} // namespace

MouseLightPreview::MouseLightPreview(PreviewTarget& device)
    : device_(device), loadedMode_(device.CurrentLight().mode)
{
    // This is the same starting state that OnLightStateLoaded restores on a mode change.
    device_.ResetZoneLevels();
    device_.SetWaveCell(0, 1);
}

void MouseLightPreview::Step(int ticks)
{
    // Catch-up is capped at 64 passes, and idle is checked before each pass, so a preview paused
    // midway stops at once.
    for (int tick = 0; tick < std::min(ticks, kMaxCatchUpTicks); ++tick) {
        if (PreviewIdle(device_))
            return;
        Pass();
    }
}

void MouseLightPreview::Pass()
{
    const LightSetting light = device_.CurrentLight();
    // For example, speed 0's threshold of 28 steps on every 28th pass, while an out-of-range
    // speed's threshold of 0 steps on every pass.
    ++count_;
    if (light.mode >= kFirstCustomMode) {
        custom_.Pass(device_);
        return;
    }
    if (count_ < PreviewThreshold(light.speed))
        return;
    count_ = 0;
    RunModeStepper(light.mode);
}

void MouseLightPreview::RunModeStepper(uint8_t mode)
{
    // Modes 1 to 4 and 8 go to the shared steppers, so only 0, 5, 6 and 7 reach the switch.
    if (RunSharedStepper(device_, mode))
        return;
    switch (mode) {
    case kModeWave:
        PreviewMode0();
        break;
    case kModeZoneWave:
        PreviewZoneWave();
        break;
    case kModeFourColourBreathing:
        device_.PreviewMode6();
        break;
    case kModeFourColourFlash:
        device_.PreviewMode7();
        break;
    default:
        break;
    }
}

void MouseLightPreview::OnLightStateLoaded()
{
    const uint8_t mode = device_.CurrentLight().mode;
    if (mode != loadedMode_) {
        device_.ResetZoneLevels();
        device_.SetWaveCell(0, 1);
        loadedMode_ = mode;
    }
    ledSteppers_.Reset();
    ledSteppers_.Step(device_);
    custom_.Restart();
}

void MouseLightPreview::PreviewMode0()
{
    PreviewWaveMode0(device_);
}

void MouseLightPreview::PreviewZoneWave()
{
    const LightSetting light = device_.CurrentLight();
    const bool forward = light.direction != 0;
    // Advances one wheel step, wrapping 191 to 0 going forward or 0 to 191 going backward.
    uint8_t position = StepWrap(forward, kWheelBound, device_.Phase(), 1);
    device_.PrepareZoneWave();
    device_.RotateWave(forward);
    const uint8_t brightness = ScaledBrightness(light.brightness);
    for (int zone = 0; zone < kWaveZones; ++zone) {
        device_.StepZoneLevel(zone, light.mode);
        Rgb colour{light.red, light.green, light.blue};
        if (light.multiColor) {
            position = static_cast<uint8_t>(position + kZoneColourStep);
            colour = ColourWheel[position % kWheelBound];
        }
        // The zone level scales the brightness, e.g. brightness 255 at level 128 gives alpha 127.
        const auto alpha = static_cast<uint8_t>(brightness * device_.ZoneLevel(zone) / 256);
        // LED 0x09 sits in both zones 7 and 8, so zone 8's colour is the one left on it.
        for (const uint8_t led : kZoneLeds[static_cast<size_t>(zone)])
            if (led != kNoLed)
                device_.SetPreviewColour(led, {colour.red, colour.green, colour.blue, alpha});
    }
    device_.SetPhase(position);
}

} // namespace t47
