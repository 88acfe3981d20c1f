#pragma once
// The per-key lights of the zone light list drawn over whatever the light mode painted: a key
// whose entry exists in the profile's light list breathes, shows a colour, blinks, cycles
// through the colour wheel or stays dark by its entry's mode. Runs after every pass of the light
// thread, so these keys keep their own animation whatever the mode does.

#include "lighting/LightTables.h"
#include "lighting/PreviewTarget.h"

#include <array>
#include <cstdint>

namespace t47 {

class KeyboardPreviewZoneLights
{
  public:
    /// Modes of a zone light entry.
    enum EntryMode : uint8_t { kBreathing = 0, kStatic = 1, kBlink = 2, kCycle = 3, kDark = 4 };

    explicit KeyboardPreviewZoneLights(PreviewTarget& device) : device_(device) {}

    /// Every key's animation starts from the beginning.
    void Reset();
    /// Draws every present entry of the zone light list once.
    void Apply();

  private:
    struct KeyState
    {
        uint8_t phase = 0;
        uint8_t colourIndex = 0;
        uint8_t counter = 0;
        bool on = false;
        int64_t stampMs = 0;
    };

    LightColor Draw(const LightSetting& entry, KeyState& state, int64_t nowMs);

    PreviewTarget& device_;
    std::array<KeyState, PreviewTarget::kZoneLevelCount> states_{};
};

} // namespace t47
