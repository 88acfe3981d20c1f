/*
 * Moves ripple quarters across the key grid. Start or StartAtKey sets one bit in the same cell of
 * all four waves. Each Advance then shifts every quarter one row within its cell and one column
 * toward its side, and ColumnBits, Covers and Empty read the result.
 */
#include "lighting/KeyboardPreviewBitWave.h"

namespace t47 {
namespace {

using namespace kbpreview;

enum Quarter { kUpLeft, kUpRight, kDownRight, kDownLeft };

uint8_t Up(uint8_t bits)
{
    return static_cast<uint8_t>(bits >> 1);
}

uint8_t Down(uint8_t bits)
{
    // Bits pushed past bit 7 leave the byte, so a downward quarter fades out there, as an upward
    // one does below bit 0.
    return static_cast<uint8_t>(bits << 1);
}

} // namespace

void KeyboardPreviewBitWave::Start(int column, int bit)
{
    if (column < 0 || column >= kColumns || bit < 0 || bit > 7)
        return;
    for (Wave& wave : waves_)
        wave[static_cast<size_t>(column)] |= static_cast<uint8_t>(1u << bit);
}

bool KeyboardPreviewBitWave::StartAtKey(int key)
{
    if (key < 0 || key >= kCatalogueSize || !KeyPlace[static_cast<size_t>(key)].OnGrid())
        return false;
    const GridPlace place = KeyPlace[static_cast<size_t>(key)];
    Start(place.column, place.row);
    return true;
}

void KeyboardPreviewBitWave::Advance()
{
    // Every column must read the waves as they were before this step. Updating in place would let
    // a right-moving bit be read again from column c - 1 and cross the whole row in one Advance.
    const auto old = waves_;
    for (size_t c = 0; c < kColumns; ++c) {
        const bool hasRight = c + 1 < kColumns;
        const bool hasLeft = c > 0;
        // A quarter moving left takes in its right neighbour, one moving right its left one.
        waves_[kUpLeft][c] = Up(old[kUpLeft][c]) | (hasRight ? old[kUpLeft][c + 1] : 0);
        waves_[kDownLeft][c] = Down(old[kDownLeft][c]) | (hasRight ? old[kDownLeft][c + 1] : 0);
        waves_[kUpRight][c] = Up(old[kUpRight][c]) | (hasLeft ? old[kUpRight][c - 1] : 0);
        waves_[kDownRight][c] = Down(old[kDownRight][c]) | (hasLeft ? old[kDownRight][c - 1] : 0);
    }
}

uint8_t KeyboardPreviewBitWave::ColumnBits(int column) const
{
    if (column < 0 || column >= kColumns)
        return 0;
    uint8_t bits = 0;
    for (const Wave& wave : waves_)
        bits |= wave[static_cast<size_t>(column)];
    return bits;
}

bool KeyboardPreviewBitWave::Empty() const
{
    for (const Wave& wave : waves_)
        for (uint8_t cell : wave)
            if (cell != 0)
                return false;
    return true;
}

} // namespace t47
