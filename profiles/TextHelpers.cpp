/*
 * Splits control names at their last underscore, tests texts for blankness, and compares UTF-8
 * texts without regard to letter case. The comparison decodes both texts one code point at a time
 * with NextCodePoint, folds each through FoldCase and compares them, so two equal texts need the
 * same number of code points but not the same byte length.
 */
#include "profiles/TextHelpers.h"

#include <charconv>
#include <cstdint>

namespace t47 {

namespace {

constexpr char32_t kInvalid = 0xFFFD;
constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

// Decodes one UTF-8 sequence at pos and advances pos; a malformed byte decodes as U+FFFD on its own.
char32_t NextCodePoint(std::string_view text, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(text[pos++]);
    // The top bits of the lead byte give the number of continuation bytes. A stray continuation
    // byte, or any other lead, gives -1; it then reads as U+FFFD after only that one byte is used.
    int extra = lead < 0x80           ? 0
                : (lead >> 5) == 0x6  ? 1
                : (lead >> 4) == 0xE  ? 2
                : (lead >> 3) == 0x1E ? 3
                                      : -1;
    if (extra < 0) {
        return kInvalid;
    }
    // Masks off the length marker: one extra byte leaves five bits, two leave four and three leave
    // three. Example: "é" is 0xC3 0xA9; 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        // A cut-off or broken sequence stops here without using up the bad byte, so the next call
        // decodes that byte afresh.
        if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
            return kInvalid;
        }
        code = (code << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    return code;
}

char32_t FoldCase(char32_t c)
{
    // Each uppercase range shifts by a fixed offset to its lowercase, for example 'A' 0x41 to
    // 0x61. The code points left out of the ranges are returned unchanged.
    if (c >= U'A' && c <= U'Z') {
        return c + 0x20;
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return c + 0x20;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) {
        return c + 0x20;
    }
    if (c >= 0x410 && c <= 0x42F) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    return c;
}

bool IsAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

NameIndex SplitNameIndex(std::string_view name)
{
    NameIndex result;
    const auto underscore = name.rfind('_');
    // With no underscore the whole name is tried as a number, so "7" gives index 7 and an empty
    // prefix.
    const std::string_view digits = underscore == std::string_view::npos ? name : name.substr(underscore + 1);
    if (underscore != std::string_view::npos) {
        result.prefix = std::string(name.substr(0, underscore + 1));
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars takes a leading minus, so this first-digit test is what rejects "x_-3". A
    // trailing non-digit ("x_12a") or a value too large for an int also leaves the index at -1.
    const bool startsWithDigit = !digits.empty() && digits.front() >= '0' && digits.front() <= '9';
    if (startsWithDigit && error == std::errc() && end == digits.data() + digits.size()) {
        result.index = value;
    }
    return result;
}

bool IsBlank(std::string_view text)
{
    std::size_t pos = 0;
    // An empty text skips the loop and counts as blank.
    while (pos < text.size()) {
        if (IsAsciiSpace(text[pos])) {
            ++pos;
        } else if (text.substr(pos, kIdeographicSpace.size()) == kIdeographicSpace) {
            pos += kIdeographicSpace.size();
        } else {
            return false;
        }
    }
    return true;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        // Two malformed bytes both read as U+FFFD and so compare equal.
        if (FoldCase(NextCodePoint(a, i)) != FoldCase(NextCodePoint(b, j))) {
            return false;
        }
    }
    // When one text is a prefix of the other, the loop ends early; the texts are equal only if
    // both are used up.
    return i == a.size() && j == b.size();
}

} // namespace t47
