/*
 * Maps a Qt key press to a row of kKeyboardKeys. Letters, F1–F12 and digits become a usage number
 * by arithmetic and are looked up with FindUsageRow. Right-hand modifiers are told apart by the
 * native key symbol. Everything else is found by text id through kNamedKeys and a linear search of
 * the keyboard table. The event's keypad flag picks between main-block and keypad entries, and a
 * second pass ignores the flag. Nothing comes back for a key that no step resolves.
 */
#include "editors/QtKeyRows.h"

#include "profiles/KeyCatalogue.h"

#include <QKeyEvent>

#include <array>

namespace t47::assign {
namespace {

// One entry of kNamedKeys: a Qt key, whether the entry is for the keypad, and the text id of the
// row it stands for. Shifted symbols report a different Qt key than the unshifted one, so several
// keys share an id, as Key_Plus and Key_Equal both do.
struct QtKey
{
    int key;
    bool keypad;
    std::string_view textId;
};

// X keysyms of the right-hand modifiers: Qt reports both hands with the same key code.
constexpr quint32 kControlRight = 0xFFE4;
constexpr quint32 kShiftRight = 0xFFE2;
constexpr quint32 kAltRight = 0xFFEA;
constexpr quint32 kAltGr = 0xFE03;
constexpr quint32 kSuperRight = 0xFFEC;

// clang-format off
constexpr auto kNamedKeys = std::to_array<QtKey>({
    {Qt::Key_Return, false, "keyboard_key_Enter"}, {Qt::Key_Enter, true, "keyboard_key_Num Enter"},
    {Qt::Key_Enter, false, "keyboard_key_Enter"},  {Qt::Key_Escape, false, "keyboard_key_Esc"},
    {Qt::Key_Backspace, false, "keyboard_key_BackSpace"}, {Qt::Key_Tab, false, "keyboard_key_Tab"},
    {Qt::Key_Backtab, false, "keyboard_key_Tab"},  {Qt::Key_Space, false, "keyboard_key_Space"},
    {Qt::Key_Minus, false, "keyboard_key_-"},      {Qt::Key_Underscore, false, "keyboard_key_-"},
    {Qt::Key_Equal, false, "keyboard_key_="},      {Qt::Key_Plus, false, "keyboard_key_="},
    {Qt::Key_BracketLeft, false, "keyboard_key_["}, {Qt::Key_BraceLeft, false, "keyboard_key_["},
    {Qt::Key_BracketRight, false, "keyboard_key_]"}, {Qt::Key_BraceRight, false, "keyboard_key_]"},
    {Qt::Key_Backslash, false, "keyboard_key_xiegang"}, {Qt::Key_Bar, false, "keyboard_key_xiegang"},
    {Qt::Key_Semicolon, false, "keyboard_key_;"},  {Qt::Key_Colon, false, "keyboard_key_;"},
    {Qt::Key_Apostrophe, false, "keyboard_key_'"}, {Qt::Key_QuoteDbl, false, "keyboard_key_'"},
    {Qt::Key_QuoteLeft, false, "keyboard_key_`"},  {Qt::Key_AsciiTilde, false, "keyboard_key_`"},
    {Qt::Key_Comma, false, "keyboard_key_<"},      {Qt::Key_Less, false, "keyboard_key_<"},
    {Qt::Key_Period, false, "keyboard_key_."},     {Qt::Key_Greater, false, "keyboard_key_."},
    {Qt::Key_Slash, false, "keyboard_key_/"},      {Qt::Key_Question, false, "keyboard_key_/"},
    {Qt::Key_CapsLock, false, "keyboard_key_Caplk"},
    {Qt::Key_Print, false, "keyboard_key_Print Scr"}, {Qt::Key_ScrollLock, false, "keyboard_key_Scroll Lock"},
    {Qt::Key_Pause, false, "keyboard_key_Pause"},  {Qt::Key_Insert, false, "keyboard_key_Insert"},
    {Qt::Key_Home, false, "keyboard_key_Home"},    {Qt::Key_PageUp, false, "keyboard_key_Page Up"},
    {Qt::Key_Delete, false, "keyboard_key_Delete"}, {Qt::Key_End, false, "keyboard_key_End"},
    {Qt::Key_PageDown, false, "keyboard_key_Page Down"}, {Qt::Key_Right, false, "keyboard_key_Right"},
    {Qt::Key_Left, false, "keyboard_key_Left"},    {Qt::Key_Down, false, "keyboard_key_Down"},
    {Qt::Key_Up, false, "keyboard_key_Up"},        {Qt::Key_NumLock, false, "keyboard_key_Num Lock"},
    {Qt::Key_Menu, false, "keyboard_key_App"},
    // the keypad with Num Lock off reports navigation keys
    {Qt::Key_Slash, true, "keyboard_key_Num /"},   {Qt::Key_Asterisk, true, "keyboard_key_Num *"},
    {Qt::Key_Minus, true, "keyboard_key_Num -"},   {Qt::Key_Plus, true, "keyboard_key_Num +"},
    {Qt::Key_Period, true, "keyboard_key_Decimal"}, {Qt::Key_Comma, true, "keyboard_key_Decimal"},
    {Qt::Key_Delete, true, "keyboard_key_Decimal"}, {Qt::Key_Insert, true, "keyboard_key_Num 0"},
    {Qt::Key_End, true, "keyboard_key_Num 1"},     {Qt::Key_Down, true, "keyboard_key_Num 2"},
    {Qt::Key_PageDown, true, "keyboard_key_Num 3"}, {Qt::Key_Left, true, "keyboard_key_Num 4"},
    {Qt::Key_Clear, true, "keyboard_key_Num 5"},   {Qt::Key_Right, true, "keyboard_key_Num 6"},
    {Qt::Key_Home, true, "keyboard_key_Num 7"},    {Qt::Key_Up, true, "keyboard_key_Num 8"},
    {Qt::Key_PageUp, true, "keyboard_key_Num 9"},
    {Qt::Key_Control, false, "keyboard_key_LCtrl"}, {Qt::Key_Shift, false, "keyboard_key_LShift"},
    {Qt::Key_Alt, false, "keyboard_key_LAlt"},     {Qt::Key_AltGr, false, "keyboard_key_RAlt"},
    {Qt::Key_Meta, false, "keyboard_key_LWin"},    {Qt::Key_Super_L, false, "keyboard_key_LWin"},
    {Qt::Key_Super_R, false, "keyboard_key_RWin"},
    // shifted symbols of the digit row
    {Qt::Key_Exclam, false, "keyboard_key_1"},     {Qt::Key_At, false, "keyboard_key_2"},
    {Qt::Key_NumberSign, false, "keyboard_key_3"}, {Qt::Key_Dollar, false, "keyboard_key_4"},
    {Qt::Key_Percent, false, "keyboard_key_5"},    {Qt::Key_AsciiCircum, false, "keyboard_key_6"},
    {Qt::Key_Ampersand, false, "keyboard_key_7"},  {Qt::Key_Asterisk, false, "keyboard_key_8"},
    {Qt::Key_ParenLeft, false, "keyboard_key_9"},  {Qt::Key_ParenRight, false, "keyboard_key_0"},
});
// clang-format on

std::optional<size_t> RowOfTextId(std::string_view id)
{
    // The first row with an equal id wins. An id missing from the table gives nothing, so a named
    // key whose id is absent stays unknown.
    for (size_t row = 0; row < kKeyboardKeys.size(); ++row)
        if (kKeyboardKeys[row].textId == id)
            return row;
    return std::nullopt;
}

/// Right-hand modifiers differ from left-hand ones only in the native key symbol.
std::optional<size_t> RightHandRow(const QKeyEvent& event)
{
    // Checked before the named table, which lists each modifier only under its left-hand name.
    // Key_Control with symbol kControlRight gives the RCtrl row, while the left-hand symbol falls
    // to default and the table then gives LCtrl.
    switch (event.nativeVirtualKey()) {
    case kControlRight:
        return RowOfTextId("keyboard_key_RCtrl");
    case kShiftRight:
        return RowOfTextId("keyboard_key_RShift");
    case kAltRight:
    // AltGr has a symbol of its own but names the same row as right Alt.
    case kAltGr:
        return RowOfTextId("keyboard_key_RAlt");
    case kSuperRight:
        return RowOfTextId("keyboard_key_RWin");
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<size_t> KeyboardRowOfKeyEvent(const QKeyEvent& event)
{
    const int key = event.key();
    // The keypad flag selects the keypad entries of kNamedKeys and the keypad digit usages.
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    // Letters run consecutively in both Qt and the usages: Key_C is Key_A + 2, giving usage 0x06.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return FindUsageRow(static_cast<uint8_t>(0x04 + key - Qt::Key_A));
    // F1 to F12 run on from 0x3A, so Key_F5 gives 0x3A + 4 = 0x3E. Keys past F12 go on to the
    // named table, which has none, so they stay unknown.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return FindUsageRow(static_cast<uint8_t>(0x3A + key - Qt::Key_F1));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Usages run 1 … 9, 0 on the main block and Num 1 … Num 9, Num 0 on the keypad.
        const int digit = key - Qt::Key_0;
        const uint8_t first = keypad ? 0x59 : 0x1E;
        // Main-block 3 gives 0x1E + 2 = 0x20. Keypad 0 gives 0x59 + 9 = 0x62, one past Num 9 at
        // 0x61.
        return FindUsageRow(static_cast<uint8_t>(digit == 0 ? first + 9 : first + digit - 1));
    }
    // Must come before the table, whose modifier entries would give every right-hand key its
    // left-hand row.
    if (const std::optional<size_t> right = RightHandRow(event))
        return right;
    // The first pass requires the keypad flag to match, so Key_Minus with the flag reads "Num -"
    // and without it "-". The first matching entry decides even when its id has no row; later
    // entries for the same key are never tried.
    for (const QtKey& named : kNamedKeys)
        if (named.key == key && named.keypad == keypad)
            return RowOfTextId(named.textId);
    // A key the keypad reports without its flag on some systems.
    for (const QtKey& named : kNamedKeys)
        if (named.key == key)
            return RowOfTextId(named.textId);
    // Reached only when no entry names the key in either pass, or by a right-hand symbol or digit
    // that FindUsageRow had already failed to find.
    return std::nullopt;
}

} // namespace t47::assign
