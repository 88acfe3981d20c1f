#pragma once
// One event of a macro or recoil file, as stored ("Action", "Button", "Type", "Delay").
// The macro files keep "Delay" as text; its 4-byte wire form is built by MacroImage.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace t47 {

/// "Delay" read as a decimal number of milliseconds: leading white space skipped, then the leading
/// digits ("0070" is 70, "12ms" is 12); "" and non-numbers give 0; capped at 65535. The editors show
/// and the macro image sends the same value because both read it here.
inline int ParseMacroDelay(std::string_view text)
{
    constexpr long kMaxDelay = 65535;
    std::size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) {
        ++pos;
    }
    long value = 0;
    for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos) {
        value = std::min<long>(value * 10 + (text[pos] - '0'), kMaxDelay);
    }
    return static_cast<int>(value);
}

struct MacroEvent {
    std::string action;  ///< "down" or "up"
    int button = 0;      ///< key or button code
    int type = 0;        ///< event type, 7 bits on the wire
    std::string delay;   ///< milliseconds as decimal text ("0070" reads as 70, "" as 0)
};

} // namespace t47
