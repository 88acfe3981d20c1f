/*
 * Converts the lighting record of the pad and headset between the program's form and the device's
 * block. TakeLight fills the record from a light setting, ToDeviceBlock maps the mode index to its
 * firmware code and flips the speed, and FromDeviceBlock undoes both on a block read back.
 */
#include "devices/MousePadStateRecord.h"

#include <algorithm>

namespace t47 {
namespace {

// Speeds travel as 4 − speed in 8 bits; wrapping keeps any byte the device reports through a
// read and a write unchanged.
uint8_t FlipSpeed(uint8_t speed)
{
    // For example, speed 1 goes out as 3. A reported byte 6 becomes 254, and 254 flips back to 6.
    return static_cast<uint8_t>(PadStateRecord::kTopSpeed - speed);
}

} // namespace

void PadStateRecord::TakeLight(const LightSetting& light)
{
    bytes[kModeByte] = light.mode;
    bytes[kBrightnessByte] = light.brightness;
    bytes[kSpeedByte] = light.speed;
    bytes[kMultiColorByte] = light.multiColor;
    bytes[kRedByte] = light.red;
    bytes[kGreenByte] = light.green;
    bytes[kBlueByte] = light.blue;
}

std::array<uint8_t, PadStateRecord::kSize> PadStateRecord::ToDeviceBlock(std::span<const int> modeCodes) const
{
    std::array<uint8_t, kSize> block = bytes;
    // With codes {0, 5, 7}, mode index 2 goes out as 7.
    if (Mode() < modeCodes.size())
        block[kModeByte] = static_cast<uint8_t>(modeCodes[Mode()]);
    block[kSpeedByte] = FlipSpeed(Speed());
    return block;
}

PadStateRecord PadStateRecord::FromDeviceBlock(std::span<const uint8_t> block, std::span<const int> modeCodes)
{
    PadStateRecord record;
    // Only the first 21 bytes are kept, so the tail of a 26-byte read is dropped. A shorter block
    // leaves the remaining bytes at 0.
    std::copy_n(block.begin(), std::min(block.size(), kSize), record.bytes.begin());
    // With duplicate codes in the list, the first match gives the index.
    const auto code = std::find(modeCodes.begin(), modeCodes.end(), record.Mode());
    if (code != modeCodes.end())
        record.bytes[kModeByte] = static_cast<uint8_t>(code - modeCodes.begin());
    record.bytes[kSpeedByte] = FlipSpeed(record.Speed());
    return record;
}

} // namespace t47
