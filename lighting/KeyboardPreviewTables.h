#pragma once
// The tables of the keyboard picture's light preview: where each catalogue key sits on the key
// grid, the walking order of the run effects, the curves of the flares and pulses, and the tables
// the shows draw with. All of it is constant data; the lookups derived from the grid are computed
// at compile time.

#include "lighting/LightTables.h"

#include <array>
#include <cstdint>

namespace t47::kbpreview {

inline constexpr int kColumns = 23;
inline constexpr int kRows = 6;
inline constexpr int kCatalogueSize = 170;
/// The catalogue index that stands for "no key here".
inline constexpr uint8_t kNoKey = 170;
/// Marks a key that has no place in a derived lookup.
inline constexpr uint8_t kNone = 255;

using GridColumn = std::array<uint8_t, kRows>;

/// The physical layout: 23 columns of 6 catalogue indexes, top row first.
inline constexpr std::array<GridColumn, kColumns> KeyGrid = {{
    {kNoKey, 120, 121, 122, 123, 124}, {kNoKey, 21, 42, 63, 84, 105},   {0, 22, 43, 64, 102, 106},
    {1, 23, 44, 65, 85, 20},           {2, 24, 45, 66, 86, 107},        {3, 25, 46, 67, 87, 126},
    {4, 26, 47, 68, 88, 127},          {18, 27, 48, 69, 89, 108},       {5, 28, 49, 70, 90, 128},
    {6, 29, 50, 71, 91, 129},          {7, 30, 51, 72, 92, 109},        {8, 31, 52, 73, 93, 125},
    {9, 32, 53, 74, 94, 110},          {10, 33, 54, 62, 100, 111},      {11, 34, 55, 75, 19, 130},
    {12, 101, 103, 79, 95, 112},       {13, 35, 56, 82, 80, 113},       {14, 36, 57, 83, 96, 114},
    {15, 37, 58, 17, 81, 115},         {kNoKey, 38, 59, 76, 97, 116},   {kNoKey, 39, 60, 77, 98, 104},
    {kNoKey, 40, 61, 78, 99, 117},     {kNoKey, 41, 16, 119, 118, 131},
}};

/// The keys row by row in alternating direction; the run effects walk it and skip kNoKey.
inline constexpr std::array<uint8_t, 126> KeyOrder = {
    15,     14,     13,     12,     11,     10,     9,      8,      7,      6,      5,      4,      3,
    2,      1,      0,      21,     42,     63,     84,     105,    106,    107,    108,    109,    125,
    110,    111,    112,    113,    114,    115,    116,    117,    118,    119,    41,     40,     39,
    38,     37,     36,     35,     34,     33,     32,     31,     30,     29,     28,     27,     26,
    25,     24,     23,     22,     43,     64,     85,     86,     87,     88,     89,     90,     91,
    92,     93,     94,     95,     96,     97,     98,     99,     78,     61,     60,     59,     58,
    57,     56,     55,     54,     53,     52,     51,     50,     49,     48,     47,     46,     45,
    44,     65,     66,     67,     68,     69,     70,     71,     72,     73,     74,     75,     76,
    77,     kNoKey, kNoKey, kNoKey, kNoKey, kNoKey, kNoKey, kNoKey, kNoKey, kNoKey, kNoKey, kNoKey, kNoKey,
    kNoKey, kNoKey, kNoKey, kNoKey, kNoKey, kNoKey, kNoKey, kNoKey, kNoKey};

inline constexpr int kOrderedKeyCount = 105;

/// KeyOrder without its empty entries.
inline constexpr std::array<uint8_t, kOrderedKeyCount> OrderedKeys = [] {
    std::array<uint8_t, kOrderedKeyCount> keys{};
    size_t next = 0;
    for (uint8_t key : KeyOrder)
        if (key != kNoKey && next < keys.size())
            keys[next++] = key;
    return keys;
}();

/// A flare: a quick rise to full light and a long tail; a key's level walks it two steps a pass.
inline constexpr std::array<uint8_t, 192> FlareCurve = [] {
    constexpr std::array<uint8_t, 88> shape = {
        0,   4,   8,   14,  22,  33,  45,  61,  77,  84,  100, 110, 120, 130, 140, 150, 158, 166,
        175, 182, 191, 204, 220, 234, 255, 248, 241, 234, 227, 220, 213, 206, 200, 194, 188, 182,
        176, 170, 164, 158, 152, 146, 140, 134, 129, 124, 119, 114, 109, 104, 99,  94,  89,  85,
        81,  77,  73,  69,  65,  61,  57,  53,  49,  45,  42,  39,  36,  33,  30,  27,  24,  22,
        20,  18,  16,  14,  12,  10,  9,   8,   7,   6,   5,   4,   3,   2,   2,   1};
    std::array<uint8_t, 192> curve{};
    for (size_t i = 0; i < shape.size(); ++i)
        curve[i] = shape[i];
    return curve;
}();

/// A pulse: the rising half of the breathing curve from its ninth value, then back down.
inline constexpr std::array<uint8_t, 112> PulseCurve = [] {
    std::array<uint8_t, 112> curve{};
    for (size_t i = 0; i < 56; ++i) {
        curve[i] = BreathCurve[8 + i];
        curve[111 - i] = BreathCurve[8 + i];
    }
    return curve;
}();

/// The second wave curve (column wave of mode 2): a narrow crest over a dark half, so that
/// columns 25 steps apart sparkle rather than roll.
inline constexpr std::array<uint8_t, 96> CrestCurve = [] {
    std::array<uint8_t, 96> curve{};
    for (size_t i = 0; i < 32; ++i) {
        curve[i] = BreathCurve[2 * i + 1];
        curve[63 - i] = BreathCurve[2 * i + 1];
    }
    return curve;
}();

/// Brightness of each column in the fixed gradient, dim on the left to full on the right.
inline constexpr std::array<uint8_t, kColumns> ColumnShade = [] {
    std::array<uint8_t, kColumns> shade{};
    for (size_t i = 0; i < shade.size(); ++i)
        shade[i] = static_cast<uint8_t>(30 + 225 * i / (kColumns - 1));
    return shade;
}();

// --- lookups derived from KeyGrid --------------------------------------------------------------

inline constexpr int kGridKeyCount = 132;
inline constexpr int kRingCount = 12;
inline constexpr int kMiddleColumn = kColumns / 2;

/// Where a key sits: column and row on the grid, or kNone for keys off the picture.
struct GridPlace
{
    uint8_t column = kNone;
    uint8_t row = kNone;
    constexpr bool OnGrid() const { return column != kNone; }
};

inline constexpr std::array<GridPlace, kCatalogueSize> KeyPlace = [] {
    std::array<GridPlace, kCatalogueSize> places{};
    places.fill(GridPlace{kNone, kNone}); // spelled out: GCC 12 drops the member defaults here
    for (size_t column = 0; column < kColumns; ++column)
        for (size_t row = 0; row < kRows; ++row)
            if (const uint8_t key = KeyGrid[column][row]; key < kCatalogueSize)
                places[key] = {static_cast<uint8_t>(column), static_cast<uint8_t>(row)};
    return places;
}();

/// The grid's 132 keys as one path, down the first column, up the next and so on.
inline constexpr std::array<uint8_t, kGridKeyCount> KeyPath = [] {
    std::array<uint8_t, kGridKeyCount> path{};
    size_t next = 0;
    for (size_t column = 0; column < kColumns; ++column)
        for (size_t step = 0; step < kRows; ++step) {
            const size_t row = column % 2 == 0 ? step : kRows - 1 - step;
            if (const uint8_t key = KeyGrid[column][row]; key != kNoKey && next < path.size())
                path[next++] = key;
        }
    return path;
}();

/// The ring of each key: rectangles around the middle of the grid, 0 for the two centre keys to
/// 11 for the outermost columns; kNone for keys off the picture.
inline constexpr std::array<uint8_t, kCatalogueSize> KeyRing = [] {
    std::array<uint8_t, kCatalogueSize> rings{};
    rings.fill(kNone);
    for (size_t key = 0; key < kCatalogueSize; ++key) {
        const GridPlace place = KeyPlace[key];
        if (!place.OnGrid())
            continue;
        const int across =
            place.column > kMiddleColumn ? place.column - kMiddleColumn : kMiddleColumn - place.column;
        const int twiceRow = 2 * place.row;
        const int down = (twiceRow > kRows - 1 ? twiceRow - (kRows - 1) : (kRows - 1) - twiceRow) - 1;
        rings[key] = static_cast<uint8_t>(across > down ? across : down);
    }
    return rings;
}();

/// Position of each key in KeyOrder, or kNone.
inline constexpr std::array<uint8_t, kCatalogueSize> KeyOrderPosition = [] {
    std::array<uint8_t, kCatalogueSize> positions{};
    positions.fill(kNone);
    for (size_t i = 0; i < KeyOrder.size(); ++i)
        if (KeyOrder[i] != kNoKey)
            positions[KeyOrder[i]] = static_cast<uint8_t>(i);
    return positions;
}();

/// The key at a grid place, or kNoKey outside the grid and on empty places.
constexpr uint8_t KeyAt(int column, int row)
{
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return kNoKey;
    return KeyGrid[static_cast<size_t>(column)][static_cast<size_t>(row)];
}

/// The row of StepThresholds that paces a light mode's stepper.
int ThresholdRow(int mode);

} // namespace t47::kbpreview
