#pragma once
// Plays a custom light effect (a list of steps from the light library) on the keyboard picture,
// for the light modes that have no animation of their own. Each step shows one animation -
// breathing, static, flash, wave or colour cycle - in its own colour, brightness and speed, for
// its time in milliseconds; then the next step follows, and the first after the last.

#include "lighting/LightTables.h"
#include "lighting/PreviewTarget.h"

#include <cstdint>
#include <vector>

namespace t47 {

class KeyboardPreviewEffectPlayer
{
  public:
    /// Step modes of a custom effect step.
    enum StepMode : uint8_t { kBreathing = 0, kStatic = 1, kFlash = 2, kWave = 4, kColourCycle = 5 };

    explicit KeyboardPreviewEffectPlayer(PreviewTarget& device) : device_(device) {}

    /// Back to the first step; its time starts at the next pass.
    void Restart();
    /// One pass of the light thread, `ticks` preview ticks after the last one.
    void Pass(int ticks);
    size_t Cursor() const { return cursor_; }

  private:
    void Draw(const LedEffectStep& step, int ticks);
    void Breathe(const LedEffectStep& step);
    void Flash(const LedEffectStep& step);
    void Wave(const LedEffectStep& step);
    void FillKeys(Rgb colour, uint8_t alpha);
    bool Paced(const LedEffectStep& step, int ticks);

    PreviewTarget& device_;
    std::vector<LedEffectStep> steps_; // the list last seen; a new list starts again
    size_t cursor_ = 0;
    bool stepStarted_ = false;
    int64_t stepStartMs_ = 0;
    int counter_ = 0;
    uint8_t phase_ = 0;
    uint8_t colourPosition_ = 0;
    bool flashOn_ = false;
    int64_t flashStampMs_ = 0;
};

} // namespace t47
