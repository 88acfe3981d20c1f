#pragma once
// The lighting state per on-board profile that the mouse pad and the headset keep.

#include "sim/CommandFirmware.h"

#include <cstddef>
#include <cstdint>

namespace t47::sim {

/// The state per on-board profile that the pad and the headset keep: 21 bytes at slot × 64.
/// The host also reads 26 bytes at slot × 25, which meet the state only for slot 0.
namespace lightstate {
constexpr int kProfileSlots = 4;
constexpr uint16_t kSlotStride = 64;
constexpr size_t kStateSize = 21;
constexpr size_t kActiveSlotAddress = 0;
constexpr size_t kBrightnessByte = 2;
constexpr uint8_t kBrightnessLevels = 5;
constexpr size_t kSettingsSize = kProfileSlots * kSlotStride;
constexpr uint16_t kSyncRequest = 0x0401;

/// Fills the states of every slot with `effectCodes[slot]` and the factory look.
void FillFactoryStates(FirmwareMemory& m, const uint8_t (&effectCodes)[kProfileSlots]);
/// Steps the brightness of the active slot (0–4, wrapping); returns the new brightness.
int StepActiveBrightness(CommandFirmware& firmware);
} // namespace lightstate

} // namespace t47::sim
