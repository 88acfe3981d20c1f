#pragma once
// Pieces shared by the previews of the mouse, the mouse pad and the headset: the pacing rows of
// their light threads, the idle rule, the colour wave of mode 0 and the per-LED steppers that draw
// the zone light list.

#include "lighting/LightTables.h"
#include "lighting/PreviewTarget.h"

#include <cstdint>
#include <vector>

namespace t47 {

/// Ticks between two steps of a mode stepper at `speed`: 28, 23, 18, 13, 7 for speeds 0 to 4,
/// 0 (every tick) above.
uint8_t PreviewThreshold(int speed);
/// Ticks between two colour-wheel steps of a custom colour-cycle step: 20, 12, 8, 5, 2 for speeds
/// 0 to 4, 0 above.
uint8_t ColourCycleThreshold(int speed);
/// Milliseconds between two flash toggles at `speed`; 0 (toggle at once) above speed 4.
int64_t FlashPeriodMs(int speed);

/// A device preview does no work while its channel is closed or synchronised lighting holds it.
bool PreviewIdle(const PreviewTarget& device);

/// Sets every preview LED to one colour.
void FillPreviewLeds(PreviewTarget& device, LightColor colour);

/// Mode 0 of the mouse, pad and headset: a colour wave running along the LEDs, seven steps apart.
/// Moves the device's phase.
void PreviewWaveMode0(PreviewTarget& device);

/// Runs the device's base stepper for the modes every kind numbers alike (1 colour cycle,
/// 2 breathing, 3 static, 4 flash, 8 off). False for any other mode.
bool RunSharedStepper(PreviewTarget& device, uint8_t mode);

/// The steppers that draw the zone light list (one LightSetting per LED) over the preview.
/// The mouse knows breathing (0), blinking (2) and the colour cycle (3); the pad and the headset
/// also show static entries (1) and dark ones (4).
class LedLightSteppers
{
  public:
    enum class Modes { Mouse, Pad };

    explicit LedLightSteppers(Modes modes) : modes_(modes) {}

    /// Forgets every LED's phase, colour, counter and flash state.
    void Reset();
    /// One step of every entry of the zone light list (read under the device's zone lock).
    void Step(PreviewTarget& device);
    /// True when a step may give an LED another colour than the last (a breathing, blinking or
    /// cycling entry); static and dark entries only set the same colour again.
    static bool Animates(const PreviewTarget& device);

  private:
    struct LedState
    {
        int phase = 0;
        int colourIndex = 0;
        int counter = 0;
        bool flashOn = false;
        int64_t flashStamp = 0;
    };

    void Breathe(PreviewTarget& device, int led, const LightSetting& entry, LedState& state);
    void Blink(PreviewTarget& device, int led, const LightSetting& entry, LedState& state);
    void Cycle(PreviewTarget& device, int led, const LightSetting& entry, LedState& state);

    Modes modes_;
    std::vector<LedState> leds_;
};

} // namespace t47
