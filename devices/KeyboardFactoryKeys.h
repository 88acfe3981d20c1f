#pragma once
// The keyboard's key catalogue as the device sees it: the factory assignment of each of the 170
// catalogue keys. A catalogue key belongs to the device key slot whose assignment in the device's
// key table equals the key's factory assignment; this is how the program finds where each key
// lives on a board whose firmware keeps its own slot order.

#include <array>
#include <cstddef>
#include <cstdint>

namespace t47 {

/// A 3-byte key assignment as the device key table holds it.
struct KeyCode
{
    uint8_t type = 0;
    uint8_t high = 0;
    uint8_t low = 0;
    constexpr bool operator==(const KeyCode&) const = default;
};

/// Number of catalogue keys (also the size of the profile's key list).
inline constexpr int kKeyboardCatalogueSize = 170;

/// The factory assignment of every catalogue index.
const std::array<KeyCode, kKeyboardCatalogueSize>& KeyboardFactoryKeys();

} // namespace t47
