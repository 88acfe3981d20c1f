#include "service/SyncLighting.h"

#include "devices/DeviceConnector.h"
#include "profiles/DeviceKinds.h"

#include <algorithm>
#include <chrono>

namespace t47 {
namespace {

constexpr uint8_t kBreathBound = 128;
constexpr uint8_t kWheelBound = 192;
constexpr uint8_t kBreathColourStep = 16;
/// The breathing colour moves on while the curve passes its darkest steps.
constexpr uint8_t kBreathColourSteps = 2;
constexpr uint8_t kFlashColourStep = 14;
/// After a long stall the engine moves on by at most a second's worth of ticks.
constexpr int kMaxCatchUpTicks = 64;

/// Devices that apply a synchronised effect, in the order they are given it.
constexpr std::array<int, 4> kApplyOrder = {kKindKeyboard, kKindMouse, kKindMousePad, kKindHeadset};
/// Devices whose hold makes the engine active, in the order they are looked at.
constexpr std::array<int, 4> kActiveOrder = {kKindMouse, kKindKeyboard, kKindMousePad, kKindHeadset};
/// Devices that receive each colour, in the order they are given it.
constexpr std::array<int, 4> kColourOrder = {kKindMouse, kKindMousePad, kKindHeadset, kKindKeyboard};

int64_t SteadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint32_t Packed(Rgb colour, uint8_t brightness)
{
    return PackColour(colour.red, colour.green, colour.blue, brightness);
}

Rgb StoredColour(const SyncLightSettings& s)
{
    return {s.red, s.green, s.blue};
}

bool IsKeyboard(int kind)
{
    return NormalizeDeviceKind(kind) == kKindKeyboard;
}

} // namespace

std::optional<SyncEffect> SyncEffectForMode(int deviceKind, uint8_t mode)
{
    for (const SyncModeCodes& row : kSyncModeCodes)
        if ((IsKeyboard(deviceKind) ? row.keyboard : row.other) == mode)
            return row.effect;
    return std::nullopt;
}

uint8_t SyncModeFor(SyncEffect effect, int deviceKind)
{
    const SyncModeCodes& row = kSyncModeCodes[static_cast<size_t>(effect)];
    return IsKeyboard(deviceKind) ? row.keyboard : row.other;
}

uint8_t SyncThreshold(uint8_t speed)
{
    return speed < FlashPeriod.size() ? FlashPeriod[speed] : 0;
}

std::vector<CBrevantoUSBDevice*> ConnectorDeviceLists::Devices(int kind) const
{
    return connector_.Devices(kind);
}

std::vector<CBrevantoUSBDevice*> DevicesInOrder(const SyncDeviceLists& lists, std::span<const int> kinds)
{
    std::vector<CBrevantoUSBDevice*> all;
    for (const int kind : kinds)
        for (CBrevantoUSBDevice* device : lists.Devices(kind))
            if (device != nullptr)
                all.push_back(device);
    return all;
}

void ShowSyncColour(CBrevantoUSBDevice& device, uint32_t packed)
{
    const LightColor colour = UnpackColour(packed);
    for (int zone = 0; zone < device.LightZoneCount(); ++zone)
        device.SetPreviewColour(zone, colour);
    // A held device's own light thread is paused: the synchronised colour leaves from here.
    device.StreamHostLight();
}

void ReleaseSyncHold(const SyncDeviceLists& lists)
{
    for (CBrevantoUSBDevice* device : DevicesInOrder(lists, kApplyOrder))
        device->Channel().SetPreviewHold(false);
}

// --- engine ------------------------------------------------------------------------------------

SyncLightEngine::SyncLightEngine(const SyncDeviceLists& lists) : lists_(lists), nowMs_(SteadyNowMs) {}

SyncLightSettings SyncLightEngine::Settings() const
{
    std::lock_guard lock(settingsMutex_);
    return settings_;
}

void SyncLightEngine::SetSettings(const SyncLightSettings& settings)
{
    std::lock_guard lock(settingsMutex_);
    settings_ = settings;
}

bool SyncLightEngine::ApplySameMode(CBrevantoUSBDevice& current)
{
    const LightSetting light = current.CurrentLight();
    const std::optional<SyncEffect> effect = SyncEffectForMode(current.DeviceKind(), light.mode);
    if (!effect)
        return false;
    SetSettings({*effect, light.brightness, light.speed, light.direction, light.multiColor, light.red,
                 light.green, light.blue});
    for (CBrevantoUSBDevice* device : DevicesInOrder(lists_, kApplyOrder)) {
        if (!device->Channel().IsConnected())
            continue;
        // Devices in step look in step: the source's brightness, speed, direction and colour go
        // along with the mode; what is the device's alone (zones, custom group, the mode a game
        // will restore) stays.
        LightSetting own = device->CurrentLight();
        own.mode = SyncModeFor(*effect, device->DeviceKind());
        own.brightness = light.brightness;
        own.speed = light.speed;
        own.direction = light.direction;
        own.multiColor = light.multiColor;
        own.red = light.red;
        own.green = light.green;
        own.blue = light.blue;
        device->SetLight(own); // each kind keeps it in its profile document and state as well
        device->SaveProfile();
        device->SendSettings();
        device->RefreshPanel();
        device->Channel().SetPreviewHold(true);
    }
    return true;
}

bool SyncLightEngine::Active() const
{
    const std::vector<CBrevantoUSBDevice*> devices = DevicesInOrder(lists_, kActiveOrder);
    return std::any_of(devices.begin(), devices.end(), [](const CBrevantoUSBDevice* device) {
        return device->Channel().IsConnected() && device->Channel().PreviewHold();
    });
}

void SyncLightEngine::Step(int ticks)
{
    if (!Active()) {
        count_ = 0;
        return;
    }
    const uint8_t threshold = SyncThreshold(Settings().speed);
    for (int tick = 0; tick < std::min(ticks, kMaxCatchUpTicks); ++tick) {
        if (++count_ < threshold)
            continue;
        count_ = 0;
        RunEffectStep();
    }
}

uint32_t SyncLightEngine::RunEffectStep()
{
    const SyncLightSettings s = Settings();
    const uint8_t brightness = ScaledBrightness(s.brightness);
    uint32_t packed = 0; // off: black at brightness 0
    switch (s.effect) {
    case SyncEffect::Breathing:
        packed = BreathingColour(s);
        break;
    case SyncEffect::Static:
        packed = Packed(StoredColour(s), brightness);
        break;
    case SyncEffect::Flash:
        packed = FlashColour(s);
        break;
    case SyncEffect::SpectrumCycle:
        packed = SpectrumColour(s);
        break;
    case SyncEffect::Off:
        break;
    }
    HandToDevices(packed);
    return packed;
}

uint32_t SyncLightEngine::BreathingColour(const SyncLightSettings& s)
{
    breathStep_ = StepWrap(s.direction != 0, kBreathBound, breathStep_, 1);
    Rgb colour = StoredColour(s);
    if (s.colourful) {
        if (breathStep_ < kBreathColourSteps)
            breathColour_ = StepWrap(true, kWheelBound, breathColour_, kBreathColourStep);
        colour = ColourWheel[breathColour_ % kWheelBound];
    }
    const auto brightness =
        static_cast<uint8_t>(ScaledBrightness(s.brightness) * BreathCurve[breathStep_] / 256);
    return Packed(colour, brightness);
}

uint32_t SyncLightEngine::FlashColour(const SyncLightSettings& s)
{
    const int64_t now = nowMs_();
    if (now - flashStamp_ >= int64_t{SyncThreshold(s.speed)} * kFlashPeriodUnitMs) {
        flashOn_ = !flashOn_;
        flashStamp_ = now;
        flashColour_ = StepWrap(true, kWheelBound, flashColour_, kFlashColourStep);
    }
    if (!flashOn_)
        return 0;
    const Rgb colour = s.colourful ? ColourWheel[flashColour_ % kWheelBound] : StoredColour(s);
    return Packed(colour, ScaledBrightness(s.brightness));
}

uint32_t SyncLightEngine::SpectrumColour(const SyncLightSettings& s)
{
    spectrumColour_ = StepWrap(true, kWheelBound, spectrumColour_, 1);
    return Packed(ColourWheel[spectrumColour_], ScaledBrightness(s.brightness));
}

void SyncLightEngine::HandToDevices(uint32_t packed)
{
    // A device released by a game message or by its own sync runs its own preview again: only
    // the devices still held take the synchronised colour.
    for (CBrevantoUSBDevice* device : DevicesInOrder(lists_, kColourOrder))
        if (device->Channel().IsConnected() && device->Channel().PreviewHold())
            ShowSyncColour(*device, packed);
}

} // namespace t47
