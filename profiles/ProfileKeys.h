/*
 * Spells out the JSON member names of profile documents and pairs record fields with their keys in
 * constexpr tables. Each FieldKey holds a member name, a pointer to a member of the record, and a
 * marker for values stored as booleans. The same LightSetting fields appear in three tables
 * because "LightInfo", "LightList" elements and effect steps name them differently, and differ in
 * which fields are flags. Misspelled keys such as "Cyle", "ScorllPage" and "profilelinkmame" must
 * stay exactly as they are, since they are the names the files carry.
 */
#pragma once
// The JSON member names of profile documents, spelled exactly as the files carry them (misspellings are
// part of the format), and the tables that pair record fields with their keys.

#include "profiles/ProfileRecords.h"

#include <array>
#include <cstdint>

namespace t47::keys {

// Top-level members of a profile document. The profile name and UUID are written both into list
// entries and into each profile file.
inline constexpr const char* kDevice = "Device";
inline constexpr const char* kProfileName = "profilename";
inline constexpr const char* kProfileUUID = "profileUUID";

inline constexpr const char* kLightInfo = "LightInfo";
inline constexpr const char* kAudioLightInfo = "AudioLightInfo";
inline constexpr const char* kLightList = "LightList";
inline constexpr const char* kKeyList = "KeyList";
inline constexpr const char* kAssignment = "Assignment";
inline constexpr const char* kDefaultAssignment = "DefaultAssignment";
// "SystemStages" has a keyboard form and a mouse form, with different keys (kKeyboardSystemKeys
// and kMouseSystemKeys).
inline constexpr const char* kSystemStages = "SystemStages";
inline constexpr const char* kCustomLightMode = "CustomLightMode";
inline constexpr const char* kCustomLightModeGroupIndex = "CustomLightModeGroupIndex";
inline constexpr const char* kLightColorInfo = "LightColorInfo";
inline constexpr const char* kDPIStages = "DPIStages";
inline constexpr const char* kStageActive = "StageActive";
inline constexpr const char* kStageDPIs = "StageDPIs";
// "ReportStages" carries the mouse report rate that kMouseSystemKeys leaves out.
inline constexpr const char* kReportStages = "ReportStages";
inline constexpr const char* kCorrectInfo = "CorrectInfo";
inline constexpr const char* kSystemSetStages = "SystemSetStages";
inline constexpr const char* kEQHzValueInfo = "EQHzValueInfo";
inline constexpr const char* kCustomEQNameInfo = "CustomEQNameInfo";
inline constexpr const char* kCustomEQHzValueInfo = "CustomEQHzValueInfo";
// The key is lowercase "value", unlike the capitalised names around it. The spelling has to match
// the files exactly.
inline constexpr const char* kValue = "value";
inline constexpr const char* kName = "Name";
inline constexpr const char* kLEDEffectList = "LEDEffectList";
inline constexpr const char* kTime = "Time";
// "Cyle" is the key as stored. Correcting its spelling would stop existing files from matching.
inline constexpr const char* kCycle = "Cyle";
inline constexpr const char* kGuid = "Guid";

/// A byte of a record and the key that stores it; flags are read back as booleans.
template <typename Record, typename Field> struct FieldKey
{
    // The member name exactly as it appears in the document.
    const char* key;
    // A pointer to the record member this key fills. Field fixes the member's type, so a table of
    // std::uint16_t fields cannot hold a byte member.
    Field Record::*field;
    // Only entries that list a third value of true are flags. All others default to plain
    // integers.
    bool isFlag = false;
};

using LightKey = FieldKey<LightSetting, std::uint8_t>;

/// The eleven keys of a "LightInfo" section.
inline constexpr std::array<LightKey, 11> kLightInfoKeys = {{
    {"SelectItem", &LightSetting::mode},
    {"Light", &LightSetting::brightness},
    {"Speed", &LightSetting::speed},
    {"Fx", &LightSetting::direction},
    {"MultiColor", &LightSetting::multiColor, true},
    {"Red", &LightSetting::red},
    {"Green", &LightSetting::green},
    {"Blue", &LightSetting::blue},
    {"ZZCCLedMode", &LightSetting::zoneMode},
    {"CustomGroup", &LightSetting::customGroup},
    {"OldLedmode", &LightSetting::previousMode},
}};

/// The keys of a "LightList" element; multi-colour and direction are flags there.
inline constexpr std::array<LightKey, 8> kLightListKeys = {{
    {"LEDREGMode", &LightSetting::mode},
    {"LEDBrightness", &LightSetting::brightness},
    {"LEDSpeed", &LightSetting::speed},
    {"LEDMultiColor", &LightSetting::multiColor, true},
    {"LEDDirection", &LightSetting::direction, true},
    {"red", &LightSetting::red},
    {"green", &LightSetting::green},
    {"blue", &LightSetting::blue},
}};

/// The light keys of a custom effect step (".light" files): all plain integers.
inline constexpr std::array<LightKey, 8> kEffectStepKeys = {{
    {"LEDREGMode", &LightSetting::mode},
    {"LEDDirection", &LightSetting::direction},
    {"LEDBrightness", &LightSetting::brightness},
    {"LEDSpeed", &LightSetting::speed},
    {"LEDMultiColor", &LightSetting::multiColor},
    {"red", &LightSetting::red},
    {"green", &LightSetting::green},
    {"blue", &LightSetting::blue},
}};

// Only "7ColorFlags" and "ColorTypeFlags" are flags here. The mode and the six background and
// foreground colour bytes are plain integers.
inline constexpr std::array<FieldKey<AudioLightSetting, std::uint8_t>, 9> kAudioLightKeys = {{
    {"AudioMode", &AudioLightSetting::audioMode},
    {"BkColorR", &AudioLightSetting::bkRed},
    {"BkColorG", &AudioLightSetting::bkGreen},
    {"BkColorB", &AudioLightSetting::bkBlue},
    {"FgColorR", &AudioLightSetting::fgRed},
    {"FgColorG", &AudioLightSetting::fgGreen},
    {"FgColorB", &AudioLightSetting::fgBlue},
    {"7ColorFlags", &AudioLightSetting::sevenColor, true},
    {"ColorTypeFlags", &AudioLightSetting::colorType, true},
}};

// Keyboard system values are 16-bit, unlike the byte-wide light tables. This is why the FieldKey
// template takes the field type as a parameter.
inline constexpr std::array<FieldKey<KeyboardSystemSettings, std::uint16_t>, 6> kKeyboardSystemKeys = {{
    {"Repeat", &KeyboardSystemSettings::repeatRate},
    {"RepeatDelay", &KeyboardSystemSettings::repeatDelay},
    {"Key6Flag", &KeyboardSystemSettings::sixKeyFlag},
    {"PollingRate", &KeyboardSystemSettings::pollingRate},
    {"WFlag", &KeyboardSystemSettings::wFlag},
    {"WinFlag", &KeyboardSystemSettings::winFlag},
}};

/// The five keys of the mouse form of "SystemStages"; the report rate lives in "ReportStages".
inline constexpr std::array<FieldKey<MouseSystemSettings, std::uint16_t>, 5> kMouseSystemKeys = {{
    {"DoubleClickTime", &MouseSystemSettings::doubleClickTime},
    {"MouseSpeed", &MouseSystemSettings::mouseSpeed},
    {"PointerPrecision", &MouseSystemSettings::pointerPrecision},
    {"ScorllPage", &MouseSystemSettings::scrollPage},
    {"WheelScorlllinse", &MouseSystemSettings::wheelScrollLines},
}};

// Headset settings are signed 32-bit fields. "CustomEqSeletIndex" and the "MicMoniter" keys keep
// the spelling the files use.
inline constexpr std::array<FieldKey<HeadsetSystemSettings, std::int32_t>, 8> kHeadsetSystemKeys = {{
    {"MagicEnable", &HeadsetSystemSettings::magicEnable},
    {"MagicType", &HeadsetSystemSettings::magicType},
    {"EqType", &HeadsetSystemSettings::eqType},
    {"CustomEqSeletIndex", &HeadsetSystemSettings::customEqSelectIndex},
    {"MicInSelect", &HeadsetSystemSettings::micInSelect},
    {"MicInValue", &HeadsetSystemSettings::micInValue},
    {"MicMoniterSelect", &HeadsetSystemSettings::micMonitorSelect},
    {"MicMoniterValue", &HeadsetSystemSettings::micMonitorValue},
}};

// A DPI stage's fields come in two widths, so they are split across two tables. Together, this
// byte table and kDpiStageWordKeys cover the fields listed for a stage.
inline constexpr std::array<FieldKey<DpiStage, std::uint8_t>, 5> kDpiStageByteKeys = {{
    {"StageActive", &DpiStage::active},
    {"StageXY", &DpiStage::separateXY},
    {"StageColorR", &DpiStage::red},
    {"StageColorG", &DpiStage::green},
    {"StageColorB", &DpiStage::blue},
}};
// The stage's resolutions are the only 16-bit fields, with X and Y kept separately.
inline constexpr std::array<FieldKey<DpiStage, std::uint16_t>, 2> kDpiStageWordKeys = {{
    {"StageDPIX", &DpiStage::dpiX},
    {"StageDPIY", &DpiStage::dpiY},
}};

// The three byte-wide correction values. The entry's name is text and is kept apart under
// kCorrectName.
inline constexpr std::array<FieldKey<CorrectEntry, std::uint8_t>, 3> kCorrectKeys = {{
    {"CorrectPixThresh", &CorrectEntry::pixThresh},
    {"CorrectMinSq", &CorrectEntry::minSq},
    {"CorrectSelect", &CorrectEntry::select},
}};
// "CorrectName" is text, so it cannot sit in the byte table kCorrectKeys.
inline constexpr const char* kCorrectName = "CorrectName";

// Colour entries carry an "Alpha" byte that none of the light tables have.
inline constexpr std::array<FieldKey<LightColor, std::uint8_t>, 4> kLightColorKeys = {{
    {"Red", &LightColor::red},
    {"Green", &LightColor::green},
    {"Blue", &LightColor::blue},
    {"Alpha", &LightColor::alpha},
}};

} // namespace t47::keys
