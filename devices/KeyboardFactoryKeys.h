#pragma once
// The keyboard's key catalogue as the device sees it: the factory assignment of each of the 170
// catalogue keys. A catalogue key belongs to the device key slot whose assignment in the device's
// key table equals the key's factory assignment; this is how the program finds where each key
// lives on a board whose firmware keeps its own slot order.

#include "profiles/ProfileRecords.h" // KeyCode

#include <array>
#include <cstddef>
#include <cstdint>

namespace t47 {

/// Number of catalogue keys (also the size of the profile's key list).
inline constexpr int kKeyboardCatalogueSize = 170;

/// The factory assignment of every catalogue index.
const std::array<KeyCode, kKeyboardCatalogueSize>& KeyboardFactoryKeys();

} // namespace t47
