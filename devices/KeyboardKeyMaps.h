#pragma once
// Where each catalogue key lives on the connected keyboard: its device key slot and its LED
// position, found from the device's own key table and key-to-LED map.

#include "devices/LearnedKeySlots.h"

#include <cstdint>
#include <map>
#include <span>

namespace t47 {

/// Catalogue index → device key slot, and catalogue index → LED position. A key that is not in
/// a map has no slot (it is never written) or no LED (it is never lit).
struct KeyboardKeyMaps
{
    std::map<int, int> keySlots;
    std::map<int, int> ledPositions;
};

/// `keyTable` holds 3 bytes per device key slot for `keyCount` slots; `ledPositions` holds the
/// LED position of each slot. A catalogue key keeps the slot `learned` gives it, else takes the
/// first slot whose assignment equals its factory assignment and that no other key has claimed
/// (ResolveKeySlots).
KeyboardKeyMaps BuildKeyMaps(std::span<const uint8_t> keyTable, std::span<const uint8_t> ledPositions,
                             int keyCount, const LearnedKeySlots& learned = {});

} // namespace t47
