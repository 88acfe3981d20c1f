/*
 * Keeps key assignments in step with the macro list. An assignment that plays a macro holds the
 * macro's position in its high byte.
 */
#include "profiles/MacroAssignments.h"

#include <algorithm>

namespace t47 {

bool AnyKeyPlaysMacro(const std::vector<KeyAssignmentEntry>& keys, int position)
{
    return std::any_of(keys.begin(), keys.end(), [position](const KeyAssignmentEntry& e) {
        return PlaysMacro(e.current) && e.current.high == position;
    });
}

bool ForgetDeletedMacro(std::vector<KeyAssignmentEntry>& keys, int position)
{
    if (position < 0)
        return false;
    bool changed = false;
    for (KeyAssignmentEntry& entry : keys) {
        KeyAssignment& a = entry.current;
        if (!PlaysMacro(a) || a.high < position)
            continue;
        // The key on the deleted macro returns to its defaults but keeps its own index. Later
        // positions shift down, so 3 becomes 2 when 1 is deleted.
        if (a.high == position) {
            const std::uint16_t key = a.keyIndex;
            a = entry.defaults;
            a.keyIndex = key;
        } else {
            --a.high;
        }
        changed = true;
    }
    return changed;
}

} // namespace t47
