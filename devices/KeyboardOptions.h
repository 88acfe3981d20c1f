#pragma once
// The keyboard's option controls (polling rate, key locks, six-key mode, key repeat) and the
// packed forms in which the keyboard settings and the audio light setting travel between the
// device and its page.

#include "devices/CBrevantoUSBDevice.h"
#include "profiles/ProfileRecords.h"

#include <array>
#include <cstdint>

namespace t47 {

/// The six keyboard settings as three 32-bit words, two 16-bit values each in field order (the
/// first value in the low half).
using KeyboardSettingsWords = std::array<uint32_t, 3>;
KeyboardSettingsWords PackKeyboardSettings(const KeyboardSystemSettings& settings);
KeyboardSystemSettings UnpackKeyboardSettings(const KeyboardSettingsWords& words);

/// The audio light setting as the three values the lighting panel exchanges: its nine bytes in
/// field order, four to a value, the first byte lowest.
AudioLightValues PackAudioLight(const AudioLightSetting& setting);
AudioLightSetting UnpackAudioLight(const AudioLightValues& values);

/// The option controls a user can change on the keyboard's settings page.
enum class KeyboardOption {
    PollingRate, ///< "polling_rate_option_"N
    WinKeyLock,  ///< "winlockflag_option"
    WKeyLock,    ///< "wflag_option"
    SixKeyMode,  ///< "6flag_option"
    RepeatRate,  ///< "repeat_rate_slider"
    RepeatDelay, ///< "repeat_delay_check_"N
};

/// True for the options the keyboard itself holds (they are sent); key repeat stays on the host.
bool OptionIsSent(KeyboardOption option);

/// Stores `value` as the option's setting.
void SetKeyboardOption(KeyboardSystemSettings& settings, KeyboardOption option, int value);

/// What the option controls show for a set of keyboard settings.
struct KeyboardOptionState
{
    static constexpr int kOptionCount = 4; ///< polling-rate and repeat-delay options 0–3
    static constexpr int kRepeatDelayStepMs = 250;

    int pollingRateOption = 0; ///< other values show option 0
    bool winKeyLock = false;
    bool wKeyLock = false;
    bool sixKeyMode = false;
    int repeatRate = 0;
    int repeatDelayOption = 0; ///< other values show option 0
    int repeatDelayMs = 250;   ///< 250 × (option + 1), for "repeat_delay_time_label1"
    bool operator==(const KeyboardOptionState&) const = default;
};

KeyboardOptionState KeyboardOptionsOf(const KeyboardSystemSettings& settings);

} // namespace t47
