/*
 * Converts between the program's light and option records and the keyboard's 26-byte settings
 * block. BuildKeyboardSettingsBlock writes each field at its fixed offset, turning the mode index
 * into a firmware code through KeyboardModeCode and the speed into its inverted form.
 * ReadKeyboardSettingsBlock undoes the mode and speed mapping, rewriting the block in place before
 * it extracts the reading. Both sides take the same mode-code list, so building and reading must
 * be given the same one.
 */
#include "devices/KeyboardSettingsBlock.h"

#include <algorithm>

namespace t47 {

using namespace kbblock;

// The checks run in order: a host-only mode drops to 0 before the list is consulted. With a
// 10-entry list, mode 30 sends modeCodes[0]. With an empty list, mode 5 is sent as byte 5. List
// values are cut to their low 8 bits by the cast.
uint8_t KeyboardModeCode(int modeIndex, const std::vector<int>& modeCodes)
{
    if (modeIndex < 0 || modeIndex >= kFirstHostOnlyMode)
        modeIndex = 0;
    if (modeCodes.empty())
        return static_cast<uint8_t>(modeIndex);
    if (static_cast<size_t>(modeIndex) >= modeCodes.size())
        modeIndex = 0;
    return static_cast<uint8_t>(modeCodes[static_cast<size_t>(modeIndex)]);
}

KeyboardSettingsBlock BuildKeyboardSettingsBlock(const LightSetting& light,
                                                 const KeyboardSystemSettings& options, uint8_t value,
                                                 const std::vector<int>& modeCodes)
{
    // Value-initialised, so the bytes no field sets below (9 to 17, 23 and 24) go out as zero.
    KeyboardSettingsBlock block{};
    block[kValue] = value;
    block[kMode] = KeyboardModeCode(light.mode, modeCodes);
    block[kBrightness] = light.brightness;
    // A speed beyond the slider's range is taken as the fastest rather than wrapping to 4 − s < 0.
    block[kSpeed] = static_cast<uint8_t>(kMaxSpeed - std::min(light.speed, kMaxSpeed));
    block[kDirection] = light.direction;
    block[kMultiColour] = light.multiColor;
    block[kRed] = light.red;
    block[kGreen] = light.green;
    block[kBlue] = light.blue;
    block[kZoneMode] = light.zoneMode;
    block[kWKeyFlag] = static_cast<uint8_t>(options.wFlag);
    block[kSixKeyFlag] = static_cast<uint8_t>(options.sixKeyFlag);
    block[kWinKeyFlag] = static_cast<uint8_t>(options.winFlag);
    // Only the low 8 bits of the polling rate fit the byte.
    block[kPollingRate] = static_cast<uint8_t>(options.pollingRate);
    block[kCustomGroup] = light.customGroup;
    return block;
}

KeyboardBlockReading ReadKeyboardSettingsBlock(KeyboardSettingsBlock& block, uint8_t activeSlot,
                                               const std::vector<int>& modeCodes)
{
    block[kValue] = activeSlot;
    // The first list position holding the code becomes the index. With codes {0, 3, 7}, a stored 7
    // reads back as mode 2. A code missing from the list stays raw and is reported as the index.
    const auto code = std::find(modeCodes.begin(), modeCodes.end(), static_cast<int>(block[kMode]));
    if (code != modeCodes.end())
        block[kMode] = static_cast<uint8_t>(code - modeCodes.begin());
    block[kClearedOnRead] = 0;
    // The colour stays the keyboard's: read as white, a static red would turn white in the
    // profile at every start.

    KeyboardBlockReading reading;
    reading.modeIndex = block[kMode];
    reading.brightness = block[kBrightness];
    // The same inversion as when building: a stored 3 reads as speed 1, and a byte above 4 is
    // capped first, so a stored 9 reads as speed 0.
    reading.speed = static_cast<uint8_t>(kMaxSpeed - std::min(block[kSpeed], kMaxSpeed));
    reading.direction = block[kDirection];
    reading.multiColour = block[kMultiColour];
    reading.zoneMode = block[kZoneMode];
    reading.customGroup = block[kCustomGroup];
    reading.wKeyFlag = block[kWKeyFlag];
    reading.sixKeyFlag = block[kSixKeyFlag];
    reading.winKeyFlag = block[kWinKeyFlag];
    return reading;
}

} // namespace t47
