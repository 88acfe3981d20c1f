#include "devices/KeyboardKeyMaps.h"

#include "devices/KeyboardFactoryKeys.h"

namespace t47 {
namespace {

constexpr size_t kBytesPerSlot = 3;
constexpr uint8_t kNoLed = 0xFF;

int FirstSlotHolding(const KeyCode& key, std::span<const uint8_t> keyTable, int keyCount)
{
    for (int slot = 0; slot < keyCount; ++slot) {
        const size_t at = static_cast<size_t>(slot) * kBytesPerSlot;
        if (at + 2 >= keyTable.size())
            break;
        if (KeyCode{keyTable[at], keyTable[at + 1], keyTable[at + 2]} == key)
            return slot;
    }
    return -1;
}

} // namespace

KeyboardKeyMaps BuildKeyMaps(std::span<const uint8_t> keyTable, std::span<const uint8_t> ledPositions,
                             int keyCount)
{
    KeyboardKeyMaps maps;
    const auto& factory = KeyboardFactoryKeys();
    for (int key = 0; key < kKeyboardCatalogueSize; ++key) {
        const int slot = FirstSlotHolding(factory[key], keyTable, keyCount);
        if (slot < 0)
            continue;
        maps.keySlots[key] = slot;
        if (static_cast<size_t>(slot) < ledPositions.size() && ledPositions[slot] != kNoLed)
            maps.ledPositions[key] = ledPositions[slot];
    }
    return maps;
}

} // namespace t47
