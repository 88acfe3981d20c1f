/*
 * Turns key functions written as words into KeyCode values and back. ParseFunction splits the text
 * at its first ':' into a kind and a name, then looks the name up in that kind's catalogue table;
 * plain keys and modifier chains go to ParseKeys. FunctionWords goes the other way: it writes
 * words that ParseFunction reads again, or a hex code when no words fit. A name matches a row when
 * it equals, ignoring case and '-', either the word of the row's text id after its prefix or that
 * id's text in the language file. FunctionText prefers the catalogue's display text, and
 * FunctionWordsFor lists what completion offers for a kind.
 */
#include "ctl/KeyFunction.h"

#include "profiles/KeyCatalogue.h"
#include "editors/KeyFunctionNames.h"
#include "profiles/TextHelpers.h"

#include <charconv>
#include <cstdio>

namespace t47::ctl {
namespace {

namespace type = assign::type;

// One modifier word and the bit it sets in a keyboard code's high byte. The plain and left words
// share bits 0x01 to 0x08, and the right words use 0x10 to 0x80.
struct Modifier
{
    std::string_view word;
    uint8_t bit;
};
// Order matters to FunctionWords. It prints each set bit by the first word it meets for that bit
// and skips the words starting with 'l', so the plain words must come before the left ones.
constexpr Modifier kModifiers[] = {{"ctrl", 0x01},  {"shift", 0x02},  {"alt", 0x04},  {"win", 0x08},
                                   {"lctrl", 0x01}, {"lshift", 0x02}, {"lalt", 0x04}, {"lwin", 0x08},
                                   {"rctrl", 0x10}, {"rshift", 0x20}, {"ralt", 0x40}, {"rwin", 0x80}};

// The part of `id` after the first `separator`, or all of `id` when there is none: After("a:b",
// ':') gives "b".
std::string_view After(std::string_view id, char separator)
{
    const size_t at = id.find(separator);
    return at == std::string_view::npos ? id : id.substr(at + 1);
}

/// The catalogue's own word of a text id: what follows its prefix ("mouse_key_back" → "back").
std::string IdWord(std::string_view id, std::string_view prefix)
{
    // The prefix is cut only when the id really starts with it, so an id without it keeps its
    // whole word. An empty prefix, as the media rows use, leaves the id unchanged.
    if (id.substr(0, prefix.size()) == prefix)
        id.remove_prefix(prefix.size());
    return WordOf(id);
}

// When the language file has no text for `id`, Text returns the id itself, so the second test then
// compares against the raw id.
bool Names(std::string_view word, std::string_view id, std::string_view prefix, const LanguageText& language)
{
    return SameWord(word, IdWord(id, prefix)) || SameWord(word, language.Text(id));
}

// The first row whose name matches wins, so if two rows share a name the later one can never be
// chosen by words.
std::optional<size_t> KeyboardRowOf(std::string_view word, const LanguageText& language)
{
    for (size_t row = 0; row < assign::kKeyboardKeys.size(); ++row)
        if (Names(word, assign::kKeyboardKeys[row].textId, assign::kKeyNamePrefix, language))
            return row;
    return std::nullopt;
}

// Same first-match search over a NamedCode table, but it returns the row's code rather than its
// index.
template <size_t N>
std::optional<KeyCode> RowOf(const std::array<assign::NamedCode, N>& rows, std::string_view word, std::string_view prefix,
                             const LanguageText& language)
{
    for (const assign::NamedCode& row : rows)
        if (Names(word, row.textId, prefix, language))
            return row.code;
    return std::nullopt;
}

// A parse result with no code and the one-line error.
ParsedFunction Fail(std::string error)
{
    return {std::nullopt, std::move(error)};
}

// Every part but the last must be a modifier; the last part may be a modifier or a key, so
// "ctrl+shift" alone is allowed.
ParsedFunction ParseKeys(std::string_view text, const LanguageText& language)
{
    // Split on '+'; a '+' at the end belongs to the key ("ctrl+num-+").
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find('+'); at != std::string_view::npos; at = text.find('+', start)) {
        // A '+' that is the last character ends the split and stays in the final part.
        // "ctrl+num-+" gives "ctrl" and "num-+", and a lone "+" gives just "+".
        if (at + 1 == text.size())
            break;
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.emplace_back(text.substr(start));
    uint8_t modifiers = 0;
    std::optional<KeyCode> key;
    for (size_t part = 0; part < parts.size(); ++part) {
        const std::string word = WordOf(parts[part]);
        const Modifier* modifier = nullptr;
        // The modifier words are all different, so at most one entry matches; the loop keeps the
        // last match it finds.
        for (const Modifier& m : kModifiers)
            if (m.word == word)
                modifier = &m;
        if (modifier != nullptr) {
            modifiers |= modifier->bit;
            continue;
        }
        // A non-modifier anywhere before the last part is rejected at once, without looking it up
        // as a key.
        if (part + 1 != parts.size())
            return Fail("\"" + parts[part] + "\" is no modifier (ctrl, shift, alt, win, rctrl, rshift, ralt, rwin)");
        const std::optional<size_t> row = KeyboardRowOf(word, language);
        if (!row)
            return Fail("there is no key \"" + parts[part] + "\" among the keys the key panel offers");
        key = assign::kKeyboardKeys[*row].code;
    }
    // Only modifiers were given: a keyboard code carrying the modifier bits, with no key in its
    // low byte.
    if (!key)
        return {KeyCode{type::kKeyboard, modifiers, 0}, {}};
    // Without modifiers the catalogue's code is returned as it is, even when it is not of keyboard
    // type.
    if (modifiers == 0)
        return {key, {}};
    // Modifiers go only onto keyboard codes whose high byte is empty. The result keeps the key's
    // low byte and puts the modifier bits in the high byte: "ctrl+shift+X" gives high 0x03 and X's
    // low byte.
    if (key->type != type::kKeyboard || key->high != 0)
        return Fail("only an ordinary key can be combined with modifiers");
    return {KeyCode{type::kKeyboard, modifiers, key->low}, {}};
}

} // namespace

ParsedFunction ParseFunction(std::string_view text, const std::vector<std::string>& macroNames,
                             const LanguageText& language)
{
    if (text.empty())
        return Fail("no function given");
    // The whole text is normalised first, so "Disabled" or "OFF" also switch the key off.
    const std::string whole = WordOf(text);
    if (whole == "disabled" || whole == "off" || whole == "none")
        return {KeyCode{type::kDisabled, 0, 0}, {}};
    // Only the first colon splits, so any later colons stay inside the name.
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return ParseKeys(text, language);
    const std::string kind = WordOf(text.substr(0, colon));
    // The raw name is kept for macro matching and for error messages; the normalised word is used
    // for table lookups.
    const std::string_view name = text.substr(colon + 1);
    const std::string word = WordOf(name);
    std::optional<KeyCode> code;
    if (kind == "key")
        return ParseKeys(name, language);
    if (kind == "mouse")
        code = RowOf(assign::kMouseButtonRows, word, "mouse_key_", language);
    else if (kind == "dpi") {
        // Rows 0 to 2 of kDpiRows are taken to be up, down and cycle in that order. Each row also
        // matches its language text. The loop does not stop at a match, so when several rows
        // match, the last one wins.
        static constexpr std::string_view kWords[] = {"up", "down", "cycle"};
        for (size_t row = 0; row < 3; ++row)
            if (word == kWords[row] || word == WordOf(language.Text(assign::kDpiRows[row].textId)))
                code = assign::kDpiRows[row].code;
    } else if (kind == "media")
        code = RowOf(assign::kMediaRows, word, "", language);
    else if (kind == "system")
        code = RowOf(assign::kSystemRows, word, "system_", language);
    else if (kind == "macro") {
        // A macro is stored by its position in macroNames in the one-byte high field, so only the
        // first 256 names can be reached. The first case-insensitive match wins.
        for (size_t index = 0; index < macroNames.size() && index < 256; ++index)
            if (EqualsIgnoreCase(macroNames[index], name))
                return {KeyCode{type::kMacro, static_cast<uint8_t>(index), 0}, {}};
        return Fail("there is no macro named \"" + std::string(name) + "\"");
    } else if (kind == "recoil") {
        // The whole name must be a plain decimal number from 1 to the number of recoil profiles.
        // It is stored zero-based, so "recoil:2" gives high 1; "-1", "2x" and " 2" are refused.
        int number = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
        if (error == std::errc() && end == name.data() + name.size() && number >= 1 &&
            number <= static_cast<int>(assign::kRecoilProfileNames.size()))
            code = KeyCode{type::kRecoil, static_cast<uint8_t>(number - 1), 0};
    } else {
        // The error quotes the kind as it was typed, not its normalised word.
        return Fail("unknown kind of function \"" + std::string(text.substr(0, colon)) +
                    "\" (key, mouse, dpi, media, system, macro, recoil)");
    }
    // Every kind that only sets `code` ends here, so a name with no matching row is reported in
    // one shared message.
    if (!code)
        return Fail("unknown " + kind + " function \"" + std::string(name) + "\"");
    return {code, {}};
}

// Each case either returns words or breaks out to the hex form. For example, a code with type
// 0x12, high 0x03 and low 0x04 that no case accepts becomes "code:120304".
std::string FunctionWords(KeyCode code, const std::vector<std::string>& macroNames, const LanguageText& language)
{
    switch (code.type) {
    case type::kDisabled:
        // Only an all-zero disabled code gets the word; any other bytes are kept as hex so nothing
        // is lost.
        if (code.high == 0 && code.low == 0)
            return "disabled";
        break;
    case type::kMouseButton:
        // Mouse and system rows are named by their id word, not the language text, matching the
        // prefixes ParseFunction strips.
        if (const auto row = assign::FindRow(assign::kMouseButtonRows, code))
            return "mouse:" + IdWord(assign::kMouseButtonRows[*row].textId, "mouse_key_");
        break;
    case type::kDpi:
        // This reads the high byte directly (1 up, 2 down, 3 cycle) rather than searching
        // kDpiRows, so it agrees with ParseFunction only while those rows carry these bytes.
        if (code.high >= 1 && code.high <= 3)
            return std::string("dpi:") + (code.high == 1 ? "up" : code.high == 2 ? "down" : "cycle");
        break;
    case type::kSystem:
        if (const auto row = assign::FindRow(assign::kSystemRows, code))
            return "system:" + IdWord(assign::kSystemRows[*row].textId, "system_");
        break;
    case type::kConsumer:
        // Consumer codes are looked up among the media rows first, then among the keyboard keys,
        // since a keyboard key in the catalogue can carry a consumer code.
        if (const auto row = assign::FindRow(assign::kMediaRows, code))
            return "media:" + WordOf(language.Text(assign::kMediaRows[*row].textId));
        if (const auto row = assign::FindKeyboardRow(code))
            return "key:" + WordOf(language.Text(assign::kKeyboardKeys[*row].textId));
        break;
    case type::kMacro:
        // The low byte must be zero, as in the codes ParseFunction builds; the high byte is the
        // macro's index.
        if (code.low == 0 && code.high < macroNames.size())
            return "macro:" + macroNames[code.high];
        break;
    case type::kRecoil:
        // Printed one-based again, so stored high 0 reads "recoil:1".
        if (code.high < assign::kRecoilProfileNames.size())
            return "recoil:" + std::to_string(code.high + 1);
        break;
    case type::kKeyboard: {
        std::string words;
        // A low byte of 0 means modifiers only. A non-zero low byte that names no catalogue key
        // falls back to hex.
        const std::optional<size_t> row = code.low != 0 ? assign::FindUsageRow(code.low) : std::nullopt;
        if (code.low != 0 && !row)
            break;
        // Worked example: high 0x11 prints "ctrl+rctrl+". Bit 0x01 is written as "ctrl", "lctrl"
        // is skipped, and bit 0x10 is written as "rctrl".
        for (const Modifier& m : kModifiers)
            if ((code.high & m.bit) != 0 && m.word.front() != 'l') // the left ones by their short word
                words += std::string(m.word) + "+";
        // With a key, its word follows the last '+'; without one, the trailing '+' is removed, so
        // high 0x03 reads "ctrl+shift".
        if (row)
            words += WordOf(language.Text(assign::kKeyboardKeys[*row].textId));
        else if (!words.empty())
            words.pop_back();
        // High and low both zero leave no words, so the code is printed in hex.
        if (words.empty())
            break;
        // A lone key reads back without the prefix too, but the prefix keeps it apart from words.
        return words.find('+') == std::string::npos && row ? "key:" + words : words;
    }
    default:
        break;
    }
    // "code:" plus six hex digits plus the terminator needs 12 bytes, which fits in 16.
    char hex[16];
    std::snprintf(hex, sizeof hex, "code:%02x%02x%02x", code.type, code.high, code.low);
    return hex;
}

// DescribeFunction is given language.Text as its lookup. When it has no text for the code, the
// parseable words are shown instead; FunctionWords is evaluated before value_or chooses.
std::string FunctionText(KeyCode code, const std::vector<std::string>& macroNames, const LanguageText& language)
{
    const std::optional<std::string> text =
        assign::DescribeFunction(code, macroNames, [&language](std::string_view id) { return language.Text(id); });
    return text.value_or(FunctionWords(code, macroNames, language));
}

std::vector<std::string> FunctionWordsFor(std::string_view prefix, const LanguageText& language)
{
    std::vector<std::string> words;
    // The kind is the text before the first ':' (all of it when there is none), normalised. Key
    // and media words come from the language text, and mouse and system words from the id, just as
    // FunctionWords prints them.
    const std::string kind = WordOf(prefix.substr(0, prefix.find(':')));
    if (kind == "key")
        for (const assign::KeyboardKey& key : assign::kKeyboardKeys)
            words.push_back("key:" + WordOf(language.Text(key.textId)));
    else if (kind == "mouse")
        for (const assign::NamedCode& row : assign::kMouseButtonRows)
            words.push_back("mouse:" + IdWord(row.textId, "mouse_key_"));
    else if (kind == "media")
        for (const assign::NamedCode& row : assign::kMediaRows)
            words.push_back("media:" + WordOf(language.Text(row.textId)));
    else if (kind == "system")
        for (const assign::NamedCode& row : assign::kSystemRows)
            words.push_back("system:" + IdWord(row.textId, "system_"));
    else if (kind == "dpi")
        words = {"dpi:up", "dpi:down", "dpi:cycle"};
    else
        words = {"disabled", "key:", "mouse:", "dpi:", "media:", "system:", "macro:", "recoil:", "ctrl+", "shift+", "alt+", "win+"};
    return words;
}

} // namespace t47::ctl
