#pragma once
// Every function a key or mouse button can be given, as the three bytes the firmware takes
// (type, high, low), and the tables that tie them to key names, Windows virtual-key codes, PC
// scan codes and the rows of the key panel's combos. This is the one place these values live;
// the key panel, the key summaries, the key-button texts and key capture all read them from here.
//
// Plain constexpr data without Qt, so the values can be checked at compile time and in tests.

#include "profiles/ProfileRecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace t47::assign {

// --- assignment types --------------------------------------------------------------------------
namespace type {
inline constexpr uint8_t kDisabled = 0x00;
inline constexpr uint8_t kMouseButton = 0x10;
inline constexpr uint8_t kHorizontalScroll = 0x11;
inline constexpr uint8_t kWheel = 0x12;
inline constexpr uint8_t kDpi = 0x13;
inline constexpr uint8_t kFire = 0x14;
inline constexpr uint8_t kDpiShift = 0x16;
inline constexpr uint8_t kKeyboard = 0x20;
inline constexpr uint8_t kEditing = 0x22;
inline constexpr uint8_t kShowWindow = 0x23;
inline constexpr uint8_t kConsumer = 0x30;
inline constexpr uint8_t kSystem = 0x40;
inline constexpr uint8_t kMacro = 0x70;
inline constexpr uint8_t kMacroRepeat = 0x71;
inline constexpr uint8_t kRecoil = 0x72;
inline constexpr uint8_t kSpecial = 0xA0;
inline constexpr uint8_t kCarriedB0 = 0xB0; ///< carried unchanged; shown in the combination page
inline constexpr uint8_t kOnBoardMacro = 0xD0;
} // namespace type

/// Types the program does not name: they are kept as they are and leave a key's label alone.
inline constexpr std::array<uint8_t, 6> kCarriedTypes = {0x15, 0x21, 0x50, 0x60, 0xB0, 0xC0};

constexpr bool IsCarriedType(uint8_t t)
{
    for (uint8_t carried : kCarriedTypes)
        if (carried == t)
            return true;
    return false;
}

/// The mouse's main button, which must stay on at least one key.
inline constexpr KeyCode kMouseLeft{type::kMouseButton, 0x01, 0x00};

constexpr KeyCode CodeOf(const KeyAssignment& a)
{
    return {a.type, a.high, a.low};
}
constexpr KeyAssignment WithCode(uint16_t keyIndex, KeyCode code)
{
    return {keyIndex, code.type, code.high, code.low};
}
/// Two assignments do the same (the key index does not count).
constexpr bool SameFunction(const KeyAssignment& a, const KeyAssignment& b)
{
    return CodeOf(a) == CodeOf(b);
}

// --- scroll encodings ---------------------------------------------------------------------------
// Both scroll types keep a delay and a speed (0–15 each) in the high byte. The horizontal scroll
// keeps the count in bits 0–6 of the low byte and the direction in bit 7 (set: right). The wheel
// keeps an upward count as it is and a downward count as its negative, a signed byte.

struct ScrollParams
{
    int delay = 0;
    int speed = 0;
    int count = 0;
    bool second = false; ///< right for the horizontal scroll, down for the wheel
    constexpr bool operator==(const ScrollParams&) const = default;
};

constexpr uint8_t ScrollHigh(int delay, int speed)
{
    return static_cast<uint8_t>(((delay & 15) << 4) | (speed & 15));
}

constexpr KeyCode EncodeHorizontalScroll(const ScrollParams& p)
{
    const uint8_t low = static_cast<uint8_t>((p.count & 127) | (p.second ? 0x80 : 0));
    return {type::kHorizontalScroll, ScrollHigh(p.delay, p.speed), low};
}

constexpr ScrollParams DecodeHorizontalScroll(KeyCode code)
{
    return {code.high >> 4, code.high & 15, code.low & 127, (code.low & 0x80) != 0};
}

