#include "lighting/ZoneLightPreview.h"

#include <algorithm>

namespace t47 {
namespace {

constexpr uint8_t kWheelBound = 192;
constexpr uint8_t kZoneColourStep = 12;
constexpr uint8_t kFullLevel = 255;
/// After a long stall (suspend, a debugger) the preview moves on by at most a second's worth.
constexpr int kMaxCatchUpTicks = 64;

// Light mode indexes of the paced modes; 5 and 9 and above play the custom effect.
constexpr uint8_t kModeWave = 0;
constexpr uint8_t kModeLedWave = 6;
constexpr uint8_t kModeZoneWave = 7;

bool IsCustomMode(uint8_t mode)
{
    return mode == 5 || mode >= 9;
}

} // namespace

void ZoneLightPreview::Step(int ticks)
{
    for (int tick = 0; tick < std::min(ticks, kMaxCatchUpTicks); ++tick) {
        if (PreviewIdle(device_))
            return;
        Pass();
    }
}

int ZoneLightPreview::TicksUntilChange() const
{
    const PacedMode paced = CurrentMode();
    if (IsCustomMode(paced.mode) || LedLightSteppers::Animates(device_))
        return 1;
    // A pass runs the stepper once its count reaches the threshold; the passes before only count.
    return std::max(1, static_cast<int>(PreviewThreshold(paced.speed)) - count_);
}

ZoneLightPreview::PacedMode ZoneLightPreview::CurrentMode() const
{
    if (modeSource_)
        return modeSource_();
    const LightSetting light = device_.CurrentLight();
    return {light.mode, light.speed};
}

void ZoneLightPreview::Pass()
{
    const PacedMode paced = CurrentMode();
    ++count_;
    if (IsCustomMode(paced.mode)) {
        custom_.Pass(device_);
    } else if (count_ >= PreviewThreshold(paced.speed)) {
        count_ = 0;
        RunModeStepper(paced.mode);
    }
    ledSteppers_.Step(device_);
}

void ZoneLightPreview::RunModeStepper(uint8_t mode)
{
    if (RunSharedStepper(device_, mode))
        return;
    switch (mode) {
    case kModeWave:
        PreviewMode0();
        break;
    case kModeLedWave:
        PreviewLedWave();
        break;
    case kModeZoneWave:
        PreviewZoneWave();
        break;
    default:
        break;
    }
}

void ZoneLightPreview::OnLightStateLoaded()
{
    // A wave left behind by another mode would sit outside the cells the new one rotates.
    const uint8_t mode = CurrentMode().mode;
    if (mode != loadedMode_) {
        device_.ResetZoneLevels();
        device_.SetWaveCell(0, 1);
        loadedMode_ = mode;
    }
    ledSteppers_.Reset();
    ledSteppers_.Step(device_);
    custom_.Restart();
}

void ZoneLightPreview::PreviewMode0()
{
    PreviewWaveMode0(device_);
}

void ZoneLightPreview::PrepareZoneWave()
{
    const int entries = std::min(device_.LightZoneCount(), PreviewTarget::kZoneLevelCount);
    for (int i = 0; i < entries; ++i)
        if (device_.WaveCell(i) != 0)
            device_.SetZoneLevel(i, kFullLevel);
}

void ZoneLightPreview::StartWaveWhenEmpty(int cells)
{
    for (int cell = 0; cell < cells; ++cell)
        if (device_.WaveCell(cell) != 0)
            return;
    device_.SetWaveCell(0, 1);
}

void ZoneLightPreview::AdvanceWave(int cells, bool up)
{
    StartWaveWhenEmpty(cells);
    if (++waveCalls_ % 2 == 0)
        return;
    PrepareZoneWave();
    if (cells >= PreviewTarget::kWaveCells) {
        device_.RotateWave(up);
        return;
    }
    // The same rotation as RotateWave, over the first `cells` cells only.
    if (up) {
        const uint8_t last = device_.WaveCell(cells - 1);
        for (int i = cells - 1; i > 0; --i)
            device_.SetWaveCell(i, device_.WaveCell(i - 1));
        device_.SetWaveCell(0, last);
    } else {
        const uint8_t first = device_.WaveCell(0);
        for (int i = 0; i < cells - 1; ++i)
            device_.SetWaveCell(i, device_.WaveCell(i + 1));
        device_.SetWaveCell(cells - 1, first);
    }
}

Rgb ZoneLightPreview::ZoneColour(const LightSetting& light, uint8_t position, int zone, int firstLed) const
{
    if (!light.multiColor)
        return {light.red, light.green, light.blue};
    // A zone takes the wheel's colour when the wave lights it and keeps it while it fades, so
    // each pass of the wave shows the next colours of the wheel. (Waiting for the wave's leading
    // end to go dark instead never lets a zone change: the wave relights it before it fades out.)
    const LightColor kept = device_.GetPreviewColour(firstLed);
    const bool relit = device_.ZoneLevel(zone) == kFullLevel;
    const bool neverLit = kept.red == 0 && kept.green == 0 && kept.blue == 0;
    if (!relit && !neverLit)
        return {kept.red, kept.green, kept.blue};
    // The wheel position moves by one each call; zones sit 12 positions apart along it.
    return ColourWheel[(position + kZoneColourStep * (zone + 1)) % kWheelBound];
}

void ZoneLightPreview::PreviewZoneWave()
{
    const LightSetting light = device_.CurrentLight();
    const uint8_t position = StepWrap(light.direction != 0, kWheelBound, device_.Phase(), 1);
    AdvanceWave(kZoneWaveCells, light.direction == 0);
    const uint8_t brightness = ScaledBrightness(light.brightness);
    const uint8_t mode = CurrentMode().mode;
    for (int zone = 0; zone < kWaveZones; ++zone) {
        const auto [first, second] = kZoneLeds[static_cast<size_t>(zone)];
        const Rgb colour = ZoneColour(light, position, zone, first);
        device_.StepZoneLevel(zone, mode);
        const auto alpha = static_cast<uint8_t>(brightness * device_.ZoneLevel(zone) / 256);
        device_.SetPreviewColour(first, {colour.red, colour.green, colour.blue, alpha});
        device_.SetPreviewColour(second, {colour.red, colour.green, colour.blue, alpha});
    }
    device_.SetPhase(position);
}

void ZoneLightPreview::PreviewLedWave()
{
    const LightSetting light = device_.CurrentLight();
    const uint8_t position = StepWrap(light.direction != 0, kWheelBound, device_.Phase(), 1);
    AdvanceWave(PreviewTarget::kWaveCells, light.direction != 0);
    const uint8_t brightness = ScaledBrightness(light.brightness);
    const int leds = std::min(device_.LightZoneCount(), PreviewTarget::kZoneLevelCount);
    const uint8_t mode = CurrentMode().mode;
    for (int led = 0; led < leds; ++led) {
        const Rgb colour = ZoneColour(light, position, led, led);
        device_.StepZoneLevel(led, mode);
        const auto alpha = static_cast<uint8_t>(brightness * device_.ZoneLevel(led) / 256);
        device_.SetPreviewColour(led, {colour.red, colour.green, colour.blue, alpha});
    }
    device_.SetPhase(position);
}

} // namespace t47
