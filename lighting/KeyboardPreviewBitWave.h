#pragma once
// Ripples over the key grid. Four waves of 23 cells, one 8-bit cell per grid column; bit r of a
// cell (0-5) stands for row r of that column and bit 6 for one row past the last. Each wave
// carries one quarter of a ripple (up-left, up-right, down-right, down-left), so a bit set in the
// same cell of all four waves grows into a diamond-shaped ring: after k advances it covers the
// places k steps (columns plus rows) away from where it started.

#include "lighting/KeyboardPreviewTables.h"

#include <array>
#include <cstdint>

namespace t47 {

class KeyboardPreviewBitWave
{
  public:
    static constexpr int kColumns = kbpreview::kColumns;
    static constexpr int kRows = kbpreview::kRows;
    static constexpr int kWaveCount = 4;
    static constexpr int kPastLastRow = 6;

    void Clear() { waves_ = {}; }
    /// Sets `bit` of `column` in all four waves; ignored outside the grid.
    void Start(int column, int bit);
    /// Starts a ripple at a catalogue key; false for keys off the grid.
    bool StartAtKey(int key);
    /// Moves every wave one step, all from their old values.
    void Advance();
    /// The bits of a column over all four waves.
    uint8_t ColumnBits(int column) const;
    bool Covers(int column, int row) const { return (ColumnBits(column) >> row & 1) != 0; }
    bool Empty() const;

    /// Calls `visit(key)` for every key whose place is covered.
    template <typename Visit> void ForEachCoveredKey(Visit&& visit) const
    {
        for (int column = 0; column < kColumns; ++column) {
            const uint8_t bits = ColumnBits(column);
            if (bits == 0)
                continue;
            for (int row = 0; row < kRows; ++row)
                if ((bits >> row & 1) != 0)
                    if (const uint8_t key = kbpreview::KeyAt(column, row); key != kbpreview::kNoKey)
                        visit(static_cast<int>(key));
        }
    }

  private:
    using Wave = std::array<uint8_t, kColumns>;
    std::array<Wave, kWaveCount> waves_{};
};

} // namespace t47
