#pragma once
// Keys that play macros, addressed by the macro's position in the macro list (the high byte of a
// macro assignment), kept in step when a macro leaves the list.

#include "profiles/ProfileRecords.h"

#include <vector>

namespace t47 {

inline constexpr std::uint8_t kMacroPlayType = 0x70;
inline constexpr std::uint8_t kMacroRepeatType = 0x71;

constexpr bool PlaysMacro(const KeyAssignment& a)
{
    return a.type == kMacroPlayType || a.type == kMacroRepeatType;
}

/// Whether any key plays the macro at `position`.
bool AnyKeyPlaysMacro(const std::vector<KeyAssignmentEntry>& keys, int position);

/// After the macro at `position` left the list: keys that played it get their default back, keys
/// that played a later macro follow it one position down. True when any key changed.
bool ForgetDeletedMacro(std::vector<KeyAssignmentEntry>& keys, int position);

} // namespace t47
