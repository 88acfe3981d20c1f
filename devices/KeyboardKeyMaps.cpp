/*
 * Finds each catalogue key's device slot through ResolveKeySlots, then looks up that slot in the
 * device's LED map to get the key's LED position.
 */
#include "devices/KeyboardKeyMaps.h"

#include "devices/KeyboardFactoryKeys.h"

namespace t47 {
namespace {

constexpr uint8_t kNoLed = 0xFF;

} // namespace

KeyboardKeyMaps BuildKeyMaps(std::span<const uint8_t> keyTable, std::span<const uint8_t> ledPositions,
                             int keyCount, const LearnedKeySlots& learned)
{
    KeyboardKeyMaps maps;
    maps.keySlots = ResolveKeySlots(learned, KeyboardFactoryKeys(), keyTable, keyCount);
    for (const auto& [key, slot] : maps.keySlots) {
        // A slot past the LED map, a negative slot (which becomes a huge size_t), or an entry of
        // 0xFF gives the key no LED. For example, slot 5 with map[5] = 12 gives the key LED 12.
        if (static_cast<size_t>(slot) < ledPositions.size() && ledPositions[static_cast<size_t>(slot)] != kNoLed)
            maps.ledPositions[key] = ledPositions[static_cast<size_t>(slot)];
    }
    return maps;
}

} // namespace t47
