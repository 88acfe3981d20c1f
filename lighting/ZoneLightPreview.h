#pragma once
// The animation of the LEDs on the pictures of the mouse pad and the headset: one stepper per
// light mode, paced in light-thread ticks by the mode's speed, then the zone light list drawn over
// it on every pass. Both devices share the seven-zone layout of their light strips. The device's
// light thread calls Step; tests call it directly under a manual clock.

#include "lighting/LightTables.h"
#include "lighting/PreviewTarget.h"
#include "lighting/CustomEffectPreview.h"
#include "lighting/PreviewSteppers.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

namespace t47 {

class ZoneLightPreview
{
  public:
    static constexpr int kWaveZones = 7;
    /// The two picture LEDs of each zone of the zone wave; LED 0 belongs to no zone.
    static constexpr std::array<std::pair<uint8_t, uint8_t>, kWaveZones> kZoneLeds = {{
        {1, 14},
        {2, 13},
        {3, 12},
        {4, 11},
        {5, 10},
        {6, 9},
        {7, 8},
    }};
    /// The zone wave travels over the first cells of the device's wave only.
    static constexpr int kZoneWaveCells = 8;

    /// The light mode and speed that choose and pace the stepper.
    struct PacedMode
    {
        uint8_t mode = 0;
        uint8_t speed = 0;
    };
    using ModeSource = std::function<PacedMode()>;

    explicit ZoneLightPreview(PreviewTarget& device) : device_(device) {}

    /// Devices that keep the mode they run in a state record of their own (read back from the
    /// device) pace the preview by it; by default mode and speed come from the current setting.
    void SetModeSource(ModeSource source) { modeSource_ = std::move(source); }

    /// Runs one pass per tick counted by the light thread; does nothing while PreviewIdle.
    void Step(int ticks);
    /// Ticks until a pass can change a colour: the paced stepper's next turn, or 1 while a custom
    /// effect or an animated zone light runs (those change on every pass).
    int TicksUntilChange() const;
    /// The device loaded its light state: a new mode starts its wave afresh, the zone light list is
    /// drawn once with fresh per-LED state, and the custom effect starts from its first step.
    void OnLightStateLoaded();

    void PreviewMode0();
    /// Mode 7: the wave over the seven zones.
    void PreviewZoneWave();
    /// Mode 6: the wave over every LED.
    void PreviewLedWave();
    /// Lights every LED whose wave cell is set (all preview entries, not only the first nine).
    void PrepareZoneWave();

    int TickCount() const { return count_; }

  private:
    void Pass();
    void RunModeStepper(uint8_t mode);
    /// Advances the wave on every second call of the wave steppers.
    void AdvanceWave(int cells, bool up);
    /// Colour of one zone at the wheel `position` of this call (called before the zone's level
    /// decays this step).
    Rgb ZoneColour(const LightSetting& light, uint8_t position, int zone, int firstLed) const;
    void StartWaveWhenEmpty(int cells);
    PacedMode CurrentMode() const;

    PreviewTarget& device_;
    LedLightSteppers ledSteppers_{LedLightSteppers::Modes::Pad};
    CustomEffectPreview custom_;
    ModeSource modeSource_;
    int count_ = 0;
    uint8_t waveCalls_ = 0;
    int loadedMode_ = -1;
};

} // namespace t47
