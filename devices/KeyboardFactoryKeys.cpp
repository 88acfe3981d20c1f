/*
 * Builds, at compile time, the 170-place factory catalogue that KeyboardFactoryKeys returns. It
 * holds the 126 listed assignments followed by empty places, each a three-byte KeyCode made by one
 * of the small helpers below. Many places share kNoKey, so several catalogue keys can carry the
 * same factory assignment.
 */
#include "devices/KeyboardFactoryKeys.h"

namespace t47 {
namespace {

// Type 0x20 with a low byte is a keyboard usage, with a high byte a modifier bit; 0xA0 and 0xD0
// are the special and on-board macro keys.
constexpr KeyCode Usage(uint8_t usage)
{
    return {0x20, 0x00, usage};
}
constexpr KeyCode Modifier(uint8_t bit)
{
    // The bit goes in the middle byte and the last byte is zero, so Modifier(0x02) and Usage(0x02)
    // are different codes.
    return {0x20, bit, 0x00};
}
constexpr KeyCode Special(uint8_t code)
{
    return {0xA0, code, 0x00};
}
constexpr KeyCode OnBoardMacro(uint8_t number)
{
    // The number goes in the last byte; places 120 to 124 use numbers 1 to 5.
    return {0xD0, 0xA2, number};
}
// All three bytes beyond the type are zero, the same as Usage(0x00). Indexes 18–20 and 104 hold it
// among the listed keys.
constexpr KeyCode kNoKey = Usage(0x00);

// Indexes 0 to 125; every index from 126 on is a catalogue place without a key.
// clang-format off
constexpr std::array<KeyCode, 126> kAssignedKeys = {{
    /*   0 */ Usage(0x29), Usage(0x3A), Usage(0x3B), Usage(0x3C), Usage(0x3D), Usage(0x3E),
    /*   6 */ Usage(0x3F), Usage(0x40), Usage(0x41), Usage(0x42), Usage(0x43), Usage(0x44),
    /*  12 */ Usage(0x45), Usage(0x46), Usage(0x47), Usage(0x48), Special(0x1B), Special(0x24),
    /*  18 */ kNoKey, kNoKey, kNoKey, Usage(0x35), Usage(0x1E), Usage(0x1F),
    /*  24 */ Usage(0x20), Usage(0x21), Usage(0x22), Usage(0x23), Usage(0x24), Usage(0x25),
    /*  30 */ Usage(0x26), Usage(0x27), Usage(0x2D), Usage(0x2E), Usage(0x2A), Usage(0x49),
    /*  36 */ Usage(0x4A), Usage(0x4B), Usage(0x53), Usage(0x54), Usage(0x55), Usage(0x56),
    /*  42 */ Usage(0x2B), Usage(0x14), Usage(0x1A), Usage(0x08), Usage(0x15), Usage(0x17),
    /*  48 */ Usage(0x1C), Usage(0x18), Usage(0x0C), Usage(0x12), Usage(0x13), Usage(0x2F),
    /*  54 */ Usage(0x30), Usage(0x31), Usage(0x4C), Usage(0x4D), Usage(0x4E), Usage(0x5F),
    /*  60 */ Usage(0x60), Usage(0x61), Usage(0x32), Usage(0x39), Usage(0x04), Usage(0x16),
    /*  66 */ Usage(0x07), Usage(0x09), Usage(0x0A), Usage(0x0B), Usage(0x0D), Usage(0x0E),
    /*  72 */ Usage(0x0F), Usage(0x33), Usage(0x34), Usage(0x28), Usage(0x5C), Usage(0x5D),
    /*  78 */ Usage(0x5E), Usage(0x8A), Usage(0x8B), Usage(0x90), Usage(0x91), Usage(0x88),
    /*  84 */ Modifier(0x02), Usage(0x1D), Usage(0x1B), Usage(0x06), Usage(0x19), Usage(0x05),
    /*  90 */ Usage(0x11), Usage(0x10), Usage(0x36), Usage(0x37), Usage(0x38), Modifier(0x20),
    /*  96 */ Usage(0x52), Usage(0x59), Usage(0x5A), Usage(0x5B), Usage(0x87), Usage(0x89),
    /* 102 */ Usage(0x64), Usage(0x85), kNoKey, Modifier(0x01), Modifier(0x08), Modifier(0x04),
    /* 108 */ Usage(0x2C), Modifier(0x40), Special(0x01), Usage(0x65), Modifier(0x10), Usage(0x50),
    /* 114 */ Usage(0x51), Usage(0x4F), Usage(0x62), Usage(0x63), Usage(0x58), Usage(0x57),
    /* 120 */ OnBoardMacro(1), OnBoardMacro(2), OnBoardMacro(3), OnBoardMacro(4), OnBoardMacro(5), Modifier(0x80),
}};
// clang-format on

constexpr std::array<KeyCode, kKeyboardCatalogueSize> MakeCatalogue()
{
    // Every place is set by the loop. For example, index 125 takes kAssignedKeys[125] =
    // Modifier(0x80), and index 126 is past the list and takes kNoKey.
    std::array<KeyCode, kKeyboardCatalogueSize> keys{};
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = i < kAssignedKeys.size() ? kAssignedKeys[i] : kNoKey;
    return keys;
}

constexpr std::array<KeyCode, kKeyboardCatalogueSize> kCatalogue = MakeCatalogue();

// Spot checks that fail the build if the list shifts. They cover both ends of the list, an empty
// place inside it, and the last catalogue place, 169.
static_assert(kCatalogue[17] == Special(0x24) && kCatalogue[84] == Modifier(0x02));
static_assert(kCatalogue[104] == kNoKey && kCatalogue[125] == Modifier(0x80) && kCatalogue[169] == kNoKey);

} // namespace

const std::array<KeyCode, kKeyboardCatalogueSize>& KeyboardFactoryKeys()
{
    // Returns a reference to the single table built above; it lives for the whole run, so callers
    // may keep it.
    return kCatalogue;
}

} // namespace t47