constexpr KeyCode EncodeWheel(const ScrollParams& p)
{
    const int count = p.count & 127;
    const uint8_t low =
        p.second ? static_cast<uint8_t>(((128 - count) | 128) & 0xFF) : static_cast<uint8_t>(count);
    return {type::kWheel, ScrollHigh(p.delay, p.speed), low};
}

constexpr ScrollParams DecodeWheel(KeyCode code)
{
    const bool down = (code.low & 0x80) != 0;
    const int count = down ? 128 - (code.low & 127) : code.low;
    return {code.high >> 4, code.high & 15, count, down};
}

// --- the keyboard table --------------------------------------------------------------------------

/// One nameable key: its display text id, Windows virtual key and assignment.
struct KeyboardKey
{
    std::string_view textId;
    uint16_t virtualKey;
    KeyCode code;
};

namespace detail {
constexpr KeyboardKey Modifier(std::string_view id, uint16_t vk, uint8_t bit)
{
    return {id, vk, {type::kKeyboard, bit, 0}};
}
constexpr KeyboardKey Usage(std::string_view id, uint16_t vk, uint8_t usage)
{
    return {id, vk, {type::kKeyboard, 0, usage}};
}
constexpr KeyboardKey Consumer(std::string_view id, uint16_t vk, uint16_t usage)
{
    return {id, vk, {type::kConsumer, static_cast<uint8_t>(usage & 0xFF), static_cast<uint8_t>(usage >> 8)}};
}
} // namespace detail

inline constexpr size_t kKeyboardKeyCount = 142;
inline constexpr size_t kModifierCount = 8;
inline constexpr size_t kScanCodeCount = 113; ///< rows 0–112 have a scan code
inline constexpr std::string_view kKeyNamePrefix = "keyboard_key_";

