/*
 * Builds the mouse's map from button to slot and the key table image it sends. ButtonMap::Build
 * gives the ten factory assignments to ResolveKeySlots. BuildMouseKeyTable then overwrites each
 * mapped button's three bytes in a copy of the device table. It renumbers macros in the same pass,
 * so the image's macro list and the positions written into the table agree.
 */
#include "devices/MouseButtonMap.h"

#include "profiles/FactoryTables.h"

#include <algorithm>

namespace t47 {

// The factory table and the button arrays here must be the same length; the compiler checks it.
static_assert(factory::kMouseButtonCount == mousekeys::kButtonCount);

ButtonMap ButtonMap::Build(std::span<const uint8_t> keyTable, int keyCount, const LearnedKeySlots& learned)
{
    std::array<KeyCode, mousekeys::kButtonCount> factory{};
    for (size_t button = 0; button < factory.size(); ++button) {
        const factory::FactoryKey& key = factory::MouseButtonFactoryKeys[button];
        factory[button] = {key.type, key.high, key.low};
    }
    // Slot numbers travel in one byte, and 0xAA itself marks a missing button.
    const int slots = std::min(std::max(keyCount, 0), static_cast<int>(mousekeys::kNotFound));
    ButtonMap map;
    for (const auto& [button, slot] : ResolveKeySlots(learned, factory, keyTable, slots))
        map.slots_[static_cast<size_t>(button)] = static_cast<uint8_t>(slot);
    return map;
}

std::map<int, int> ButtonMap::Slots() const
{
    std::map<int, int> slots;
    for (int button = 0; button < mousekeys::kButtonCount; ++button)
        if (Found(button))
            slots[button] = SlotOf(button);
    return slots;
}

uint8_t ButtonMap::SlotOf(int button) const
{
    if (button < 0 || button >= mousekeys::kButtonCount)
        return mousekeys::kNotFound;
    return slots_[static_cast<size_t>(button)];
}

MouseKeyTableImage BuildMouseKeyTable(std::span<const uint8_t, mousekeys::kKeyTableSize> deviceTable,
                                      const ButtonMap& buttons,
                                      const std::vector<KeyAssignmentEntry>& keyList, int macroCount)
{
    MouseKeyTableImage image;
    std::copy(deviceTable.begin(), deviceTable.end(), image.bytes.begin());
    for (int button = 0; button < mousekeys::kButtonCount; ++button) {
        const uint8_t slot = buttons.SlotOf(button);
        // A profile with fewer keys than buttons leaves the rest as the device holds them.
        if (slot == mousekeys::kNotFound || static_cast<size_t>(button) >= keyList.size())
            continue;
        const KeyAssignmentEntry& entry = keyList[static_cast<size_t>(button)];
        KeyAssignment assignment = entry.current;
        // Macros are renumbered by first use. Buttons on macros 5, 2 and 5 give the list {5, 2}
        // and high bytes 0, 1 and 0.
        if (IsMacroAssignment(assignment)) {
            const int macro = assignment.high;
            if (macro < macroCount) {
                auto used = std::find(image.macros.begin(), image.macros.end(), macro);
                if (used == image.macros.end())
                    used = image.macros.insert(image.macros.end(), macro);
                assignment.high = static_cast<uint8_t>(used - image.macros.begin());
            } else {
                // The entry's default assignment is written instead.
                assignment = entry.defaults;
            }
        }
        // Build caps slots below 170, so the last byte written is at most 169 × 3 + 2 = 509,
        // inside the 512-byte table.
        const size_t at = static_cast<size_t>(slot) * mousekeys::kAssignmentSize;
        image.bytes[at] = assignment.type;
        image.bytes[at + 1] = assignment.high;
        image.bytes[at + 2] = assignment.low;
    }
    return image;
}

} // namespace t47
