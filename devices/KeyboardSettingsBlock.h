#pragma once
// The keyboard's 26-byte settings block: lighting and options of one on-board profile slot, at
// address slot × 25 of the settings memory (neighbouring blocks share a byte). The light mode
// travels as the firmware's effect code; the program works with the effect's position in the
// keyboard's effect list ("default_light.json").

#include "profiles/ProfileRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace t47 {

namespace kbblock {
constexpr size_t kSize = 26;
constexpr uint16_t kSlotStride = 25;
constexpr uint16_t kActiveSlotAddress = 0; ///< one byte: the active on-board slot
constexpr size_t kValue = 0;               ///< written from the caller; read back as the active slot
constexpr size_t kMode = 1;
constexpr size_t kBrightness = 2;
constexpr size_t kSpeed = 3; ///< 4 − speed
constexpr size_t kDirection = 4;
constexpr size_t kMultiColour = 5;
constexpr size_t kRed = 6;
constexpr size_t kGreen = 7;
constexpr size_t kBlue = 8;
constexpr size_t kClearedOnRead = 16;
constexpr size_t kZoneMode = 18;
constexpr size_t kWKeyFlag = 19;
constexpr size_t kSixKeyFlag = 20;
constexpr size_t kWinKeyFlag = 21;
constexpr size_t kPollingRate = 22;
constexpr size_t kCustomGroup = 25;

constexpr uint8_t kMaxSpeed = 4;
/// The audio-reactive modes run on the host only; the keyboard is given mode 0 for them, as for
/// any mode beyond them.
constexpr int kFirstHostOnlyMode = 29;
} // namespace kbblock

using KeyboardSettingsBlock = std::array<uint8_t, kbblock::kSize>;

/// The firmware code of a mode index: modes from 29 on become mode 0 first; an index beyond the
/// code list is sent as mode 0's code, and without a code list the index itself is sent.
uint8_t KeyboardModeCode(int modeIndex, const std::vector<int>& modeCodes);

/// The block that sets `light` and `options` (repeat rate and delay stay on the host).
KeyboardSettingsBlock BuildKeyboardSettingsBlock(const LightSetting& light,
                                                 const KeyboardSystemSettings& options, uint8_t value,
                                                 const std::vector<int>& modeCodes);

/// What a block read back from the keyboard says.
struct KeyboardBlockReading
{
    uint8_t modeIndex = 0;
    uint8_t brightness = 0;
    uint8_t speed = 0;
    uint8_t direction = 0;
    uint8_t multiColour = 0;
    uint8_t zoneMode = 0;
    uint8_t customGroup = 0;
    uint8_t wKeyFlag = 0;
    uint8_t sixKeyFlag = 0;
    uint8_t winKeyFlag = 0;
};

/// Reads a block of slot `activeSlot` and brings the block itself into the program's terms: byte 0
/// becomes the slot, the mode code its index (a code not in the list stays as it is) and byte 16
/// zero; the colour stays the keyboard's.
KeyboardBlockReading ReadKeyboardSettingsBlock(KeyboardSettingsBlock& block, uint8_t activeSlot,
                                               const std::vector<int>& modeCodes);

} // namespace t47