// clang-format off
inline constexpr std::array<KeyboardKey, kKeyboardKeyCount> kKeyboardKeys = {{
    detail::Modifier("keyboard_key_LCtrl", 0xA2, 0x01),
    detail::Modifier("keyboard_key_LShift", 0xA0, 0x02),
    detail::Modifier("keyboard_key_LAlt", 0xA4, 0x04),
    detail::Modifier("keyboard_key_LWin", 0x5B, 0x08),
    detail::Modifier("keyboard_key_RCtrl", 0xA3, 0x10),
    detail::Modifier("keyboard_key_RShift", 0xA1, 0x20),
    detail::Modifier("keyboard_key_RAlt", 0xA5, 0x40),
    detail::Modifier("keyboard_key_RWin", 0x5C, 0x80),
    // 8: letters
    detail::Usage("keyboard_key_A", 'A', 0x04), detail::Usage("keyboard_key_B", 'B', 0x05),
    detail::Usage("keyboard_key_C", 'C', 0x06), detail::Usage("keyboard_key_D", 'D', 0x07),
    detail::Usage("keyboard_key_E", 'E', 0x08), detail::Usage("keyboard_key_F", 'F', 0x09),
    detail::Usage("keyboard_key_G", 'G', 0x0A), detail::Usage("keyboard_key_H", 'H', 0x0B),
    detail::Usage("keyboard_key_I", 'I', 0x0C), detail::Usage("keyboard_key_J", 'J', 0x0D),
    detail::Usage("keyboard_key_K", 'K', 0x0E), detail::Usage("keyboard_key_L", 'L', 0x0F),
    detail::Usage("keyboard_key_M", 'M', 0x10), detail::Usage("keyboard_key_N", 'N', 0x11),
    detail::Usage("keyboard_key_O", 'O', 0x12), detail::Usage("keyboard_key_P", 'P', 0x13),
    detail::Usage("keyboard_key_Q", 'Q', 0x14), detail::Usage("keyboard_key_R", 'R', 0x15),
    detail::Usage("keyboard_key_S", 'S', 0x16), detail::Usage("keyboard_key_T", 'T', 0x17),
    detail::Usage("keyboard_key_U", 'U', 0x18), detail::Usage("keyboard_key_V", 'V', 0x19),
    detail::Usage("keyboard_key_W", 'W', 0x1A), detail::Usage("keyboard_key_X", 'X', 0x1B),
    detail::Usage("keyboard_key_Y", 'Y', 0x1C), detail::Usage("keyboard_key_Z", 'Z', 0x1D),
    // 34: digits
    detail::Usage("keyboard_key_1", '1', 0x1E), detail::Usage("keyboard_key_2", '2', 0x1F),
    detail::Usage("keyboard_key_3", '3', 0x20), detail::Usage("keyboard_key_4", '4', 0x21),
    detail::Usage("keyboard_key_5", '5', 0x22), detail::Usage("keyboard_key_6", '6', 0x23),
    detail::Usage("keyboard_key_7", '7', 0x24), detail::Usage("keyboard_key_8", '8', 0x25),
    detail::Usage("keyboard_key_9", '9', 0x26), detail::Usage("keyboard_key_0", '0', 0x27),
    // 44
    detail::Usage("keyboard_key_Enter", 0x0D, 0x28), detail::Usage("keyboard_key_Esc", 0x1B, 0x29),
    detail::Usage("keyboard_key_BackSpace", 0x08, 0x2A), detail::Usage("keyboard_key_Tab", 0x09, 0x2B),
    detail::Usage("keyboard_key_Space", 0x20, 0x2C), detail::Usage("keyboard_key_-", 0xBD, 0x2D),
    detail::Usage("keyboard_key_=", 0xBB, 0x2E), detail::Usage("keyboard_key_[", 0xDB, 0x2F),
    detail::Usage("keyboard_key_]", 0xDD, 0x30), detail::Usage("keyboard_key_xiegang", 0xDC, 0x31),
    detail::Usage("keyboard_key_;", 0xBA, 0x33), detail::Usage("keyboard_key_'", 0xDE, 0x34),
    detail::Usage("keyboard_key_`", 0xC0, 0x35), detail::Usage("keyboard_key_<", 0xBC, 0x36),
    detail::Usage("keyboard_key_.", 0xBE, 0x37), detail::Usage("keyboard_key_/", 0xBF, 0x38),
    detail::Usage("keyboard_key_Caplk", 0x14, 0x39),
    // 61: function keys
    detail::Usage("keyboard_key_F1", 0x70, 0x3A), detail::Usage("keyboard_key_F2", 0x71, 0x3B),
    detail::Usage("keyboard_key_F3", 0x72, 0x3C), detail::Usage("keyboard_key_F4", 0x73, 0x3D),
    detail::Usage("keyboard_key_F5", 0x74, 0x3E), detail::Usage("keyboard_key_F6", 0x75, 0x3F),
    detail::Usage("keyboard_key_F7", 0x76, 0x40), detail::Usage("keyboard_key_F8", 0x77, 0x41),
    detail::Usage("keyboard_key_F9", 0x78, 0x42), detail::Usage("keyboard_key_F10", 0x79, 0x43),
    detail::Usage("keyboard_key_F11", 0x7A, 0x44), detail::Usage("keyboard_key_F12", 0x7B, 0x45),
    // 73: editing and navigation
    detail::Usage("keyboard_key_Print Scr", 0x2C, 0x46), detail::Usage("keyboard_key_Scroll Lock", 0x91, 0x47),
    detail::Usage("keyboard_key_Pause", 0x13, 0x48), detail::Usage("keyboard_key_Insert", 0x2D, 0x49),
    detail::Usage("keyboard_key_Home", 0x24, 0x4A), detail::Usage("keyboard_key_Page Up", 0x21, 0x4B),
    detail::Usage("keyboard_key_Delete", 0x2E, 0x4C), detail::Usage("keyboard_key_End", 0x23, 0x4D),
    detail::Usage("keyboard_key_Page Down", 0x22, 0x4E), detail::Usage("keyboard_key_Right", 0x27, 0x4F),
    detail::Usage("keyboard_key_Left", 0x25, 0x50), detail::Usage("keyboard_key_Down", 0x28, 0x51),
    detail::Usage("keyboard_key_Up", 0x26, 0x52),
    // 86: keypad
    detail::Usage("keyboard_key_Num Lock", 0x90, 0x53), detail::Usage("keyboard_key_Num /", 0x6F, 0x54),
    detail::Usage("keyboard_key_Num *", 0x6A, 0x55), detail::Usage("keyboard_key_Num -", 0x6D, 0x56),
    detail::Usage("keyboard_key_Num +", 0x6B, 0x57), detail::Usage("keyboard_key_Num Enter", 0x101, 0x58),
    detail::Usage("keyboard_key_Num 1", 0x61, 0x59), detail::Usage("keyboard_key_Num 2", 0x62, 0x5A),
    detail::Usage("keyboard_key_Num 3", 0x63, 0x5B), detail::Usage("keyboard_key_Num 4", 0x64, 0x5C),
    detail::Usage("keyboard_key_Num 5", 0x65, 0x5D), detail::Usage("keyboard_key_Num 6", 0x66, 0x5E),
    detail::Usage("keyboard_key_Num 7", 0x67, 0x5F), detail::Usage("keyboard_key_Num 8", 0x68, 0x60),
    detail::Usage("keyboard_key_Num 9", 0x69, 0x61), detail::Usage("keyboard_key_Num 0", 0x60, 0x62),
    detail::Usage("keyboard_key_Decimal", 0x6E, 0x63), detail::Usage("keyboard_key_App", 0x5D, 0x65),
    // 104: keys of national layouts
    detail::Usage("keyboard_key_K45", 0xE2, 0x64), detail::Usage("keyboard_key_K56", 0xC1, 0x87),
    detail::Usage("keyboard_key_K14", 0xFF, 0x89), detail::Usage("keyboard_key_K107", 0xC2, 0x85),
    detail::Usage("keyboard_key_K131", 0xEB, 0x8B), detail::Usage("keyboard_key_K132", 0xFF, 0x8A),
    detail::Usage("keyboard_key_K133", 0xFF, 0x88), detail::Usage("keyboard_key_K150", 0xE9, 0x91),
    detail::Usage("keyboard_key_K151", 0xFF, 0x90), detail::Usage("keyboard_key_K42", 0xBF, 0x32),
    // 114: consumer keys
    detail::Consumer("keyboard_key_Launch App2", 0xB7, 0x0192),
    detail::Consumer("keyboard_key_Browaer Home", 0xAC, 0x0223),
    detail::Consumer("keyboard_key_Media Play Pause", 0xB3, 0x00CD),
    detail::Consumer("keyboard_key_Browser Search", 0xAA, 0x0221),
    detail::Consumer("keyboard_key_Launch Mail", 0xB4, 0x018A),
    detail::Consumer("keyboard_key_Volume Up", 0xAF, 0x00E9),
    detail::Consumer("keyboard_key_Volume Mute", 0xAD, 0x00E2),
    detail::Consumer("keyboard_key_Media Stop", 0xB2, 0x00B7),
    detail::Consumer("keyboard_key_Volume Down", 0xAE, 0x00EA),
    detail::Consumer("keyboard_key_Browser Favorites", 0xAB, 0x022A),
    detail::Consumer("keyboard_key_Browser ForWard", 0xA7, 0x0225),
    detail::Consumer("keyboard_key_Browser Back", 0xA6, 0x0224),
    detail::Consumer("keyboard_key_Media Prev Track", 0xB1, 0x00B6),
    detail::Consumer("keyboard_key_Media Next Track", 0xB0, 0x00B5),
    detail::Consumer("keyboard_key_Computer", 0xB6, 0x0194),
    detail::Consumer("keyboard_key_Browser Refresh", 0xA8, 0x0227),
    detail::Consumer("wed_stop", 0xA9, 0x0226),
    detail::Consumer("keyboard_key_Launch Media Select", 0xB5, 0x0183),
    // 132: system control
    {"keyboard_key_Power", 0x103, {type::kSystem, 0x01, 0}},
    {"keyboard_key_Sleep", 0x104, {type::kSystem, 0x02, 0}},
    {"keyboard_key_Wakeup", 0x105, {type::kSystem, 0x04, 0}},
    // 135: on-board macro keys
    {"keyboard_key_M1", 0, {type::kOnBoardMacro, 0xA2, 1}},
    {"keyboard_key_M2", 0, {type::kOnBoardMacro, 0xA2, 2}},
    {"keyboard_key_M3", 0, {type::kOnBoardMacro, 0xA2, 3}},
    {"keyboard_key_M4", 0, {type::kOnBoardMacro, 0xA2, 4}},
    {"keyboard_key_M5", 0, {type::kOnBoardMacro, 0xA2, 5}},
    // 140
    {"keyboard_key_FN", 0, {type::kSpecial, 0x01, 0}},
    {"keyboard_key_GM", 0, {type::kSpecial, 0x1B, 0}},
}};

