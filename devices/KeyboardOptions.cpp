/*
 * Converts keyboard settings between the record and its packed forms. The six system values pack
 * into three 32-bit words, the first of each pair in the low half. The nine audio-light bytes pack
 * into three ints, four bytes to a word, low byte first. The option state gives the panel its
 * bounded selections. SetKeyboardOption writes one value into the record, and OptionIsSent is
 * false only for the two repeat options.
 */
#include "devices/KeyboardOptions.h"

namespace t47 {
namespace {

constexpr uint32_t Pair(uint16_t low, uint16_t high)
{
    // For example, Pair(3, 2) = 0x00020003, and Low and High give back 3 and 2.
    return static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16);
}
constexpr uint16_t Low(uint32_t word)
{
    return static_cast<uint16_t>(word & 0xFFFF);
}
constexpr uint16_t High(uint32_t word)
{
    return static_cast<uint16_t>(word >> 16);
}

constexpr size_t kAudioBytes = 9;

std::array<uint8_t, kAudioBytes> AudioBytes(const AudioLightSetting& s)
{
    return {s.audioMode, s.bkRed,  s.bkGreen,    s.bkBlue,   s.fgRed,
            s.fgGreen,   s.fgBlue, s.sevenColor, s.colorType};
}

int OptionOrZero(int value)
{
    return value >= 0 && value < KeyboardOptionState::kOptionCount ? value : 0;
}

} // namespace

KeyboardSettingsWords PackKeyboardSettings(const KeyboardSystemSettings& s)
{
    return {Pair(s.repeatRate, s.repeatDelay), Pair(s.sixKeyFlag, s.pollingRate), Pair(s.wFlag, s.winFlag)};
}

KeyboardSystemSettings UnpackKeyboardSettings(const KeyboardSettingsWords& w)
{
    return {Low(w[0]), High(w[0]), Low(w[1]), High(w[1]), Low(w[2]), High(w[2])};
}

AudioLightValues PackAudioLight(const AudioLightSetting& setting)
{
    AudioLightValues values{};
    const auto bytes = AudioBytes(setting);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Byte i goes to word i ÷ 4 at bit 8 × (i mod 4). For example, byte 5 fills bits 8–15 of
        // values[1], and byte 8 (colorType) is the low byte of values[2]. The work is done in
        // uint32_t so that a byte shifted to the top does not touch an int's sign bit.
        auto word = static_cast<uint32_t>(values[i / 4]);
        word |= static_cast<uint32_t>(bytes[i]) << (8 * (i % 4));
        values[i / 4] = static_cast<int>(word);
    }
    return values;
}

AudioLightSetting UnpackAudioLight(const AudioLightValues& values)
{
    std::array<uint8_t, kAudioBytes> b{};
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(static_cast<uint32_t>(values[i / 4]) >> (8 * (i % 4)));
    // Flags are 0 or 1 in the record, whatever the panel put in their bytes.
    return {b[0],
            b[1],
            b[2],
            b[3],
            b[4],
            b[5],
            b[6],
            static_cast<uint8_t>(b[7] != 0),
            static_cast<uint8_t>(b[8] != 0)};
}

bool OptionIsSent(KeyboardOption option)
{
    return option != KeyboardOption::RepeatRate && option != KeyboardOption::RepeatDelay;
}

void SetKeyboardOption(KeyboardSystemSettings& settings, KeyboardOption option, int value)
{
    // Truncated to 16 bits: 70000 is stored as 4464, and −1 as 65535.
    const auto stored = static_cast<uint16_t>(value);
    switch (option) {
    case KeyboardOption::PollingRate:
        settings.pollingRate = stored;
        break;
    case KeyboardOption::WinKeyLock:
        settings.winFlag = stored;
        break;
    case KeyboardOption::WKeyLock:
        settings.wFlag = stored;
        break;
    case KeyboardOption::SixKeyMode:
        settings.sixKeyFlag = stored;
        break;
    case KeyboardOption::RepeatRate:
        settings.repeatRate = stored;
        break;
    case KeyboardOption::RepeatDelay:
        settings.repeatDelay = stored;
        break;
    }
}

KeyboardOptionState KeyboardOptionsOf(const KeyboardSystemSettings& settings)
{
    KeyboardOptionState state;
    // A stored value outside 0 to kOptionCount − 1 shows as option 0.
    state.pollingRateOption = OptionOrZero(settings.pollingRate);
    state.winKeyLock = settings.winFlag != 0;
    state.wKeyLock = settings.wFlag != 0;
    state.sixKeyMode = settings.sixKeyFlag != 0;
    // Copied as stored, with no bounds check, unlike the two option indexes.
    state.repeatRate = settings.repeatRate;
    state.repeatDelayOption = OptionOrZero(settings.repeatDelay);
    // An out-of-range delay first falls back to option 0, which gives one step; option 2 gives
    // three steps.
    state.repeatDelayMs = KeyboardOptionState::kRepeatDelayStepMs * (state.repeatDelayOption + 1);
    return state;
}

} // namespace t47
