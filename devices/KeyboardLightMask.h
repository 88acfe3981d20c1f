#pragma once
// Custom per-key lighting on the keyboard: a 21-byte on/off mask over the LED positions. LED
// position P is bit P ÷ 21 of byte P mod 21, so only positions below 168 fit in the mask.

#include "profiles/ProfileRecords.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace t47 {

inline constexpr size_t kKeyLightMaskSize = 21;
using KeyLightMask = std::array<uint8_t, kKeyLightMaskSize>;

/// The mask for the colours of catalogue keys 0 to colours.size() − 1: a key is lit when its red
/// byte is non-zero and it has an LED position.
KeyLightMask BuildKeyLightMask(const std::vector<LightColor>& colours,
                               const std::map<int, int>& ledPositions);

} // namespace t47
