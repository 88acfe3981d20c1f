#include "devices/KeyboardLightMask.h"

namespace t47 {
namespace {
// Positions up to 170 are accepted as LED positions; those from 168 on have no bit in a byte.
constexpr int kLedPositionLimit = 171;
constexpr int kBitsPerByte = 8;
} // namespace

KeyLightMask BuildKeyLightMask(const std::vector<LightColor>& colours, const std::map<int, int>& ledPositions)
{
    KeyLightMask mask{};
    for (const auto& [key, position] : ledPositions) {
        if (key < 0 || static_cast<size_t>(key) >= colours.size() || position < 0 ||
            position >= kLedPositionLimit)
            continue;
        if (colours[static_cast<size_t>(key)].red == 0)
            continue;
        const int bit = position / static_cast<int>(kKeyLightMaskSize);
        if (bit < kBitsPerByte)
            mask[static_cast<size_t>(position) % kKeyLightMaskSize] |= static_cast<uint8_t>(1u << bit);
    }
    return mask;
}

} // namespace t47
