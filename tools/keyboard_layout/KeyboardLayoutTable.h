#pragma once
// Where each key of the keyboard picture sits: a full-size board with its macro column, in key
// units of four quarters. Every key names the catalogue index it lights and assigns, so that the
// picture's "key_N" / "light_N" buttons are the keys the device and its preview know by N.

#include <array>
#include <cstdint>
#include <string_view>

namespace t47::kblayout {

/// One key of the picture; positions and sizes in quarter key units.
struct PictureKey
{
    int catalogue;          ///< index into the key catalogue (KeyboardFactoryKeys)
    std::string_view label; ///< printed on the key cap
    int x;
    int y;
    int width = 4;
    int height = 4;
};

inline constexpr int kQuarter = 9;      ///< pixels per quarter unit: a key unit is 36 pixels
inline constexpr int kPadding = 14;     ///< pixels between the board's edge and the keys
inline constexpr int kLightInset = 1;   ///< the light under a key fills its cell but a hair
inline constexpr int kKeyCapInset = 4;  ///< the key cap leaves a rim of light around it
inline constexpr int kBoardWidth = 96;  ///< quarters
inline constexpr int kBoardHeight = 25; ///< quarters

inline constexpr int kPictureKeyCount = 112;
extern const std::array<PictureKey, kPictureKeyCount> kPictureKeys;

} // namespace t47::kblayout
