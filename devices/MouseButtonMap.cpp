#include "devices/MouseButtonMap.h"

#include "profiles/FactoryTables.h"

#include <algorithm>

namespace t47 {

static_assert(factory::kMouseButtonCount == mousekeys::kButtonCount);

ButtonMap ButtonMap::Build(std::span<const uint8_t> keyTable, int keyCount)
{
    using mousekeys::kAssignmentSize;
    ButtonMap map;
    const size_t slots =
        std::min<size_t>(static_cast<size_t>(std::max(keyCount, 0)),
                         std::min<size_t>(keyTable.size() / kAssignmentSize, mousekeys::kNotFound));
    for (int button = 0; button < mousekeys::kButtonCount; ++button) {
        const factory::FactoryKey& key = factory::MouseButtonFactoryKeys[static_cast<size_t>(button)];
        for (size_t slot = 0; slot < slots; ++slot) {
            const uint8_t* bytes = keyTable.data() + slot * kAssignmentSize;
            if (bytes[0] == key.type && bytes[1] == key.high && bytes[2] == key.low) {
                map.slots_[static_cast<size_t>(button)] = static_cast<uint8_t>(slot);
                break;
            }
        }
    }
    return map;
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
        if (IsMacroAssignment(assignment)) {
            const int macro = assignment.high;
            if (macro < macroCount) {
                auto used = std::find(image.macros.begin(), image.macros.end(), macro);
                if (used == image.macros.end())
                    used = image.macros.insert(image.macros.end(), macro);
                assignment.high = static_cast<uint8_t>(used - image.macros.begin());
            } else {
                assignment = entry.defaults;
            }
        }
        const size_t at = static_cast<size_t>(slot) * mousekeys::kAssignmentSize;
        image.bytes[at] = assignment.type;
        image.bytes[at + 1] = assignment.high;
        image.bytes[at + 2] = assignment.low;
    }
    return image;
}

} // namespace t47
