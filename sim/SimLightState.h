#pragma once
// The lighting state per on-board profile that the mouse pad and the headset keep.

#include "sim/CommandFirmware.h"

#include <cstddef>
#include <cstdint>

namespace t47::sim {

/// The state per on-board profile that the pad and the headset keep. The firmware takes a
/// slot's 21 bytes at slot × 64 (its write view) and answers reads of them at slot × 25 (its read
/// view: records of 25 bytes whose bytes 21–24 it does not keep and reads as 0). Address 0 is the
/// active slot in both views: it is byte 0 of slot 0's state.
namespace lightstate {
constexpr int kProfileSlots = 4;
constexpr uint16_t kSlotStride = 64;
constexpr uint16_t kReadStride = 25;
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
/// A settings read through the read view. Reads that start beyond the last slot's record are
/// refused; bytes past the view read 0.
bool ReadStateView(const FirmwareMemory& m, const CommandPacket& request, CommandPacket& answer);

/// The command firmware of a kind that keeps these states.
class LightStateFirmware : public CommandFirmware
{
  protected:
    bool ReadSettings(const FirmwareMemory& memory, const CommandPacket& request, CommandPacket& answer) override
    {
        return ReadStateView(memory, request, answer);
    }
};
} // namespace lightstate

} // namespace t47::sim