/// PC scan code (set 1) of rows 0–112: the high byte is 1 for keys that send the E0 prefix.
inline constexpr std::array<uint16_t, kScanCodeCount> kScanCodes = {{
    0x001D, 0x002A, 0x0038, 0x015B, 0x011D, 0x0036, 0x0138, 0x015C,
    // A–Z
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
    // 1–9, 0
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
    // Enter Esc BackSpace Tab Space - = [ ] \ ; ' ` , . / Caps
    0x1C, 0x01, 0x0E, 0x0F, 0x39, 0x0C, 0x0D, 0x1A, 0x1B, 0x2B, 0x27, 0x28, 0x29, 0x33, 0x34, 0x35, 0x3A,
    // F1–F12
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58,
    // Print Scroll Pause Insert Home PgUp Delete End PgDn Right Left Down Up
    0x0137, 0x46, 0x45, 0x0152, 0x0147, 0x0149, 0x0153, 0x014F, 0x0151, 0x014D, 0x014B, 0x0150, 0x0148,
    // Num Lock, Num / * - + Enter, Num 1–9, Num 0, Decimal, App
    0x0145, 0x0135, 0x37, 0x4A, 0x4E, 0x011C,
    0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52, 0x53, 0x015D,
    // K45 K56 K14 K107 K131 K132 K133 K150 K151
    0x56, 0x73, 0x7D, 0x7E, 0x7B, 0x79, 0x70, 0x71, 0x72,
}};
// clang-format on

