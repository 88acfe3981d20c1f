/*
 * Turns a key assignment code into the words shown for it. Each type picks a text id from a small
 * value-to-id table, a bit test, a catalogue row or the caller's macro names, and the id goes
 * through the caller's translate function. Keyboard codes alone are built from several ids: each
 * modifier bit set in the high byte adds a name, then the key in the low byte, joined with "+".
 * Carried types give nothing. A value that no table lists gives the translation of kUnknownTextId.
 */
#include "editors/KeyFunctionNames.h"

#include <array>

namespace t47::assign {
namespace {

// Pairs a code byte with the text id that names it. NameOf matches the value exactly, not as a bit
// mask, so a mouse-button code of 0x03 finds no name.
struct BitName
{
    uint8_t value;
    std::string_view textId;
};

constexpr std::array<BitName, 5> kMouseButtonNames = {{
    {0x01, "mouse_key_left"},
    {0x02, "mouse_key_right"},
    {0x04, "mouse_key_middle"},
    {0x08, "mouse_key_back"},
    {0x10, "mouse_key_forward"},
}};
constexpr std::array<BitName, 3> kDpiNames = {{
    {1, "mouse_key_DPI_add"},
    {2, "mouse_key_DPI_sub"},
    {3, "mouse_key_DPI_loop"},
}};
// Indexed directly by code.low: low 0 is "custem_cut" and low 8 is "custem_open"; low 9 or more
// stays unnamed.
constexpr std::array<std::string_view, 9> kEditingNames = {"custem_cut",  "custem_copy",       "custem_paste",
                                                           "custem_undo", "custem_select_all", "custem_find",
                                                           "custem_new",  "custem_save",       "custem_open"};
constexpr std::array<BitName, 3> kSystemNames = {{
    {0x01, "system_power"},
    {0x02, "system_sleep"},
    {0x04, "system_wake_up"},
}};
constexpr std::array<BitName, 4> kSpecialNames = {{
    {0x00, kOffTextId},
    {0x01, "keyboard_key_FN"},
    {0x02, "mouse_key_smart_key"},
    {0x1B, "keyboard_key_GM"},
}};

// Linear search returning the id of the first entry whose value equals `value`. Nothing comes back
// when none does, and DescribeFunction then words it as unknown.
template <size_t N> std::optional<std::string_view> NameOf(const std::array<BitName, N>& names, uint8_t value)
{
    for (const BitName& name : names)
        if (name.value == value)
            return name.textId;
    return std::nullopt;
}

// Builds "mod+…+key": each of the first kModifierCount rows whose high bits meet code.high adds
// its name in row order, then the row found for code.low. Two matching modifier rows and a found
// key give three translated names joined by two "+".
std::string KeyboardKeyText(KeyCode code, const Translate& translate)
{
    std::string text;
    // The separator goes only between names, so a lone key has no "+".
    const auto append = [&](std::string_view id) {
        if (!text.empty())
            text += '+';
        text += translate(id);
    };
    for (size_t row = 0; row < kModifierCount; ++row)
        if ((code.high & kKeyboardKeys[row].code.high) != 0)
            append(kKeyboardKeys[row].textId);
    // A zero low byte means modifiers only. A usage with no row is skipped silently, so the result
    // is "off" rather than unknown when nothing else matched.
    if (code.low != 0) {
        if (const std::optional<size_t> row = FindUsageRow(code.low))
            append(kKeyboardKeys[*row].textId);
    }
    return text.empty() ? translate(kOffTextId) : text;
}

} // namespace

// Each case picks one text id, translated once at the end. Only the keyboard and macro cases
// return text of their own.
std::optional<std::string> DescribeFunction(KeyCode code, const std::vector<std::string>& macroNames,
                                            const Translate& translate)
{
    if (IsCarriedType(code.type))
        return std::nullopt;
    std::optional<std::string_view> id;
    switch (code.type) {
    case type::kDisabled:
        // Disabled reads "off" only when both bytes are zero; any other disabled code falls to
        // unknown.
        id = code.high == 0 && code.low == 0 ? std::optional(kOffTextId) : std::nullopt;
        break;
    case type::kMouseButton:
        id = NameOf(kMouseButtonNames, code.high);
        break;
    case type::kHorizontalScroll:
        // Only bit 7 of low decides the direction: low 0x81 reads right and 0x01 reads left.
        id = (code.low & 0x80) != 0 ? "mouse_key_right_Swing" : "mouse_key_left_Swing";
        break;
    case type::kWheel:
        id = (code.low & 0x80) != 0 ? "mouse_key_down_Swing" : "mouse_key_up_Swing";
        break;
    case type::kDpi:
        id = NameOf(kDpiNames, code.high);
        break;
    case type::kFire:
        id = "mouse_key_fire_key";
        break;
    case type::kDpiShift:
        id = "mouse_key_DPI_shift";
        break;
    case type::kKeyboard:
        return KeyboardKeyText(code, translate);
    case type::kEditing:
        if (code.low < kEditingNames.size())
            id = kEditingNames[code.low];
        break;
    case type::kShowWindow:
        id = "show_window";
        break;
    case type::kConsumer:
        if (const std::optional<size_t> row = FindRow(kMediaRows, code))
            id = kMediaRows[*row].textId;
        break;
    case type::kSystem:
        id = NameOf(kSystemNames, code.high);
        break;
    case type::kMacro:
    case type::kMacroRepeat:
        // Macro names are the caller's, untranslated, indexed by high. A high at or past the
        // list's end falls through to unknown.
        if (code.high < macroNames.size())
            return macroNames[code.high];
        break;
    case type::kRecoil:
        if (code.high < kRecoilProfileNames.size())
            id = kRecoilProfileNames[code.high];
        break;
    case type::kSpecial:
        id = NameOf(kSpecialNames, code.high);
        break;
    case type::kOnBoardMacro:
        // low 1 reads row 135 and low 5 reads row 139; 0 or 6 and above stay unknown.
        if (code.low >= 1 && code.low <= 5)
            id = kKeyboardKeys[134 + code.low].textId;
        break;
    default:
        break;
    }
    return translate(id.value_or(kUnknownTextId));
}

} // namespace t47::assign
