#pragma once
// The animation of the mouse picture's LEDs: one stepper per light mode, paced in light-thread
// ticks by the mode's speed, writing the device's preview colours. The mouse's light thread calls
// Step; tests call it directly under a manual clock.

#include "lighting/LightTables.h"
#include "lighting/PreviewTarget.h"
#include "lighting/CustomEffectPreview.h"
#include "lighting/PreviewSteppers.h"

#include <array>
#include <cstdint>

namespace t47 {

class MouseLightPreview
{
  public:
    /// Light mode indexes 9 and above play the custom effect.
    static constexpr uint8_t kFirstCustomMode = 9;
    static constexpr int kWaveZones = 9;
    static constexpr int kLedsPerZone = 3;
    static constexpr uint8_t kNoLed = 0xFF;
    /// Picture LEDs of each zone of the zone wave (kNoLed: none).
    static constexpr std::array<std::array<uint8_t, kLedsPerZone>, kWaveZones> kZoneLeds = {{
        {0x00, 0x12, 0x12},
        {0x01, kNoLed, 0x11},
        {0x02, kNoLed, 0x10},
        {0x03, kNoLed, 0x0F},
        {0x04, kNoLed, 0x0E},
        {0x05, kNoLed, 0x0D},
        {0x06, kNoLed, 0x0C},
        {0x07, 0x09, 0x0B},
        {0x08, 0x09, 0x0A},
    }};

    /// Starts the zone wave with one lit cell, as a new mouse does.
    explicit MouseLightPreview(PreviewTarget& device);

    /// Runs one pass per tick counted by the light thread; does nothing while PreviewIdle.
    void Step(int ticks);
    /// The device loaded its light state: a new mode starts its wave afresh, the zone light list is
    /// drawn once with fresh per-LED state, and the custom effect starts from its first step.
    void OnLightStateLoaded();

    void PreviewMode0();
    void PreviewZoneWave();

    int TickCount() const { return count_; }

  private:
    void Pass();
    /// Runs the stepper of a paced mode (0 to 8).
    void RunModeStepper(uint8_t mode);

    PreviewTarget& device_;
    LedLightSteppers ledSteppers_{LedLightSteppers::Modes::Mouse};
    CustomEffectPreview custom_;
    int count_ = 0;
    int loadedMode_ = -1;
};

} // namespace t47