constexpr bool IsModifierRow(size_t row)
{
    return row < kModifierCount;
}

/// The row of the keyboard table whose keyboard-key assignment carries no modifier and `usage`.
constexpr std::optional<size_t> FindUsageRow(uint8_t usage)
{
    for (size_t row = kModifierCount; row < kKeyboardKeys.size(); ++row) {
        const KeyCode& code = kKeyboardKeys[row].code;
        if (code.type == type::kKeyboard && code.high == 0 && code.low == usage)
            return row;
    }
    return std::nullopt;
}

/// The modifier row whose bit is `bit` (exactly one bit).
constexpr std::optional<size_t> FindModifierRow(uint8_t bit)
{
    for (size_t row = 0; row < kModifierCount; ++row)
        if (kKeyboardKeys[row].code.high == bit)
            return row;
    return std::nullopt;
}

/// The row a captured key belongs to: scan code and extended flag both equal.
constexpr std::optional<size_t> FindScanCodeRow(uint8_t scanCode, bool extended)
{
    const uint16_t wanted = static_cast<uint16_t>((extended ? 0x100 : 0) | scanCode);
    for (size_t row = 0; row < kScanCodes.size(); ++row)
        if (kScanCodes[row] == wanted)
            return row;
    return std::nullopt;
}

/// The row whose assignment is `code` exactly (any type).
constexpr std::optional<size_t> FindKeyboardRow(KeyCode code)
{
    for (size_t row = 0; row < kKeyboardKeys.size(); ++row)
        if (kKeyboardKeys[row].code == code)
            return row;
    return std::nullopt;
}

