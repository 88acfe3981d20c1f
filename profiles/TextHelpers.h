#pragma once
// Small text helpers shared by the profile list and the panels: control-name splitting, blank tests and
// the letter-case-blind comparison used for profile names. Texts are UTF-8.

#include <string>
#include <string_view>

namespace t47 {

/// A control name split at its last underscore: "light_0_12" gives prefix "light_0_" and index 12.
/// A name without an underscore has an empty prefix; the index is -1 when no decimal number follows.
struct NameIndex
{
    std::string prefix;
    int index = -1;
};
NameIndex SplitNameIndex(std::string_view name);

/// True for a text that is empty after trimming white space (ASCII white space and U+3000).
bool IsBlank(std::string_view text);

/// Compares two UTF-8 texts without regard to letter case (ASCII, Latin-1, Greek and Cyrillic letters).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

} // namespace t47
