/*
 * Holds each on-board profile's lighting state in a settings image laid out by the write view (64
 * bytes per slot) and answers host reads through the narrower 25-byte read view. The fill builds
 * the image, the brightness step edits it for a button press, and the read translates view offsets
 * back into the 64-byte layout.
 */
#include "sim/SimLightState.h"

#include <algorithm>
#include <array>

namespace t47::sim {

namespace lightstate {

void FillFactoryStates(FirmwareMemory& m, const uint8_t (&effectCodes)[kProfileSlots])
{
    m.settings.assign(kSettingsSize, 0);
    for (int slot = 0; slot < kProfileSlots; ++slot) {
        // Effect, full brightness, middle speed (sent as 4 − speed), multi-colour rainbow red.
        // Bytes 4 and 9–20 are the firmware's own and start at 0.
        const std::array<uint8_t, 8> look = {effectCodes[slot], 4, 2, 0, 1, 0xFF, 0x00, 0x00};
        // Each look lands at bytes 1–8 of its slot, e.g. slot 2 at addresses 129–136.
        std::copy(look.begin(), look.end(), m.settings.begin() + slot * kSlotStride + 1);
    }
    m.settings[kActiveSlotAddress] = 0;
}

int StepActiveBrightness(CommandFirmware& firmware)
{
    int brightness = 0;
    firmware.EditMemory([&](FirmwareMemory& m) {
        // Active register 2 gives address 2 × 64 + 2 = 130; a brightness of 4 wraps to 0.
        const size_t address = m.settings[kActiveSlotAddress] % kProfileSlots * kSlotStride + kBrightnessByte;
        brightness = (m.settings[address] + 1) % kBrightnessLevels;
        m.settings[address] = static_cast<uint8_t>(brightness);
    });
    return brightness;
}

bool ReadStateView(const FirmwareMemory& m, const CommandPacket& request, CommandPacket& answer)
{
    const size_t offset = request.Offset();
    const size_t length = request.Length();
    // Only the start is bounded (4 × 25 = 100), so a 20-byte read from 90 passes and its last 10
    // bytes read 0.
    if (length > packet::kMaxData || offset >= static_cast<size_t>(kProfileSlots) * kReadStride)
        return false;
    uint8_t* data = answer.Bytes() + packet::kDataByte;
    for (size_t i = 0; i < length; ++i) {
        const size_t slot = (offset + i) / kReadStride;
        const size_t byte = (offset + i) % kReadStride;
        // View offset 30 is slot 1, byte 5, which is address 69.
        const size_t address = slot * kSlotStride + byte;
        const bool kept = slot < static_cast<size_t>(kProfileSlots) && byte < kStateSize;
        data[i] = kept && address < m.settings.size() ? m.settings[address] : 0;
    }
    return true;
}

} // namespace lightstate

} // namespace t47::sim
