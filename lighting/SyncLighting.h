#pragma once
// Synchronised lighting: one effect animated in step on every connected device. The main window
// applies the current device's effect to all devices ("deng_same_mode"), which makes every device
// hold its own preview; the engine then computes one colour per step and hands it to every device
// as its preview colour.

#include "devices/CBrevantoUSBDevice.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace t47 {

class DeviceConnector;

enum class SyncEffect : uint8_t { Breathing = 0, Static = 1, Flash = 2, SpectrumCycle = 3, Off = 4 };

/// What "deng_same_mode" took from the current device; read by the engine at every step.
struct SyncLightSettings
{
    SyncEffect effect = SyncEffect::Breathing;
    uint8_t brightness = 0; ///< 0–4
    uint8_t speed = 0;      ///< 0–4
    uint8_t direction = 0;  ///< 0 or 1
    uint8_t colourful = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const SyncLightSettings&) const = default;
};

/// The light-mode codes each device kind uses for one effect.
struct SyncModeCodes
{
    SyncEffect effect;
    uint8_t keyboard;
    uint8_t other; ///< mouse, mouse pad and headset
};
inline constexpr std::array<SyncModeCodes, 5> kSyncModeCodes = {{
    {SyncEffect::Breathing, 6, 2},
    {SyncEffect::Static, 5, 3},
    {SyncEffect::Flash, 23, 4},
    {SyncEffect::SpectrumCycle, 42, 1},
    {SyncEffect::Off, 28, 8},
}};

/// The effect a device's light mode stands for, read by its kind; none for other modes.
std::optional<SyncEffect> SyncEffectForMode(int deviceKind, uint8_t mode);
/// The light mode of `effect` for a device kind.
uint8_t SyncModeFor(SyncEffect effect, int deviceKind);
/// Ticks between two effect steps at a speed level: 28, 23, 18, 13, 7 for 0 to 4, 0 above.
uint8_t SyncThreshold(uint8_t speed);

/// The devices synchronised lighting drives, by kind (1 keyboard, 2 mouse, 3 pad, 7 headset).
class SyncDeviceLists
{
  public:
    virtual ~SyncDeviceLists() = default;
    virtual std::vector<CBrevantoUSBDevice*> Devices(int kind) const = 0;
};

/// The device lists of discovery.
class ConnectorDeviceLists final : public SyncDeviceLists
{
  public:
    explicit ConnectorDeviceLists(const DeviceConnector& connector) : connector_(connector) {}
    std::vector<CBrevantoUSBDevice*> Devices(int kind) const override;

  private:
    const DeviceConnector& connector_;
};

/// Every device of the lists in the given order of kinds.
std::vector<CBrevantoUSBDevice*> DevicesInOrder(const SyncDeviceLists& lists, std::span<const int> kinds);

/// Shows one synchronised colour (red in bits 0–7, green 8–15, blue 16–23, brightness 24–31) on
/// every preview entry of a device, and streams it to devices whose lighting the system drives.
void ShowSyncColour(CBrevantoUSBDevice& device, uint32_t packed);

/// Clears the preview hold of every device (synchronised lighting switched off).
void ReleaseSyncHold(const SyncDeviceLists& lists);

/// The engine's state and its steps. The UI thread applies settings; the engine's thread steps.
class SyncLightEngine
{
  public:
    explicit SyncLightEngine(const SyncDeviceLists& lists);

    /// "deng_same_mode": takes the effect of `current`'s light setting and gives it to every
    /// connected device with the source's brightness, speed, direction, multi-colour flag and
    /// colour (profile, device, panel), then holds their previews. Returns false
    /// and changes nothing when the current mode is none of the synchronised effects.
    bool ApplySameMode(CBrevantoUSBDevice& current);

    SyncLightSettings Settings() const;
    void SetSettings(const SyncLightSettings& settings);

    /// True while some connected device's preview is held by synchronised lighting.
    bool Active() const;
    /// Counts `ticks` light ticks and runs the effect's step whenever its threshold is reached.
    /// Does nothing, and starts counting again, while inactive.
    void Step(int ticks);
    /// One step of the current effect; returns the packed colour handed to every device.
    uint32_t RunEffectStep();

    /// The clock of the flash effect (milliseconds); tests use a manual one.
    void SetClock(std::function<int64_t()> nowMs) { nowMs_ = std::move(nowMs); }

    uint8_t BreathStep() const { return breathStep_; }
    bool FlashOn() const { return flashOn_; }
    int TickCount() const { return count_; }

  private:
    uint32_t BreathingColour(const SyncLightSettings& s);
    uint32_t FlashColour(const SyncLightSettings& s);
    uint32_t SpectrumColour(const SyncLightSettings& s);
    void HandToDevices(uint32_t packed);

    const SyncDeviceLists& lists_;
    mutable std::mutex settingsMutex_;
    SyncLightSettings settings_;
    std::function<int64_t()> nowMs_;

    // Animation state, touched by the engine's thread only.
    int count_ = 0;
    uint8_t breathStep_ = 0;
    uint8_t breathColour_ = 0;
    bool flashOn_ = false;
    uint8_t flashColour_ = 0;
    int64_t flashStamp_ = 0;
    uint8_t spectrumColour_ = 0;
};

} // namespace t47
