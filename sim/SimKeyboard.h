#pragma once
// The emulated mechanical keyboard (0x320F:0x5066) and its 2.4 GHz receiver (0x320F:0x5001):
// a full-size board whose firmware keeps its key table in scan-matrix order, a key-to-LED map,
// four on-board profiles and a battery. Its Fn keys switch the on-board profile and the
// brightness and ask the host to synchronise.

#include "sim/SimPeripheral.h"

#include <array>
#include <cstdint>

namespace t47::sim {

namespace keyboard {
constexpr uint16_t kVendorId = 0x320F;
constexpr uint16_t kProductId = 0x5066;
constexpr uint16_t kReceiverProductId = 0x5001;
constexpr uint16_t kFirmwareVersion = 0x0105;
constexpr uint16_t kReceiverVersion = 0x0102;

constexpr int kRows = 6;
constexpr int kColumns = 21;
constexpr int kKeyCount = kRows * kColumns; ///< key slots: every cell of the scan matrix
constexpr uint8_t kMacroUnits = 32;         ///< macro memory in 128-byte units (4 KiB)
constexpr uint8_t kNoLed = 0xFF;            ///< LED map entry of an empty matrix cell

constexpr int kProfileSlots = 4;
constexpr uint16_t kSlotStride = 25; ///< a slot's block starts at slot × 25 …
constexpr size_t kBlockSize = 26;    ///< … and is 26 bytes long, so neighbours share a byte
/// The active-slot register. It is also byte 0 of slot 0's block: a host write of that block
/// selects slot 0 (the host writes 0 there).
constexpr size_t kActiveSlotAddress = 0;
constexpr size_t kBrightnessByte = 2;
constexpr uint8_t kBrightnessLevels = 5;

/// Notification usages: the host is asked to read the keyboard's state again.
constexpr uint16_t kSyncProfileChanged = 0x0401;
constexpr uint16_t kSyncLightChanged = 0x0402;

/// The key slot of a matrix cell: the firmware scans column by column.
constexpr int SlotOf(int row, int column)
{
    return column * kRows + row;
}
/// The LED position of a matrix cell: the LEDs are wired row by row, 21 to a row.
constexpr int LedOf(int row, int column)
{
    return row * kColumns + column;
}
} // namespace keyboard

/// The keyboard's firmware: the generic command engine over the keyboard's memory.
class KeyboardFirmware : public CommandFirmware
{
  public:
    KeyboardFirmware();
};

class SimKeyboard : public SimPeripheral
{
  public:
    explicit SimKeyboard(SimHidBackend& backend);

    /// The active on-board profile slot.
    int ActiveSlot() const;
    /// Fn + profile key: selects the next on-board profile and asks for a sync (0x0401).
    /// Returns the new slot.
    int PressProfileKey();
    /// Fn + light key: steps the brightness of the active profile (0–4, wrapping) and asks for
    /// a sync (0x0402). Returns the new brightness.
    int PressBrightnessKey();
};

} // namespace t47::sim
