#pragma once
// Plays a device's custom light effect (its list of LedEffectStep) on the preview of the mouse,
// the mouse pad or the headset. Each step is paced by the light thread's passes and shown for its
// time in milliseconds; after the last step the effect starts again with the first.

#include "lighting/LightTables.h"
#include "lighting/PreviewTarget.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace t47 {

class CustomEffectPreview
{
  public:
    // Modes of a custom effect step; 3 and 6 and above leave the preview as it is.
    static constexpr uint8_t kStepBreathing = 0;
    static constexpr uint8_t kStepStatic = 1;
    static constexpr uint8_t kStepFlash = 2;
    static constexpr uint8_t kStepWave = 4;
    static constexpr uint8_t kStepColourCycle = 5;

    /// Starts again with the first step, with fresh timing (a new effect was loaded).
    void Restart();
    /// One pass of the light thread. An effect without steps shows every LED dark.
    void Pass(PreviewTarget& device);

    size_t Cursor() const { return cursor_; }
    uint8_t Phase() const { return phase_; }

  private:
    void Draw(PreviewTarget& device, const LedEffectStep& step);
    void DrawBreathing(PreviewTarget& device, const LedEffectStep& step);
    void DrawFlash(PreviewTarget& device, const LedEffectStep& step);
    void DrawWave(PreviewTarget& device, const LedEffectStep& step);
    /// True (and the counter restarts) when the pass counter has reached `threshold`.
    bool Due(uint8_t threshold);
    void AdvanceStepWhenDue(int64_t now, const LedEffectStep& step, size_t stepCount);

    std::vector<LedEffectStep> lastSteps_; // to notice an effect replaced behind our back
    size_t cursor_ = 0;
    std::optional<int64_t> stepStart_;
    uint8_t passCounter_ = 0;
    uint8_t phase_ = 0;
    uint8_t breathColour_ = 0;
    bool flashOn_ = false;
    int64_t flashStamp_ = 0;
    uint8_t flashColour_ = 0;
};

} // namespace t47
