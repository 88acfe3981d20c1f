#pragma once
// The device key table built from the profile's key list, and the macro bookkeeping that goes
// with it. Keys that play a macro carry the macro's position in the macro list; on the device
// they carry its position in the macro image, which holds only the macros keys use, in the
// order of first use.

#include "profiles/ProfileRecords.h"

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace t47 {

inline constexpr uint8_t kMacroAssignment = 0x70;       ///< high: macro number, low: play mode
inline constexpr uint8_t kMacroRepeatAssignment = 0x71; ///< high: macro number, low: repeat count

bool IsMacroAssignment(const KeyAssignment& assignment);

/// The macro numbers that keys with a device slot play, in the order of first use, each once;
/// numbers not below `macroCount` (macros that no longer exist) are left out.
std::vector<int> CollectUsedMacroNumbers(const std::vector<KeyAssignmentEntry>& keys,
                                         const std::map<int, int>& keySlots, int macroCount);

/// The device key table: `deviceTable` (3 bytes per slot) with every key that has a slot written
/// at its slot. Macro keys carry their macro's position among the used macros; a key whose macro
/// no longer exists is written with its default assignment.
std::vector<uint8_t> BuildDeviceKeyTable(std::span<const uint8_t> deviceTable,
                                         const std::vector<KeyAssignmentEntry>& keys,
                                         const std::map<int, int>& keySlots, int macroCount);

/// Gives every key whose macro no longer exists its default assignment back; true when any changed.
bool ResetMissingMacroKeys(std::vector<KeyAssignmentEntry>& keys, int macroCount);

} // namespace t47
