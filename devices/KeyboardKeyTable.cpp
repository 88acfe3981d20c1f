/*
 * Writes the profile's key assignments into a copy of the device's key table, with 3 bytes per
 * slot. Macro numbers are renumbered by first use. Keys whose macro number is not below macroCount
 * are found and reset. CollectUsedMacroNumbers and BuildDeviceKeyTable walk keySlots in the same
 * ascending key order and skip the same keys. Because of that, position i written by the builder
 * always names used[i].
 */
#include "devices/KeyboardKeyTable.h"

#include <algorithm>

namespace t47 {
namespace {

constexpr size_t kBytesPerSlot = 3;

bool PlaysMissingMacro(const KeyAssignment& assignment, int macroCount)
{
    // With 3 macros, a high byte of 3 or more plays a missing macro, while 2 does not.
    return IsMacroAssignment(assignment) && assignment.high >= macroCount;
}

/// Position of `macro` in `used`, appending it when new.
int PositionOf(int macro, std::vector<int>& used)
{
    // A linear search, so each number is stored once, at the place where it was first met.
    const auto found = std::find(used.begin(), used.end(), macro);
    if (found != used.end())
        return static_cast<int>(found - used.begin());
    used.push_back(macro);
    return static_cast<int>(used.size()) - 1;
}

} // namespace

bool IsMacroAssignment(const KeyAssignment& assignment)
{
    return assignment.type == kMacroAssignment || assignment.type == kMacroRepeatAssignment;
}

std::vector<int> CollectUsedMacroNumbers(const std::vector<KeyAssignmentEntry>& keys,
                                         const std::map<int, int>& keySlots, int macroCount)
{
    std::vector<int> used;
    for (const auto& [key, slot] : keySlots) {
        if (key < 0 || static_cast<size_t>(key) >= keys.size())
            continue;
        const KeyAssignment& assignment = keys[static_cast<size_t>(key)].current;
        if (IsMacroAssignment(assignment) && assignment.high < macroCount)
            PositionOf(assignment.high, used);
    }
    return used;
}

std::vector<uint8_t> BuildDeviceKeyTable(std::span<const uint8_t> deviceTable,
                                         const std::vector<KeyAssignmentEntry>& keys,
                                         const std::map<int, int>& keySlots, int macroCount)
{
    std::vector<uint8_t> table(deviceTable.begin(), deviceTable.end());
    std::vector<int> used;
    for (const auto& [key, slot] : keySlots) {
        if (key < 0 || static_cast<size_t>(key) >= keys.size())
            continue;
        const KeyAssignmentEntry& entry = keys[static_cast<size_t>(key)];
        // This is a copy, so the profile entry itself is never changed here.
        KeyAssignment assignment = entry.current;
        if (PlaysMissingMacro(assignment, macroCount))
            assignment = entry.defaults;
        else if (IsMacroAssignment(assignment))
            assignment.high = static_cast<uint8_t>(PositionOf(assignment.high, used));
        // All three bytes of the slot must lie inside the table. A negative or out-of-range slot
        // is skipped, but its macro has already been given a position above.
        if (slot < 0 || static_cast<size_t>(slot) * kBytesPerSlot + 2 >= table.size())
            continue;
        const size_t at = static_cast<size_t>(slot) * kBytesPerSlot;
        table[at] = assignment.type;
        table[at + 1] = assignment.high;
        table[at + 2] = assignment.low;
    }
    return table;
}

bool ResetMissingMacroKeys(std::vector<KeyAssignmentEntry>& keys, int macroCount)
{
    bool changed = false;
    for (KeyAssignmentEntry& entry : keys) {
        if (!PlaysMissingMacro(entry.current, macroCount))
            continue;
        const uint16_t keyIndex = entry.current.keyIndex;
        entry.current = entry.defaults;
        // keyIndex survives the reset; only the other assignment fields come from the defaults.
        entry.current.keyIndex = keyIndex;
        changed = true;
    }
    return changed;
}

} // namespace t47