// --- modifier option buttons ----------------------------------------------------------------------
// Five exclusive buttons: 0 none, 1 Ctrl, 2 Shift, 3 Alt, 4 Win. A button n ≥ 1 stands for the
// left-hand modifier bit 1 << (n − 1); right-hand modifiers are shown on the same buttons.

inline constexpr int kModifierButtonCount = 5;

constexpr uint8_t ModifierBitOfButton(int button)
{
    return button >= 1 && button < kModifierButtonCount ? static_cast<uint8_t>(1u << (button - 1)) : 0;
}

/// The button that shows modifier row `row` (0–7).
constexpr int ModifierButtonOfRow(size_t row)
{
    const int r = static_cast<int>(row) + 1;
    return r % 5 + r / 5;
}

// --- panel tables: the rows of the combos that pick a function ---------------------------------------

struct NamedCode
{
    KeyCode code;
    std::string_view textId;
};

// clang-format off
/// "keyset_mousekey_combo": left, middle, right, forward, back.
inline constexpr std::array<NamedCode, 5> kMouseButtonRows = {{
    {{type::kMouseButton, 0x01, 0}, "mouse_key_left"},
    {{type::kMouseButton, 0x04, 0}, "mouse_key_middle"},
    {{type::kMouseButton, 0x02, 0}, "mouse_key_right"},
    {{type::kMouseButton, 0x10, 0}, "mouse_key_forward"},
    {{type::kMouseButton, 0x08, 0}, "mouse_key_back"},
}};

/// "keyset_mousedpi_combo": up, down, cycle.
inline constexpr std::array<NamedCode, 3> kDpiRows = {{
    {{type::kDpi, 1, 0}, "mouse_key_DPI_add"},
    {{type::kDpi, 2, 0}, "mouse_key_DPI_sub"},
    {{type::kDpi, 3, 0}, "mouse_key_DPI_loop"},
}};

constexpr NamedCode MediaRow(uint16_t usage, std::string_view id)
{
    return {{type::kConsumer, static_cast<uint8_t>(usage & 0xFF), static_cast<uint8_t>(usage >> 8)}, id};
}
/// "keyset_media_combo": consumer keys, high byte = usage low byte, low byte = usage high byte.
inline constexpr std::array<NamedCode, 18> kMediaRows = {{
    MediaRow(0x0183, "media_text"),    MediaRow(0x00CD, "media_play"),    MediaRow(0x00B7, "media_stop"),
    MediaRow(0x00B6, "media_prev"),    MediaRow(0x00B5, "media_next"),    MediaRow(0x00EA, "media_vol_sub"),
    MediaRow(0x00E9, "media_vol_add"), MediaRow(0x00E2, "media_mute"),    MediaRow(0x0223, "web_text"),
    MediaRow(0x0227, "web_refresh"),   MediaRow(0x0226, "wed_stop"),      MediaRow(0x0224, "wed_back"),
    MediaRow(0x0225, "wed_forward"),   MediaRow(0x022A, "wed_favorite"),  MediaRow(0x0221, "web_search"),
    MediaRow(0x0194, "media_mypc"),    MediaRow(0x0192, "media_calc"),    MediaRow(0x018A, "media_mail"),
}};

/// "keyset_system_combo": power, sleep, wake.
inline constexpr std::array<NamedCode, 3> kSystemRows = {{
    {{type::kSystem, 0x01, 0}, "system_power"},
    {{type::kSystem, 0x02, 0}, "system_sleep"},
    {{type::kSystem, 0x04, 0}, "system_wake_up"},
}};

/// "keyset_combokey_combo": Ctrl with O, N, Z, S, C, X, V, F, A, -, =.
inline constexpr std::array<NamedCode, 11> kCombinationRows = {{
    {{type::kKeyboard, 0x01, 0x12}, "combokey_ctrl_o"}, {{type::kKeyboard, 0x01, 0x11}, "combokey_ctrl_n"},
    {{type::kKeyboard, 0x01, 0x1D}, "combokey_ctrl_z"}, {{type::kKeyboard, 0x01, 0x16}, "combokey_ctrl_s"},
    {{type::kKeyboard, 0x01, 0x06}, "combokey_ctrl_c"}, {{type::kKeyboard, 0x01, 0x1B}, "combokey_ctrl_x"},
    {{type::kKeyboard, 0x01, 0x19}, "combokey_ctrl_v"}, {{type::kKeyboard, 0x01, 0x09}, "combokey_ctrl_f"},
    {{type::kKeyboard, 0x01, 0x04}, "combokey_ctrl_a"}, {{type::kKeyboard, 0x01, 0x2D}, "combokey_ctrl_minus"},
    {{type::kKeyboard, 0x01, 0x2E}, "combokey_ctrl_equal"},
}};

/// "keyset_gunkey_combo": the four recoil profiles.
inline constexpr std::array<std::string_view, 4> kRecoilProfileNames = {
    "gun_1_txt", "gun_2_txt", "gun_3_txt", "gun_4_txt"};
// clang-format on

/// Items of "keyset_macro_over_combo": play modes 0–3, then item 4, a fixed repeat count.
inline constexpr int kPlayModeCount = 4;
inline constexpr int kRepeatCountItem = 4;

/// The row of `rows` whose code equals `code`.
template <size_t N>
constexpr std::optional<size_t> FindRow(const std::array<NamedCode, N>& rows, KeyCode code)
{
    for (size_t row = 0; row < N; ++row)
        if (rows[row].code == code)
            return row;
    return std::nullopt;
}

// --- function categories ----------------------------------------------------------------------------
// Each item of "keyset_function_combo" carries one of these as user data; the page of
// "function_switch_tablayout" with the same number holds the category's controls.
namespace category {
inline constexpr int kDefault = 0;
inline constexpr int kMouseButton = 1;
inline constexpr int kHorizontalScroll = 2;
inline constexpr int kWheel = 3;
inline constexpr int kDpi = 4;
inline constexpr int kFire = 5;
inline constexpr int kKeyboard = 6;
inline constexpr int kMedia = 7;
inline constexpr int kSystem = 8;
inline constexpr int kMacro = 9;
inline constexpr int kRecoil = 10;
inline constexpr int kCombination = 11;
inline constexpr int kCount = 12;
} // namespace category

/// Categories a device kind does not offer: a keyboard has no DPI and no recoil profiles.
constexpr bool CategoryOffered(int deviceKind, int categoryNumber)
{
    return !(deviceKind == 1 && (categoryNumber == category::kDpi || categoryNumber == category::kRecoil));
}

} // namespace t47::assign

// The tables are filled in full: a row left out would read as zeros rather than fail.
static_assert(t47::assign::kKeyboardKeys[8].textId == "keyboard_key_A");
static_assert(t47::assign::kKeyboardKeys[113].textId == "keyboard_key_K42");
static_assert(t47::assign::kKeyboardKeys[131].textId == "keyboard_key_Launch Media Select");
static_assert(t47::assign::kKeyboardKeys[141].textId == "keyboard_key_GM");
static_assert(t47::assign::kScanCodes[112] == 0x72);
