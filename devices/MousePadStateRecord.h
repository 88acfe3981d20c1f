#pragma once
// The lighting state of the mouse pad and of the headset: the 21-byte record the device keeps per
// on-board profile slot, and how the program's record differs from the block on the wire (the
// record holds the light mode index and the speed; the block the firmware code of the mode and
// 4 − speed). Bytes the program does not interpret are carried as last read.

#include "profiles/ProfileRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace t47 {

struct PadStateRecord
{
    static constexpr size_t kSize = 21;
    /// The host reads a little more than the block; the tail is not used.
    static constexpr size_t kReadSize = 26;
    /// The firmware takes each on-board slot's block at slot × 64 and answers reads of it at
    /// slot × 25: its write and read addresses differ.
    static constexpr uint16_t kWriteStride = 64;
    static constexpr uint16_t kReadStride = 25;
    /// Address of the byte that holds the active on-board slot.
    static constexpr uint16_t kActiveSlotAddress = 0;
    static constexpr uint8_t kTopSpeed = 4;

    static constexpr size_t kSlotByte = 0;
    static constexpr size_t kModeByte = 1;
    static constexpr size_t kBrightnessByte = 2;
    static constexpr size_t kSpeedByte = 3;
    static constexpr size_t kMultiColorByte = 5;
    static constexpr size_t kRedByte = 6;
    static constexpr size_t kGreenByte = 7;
    static constexpr size_t kBlueByte = 8;

    std::array<uint8_t, kSize> bytes{};

    uint8_t Slot() const { return bytes[kSlotByte]; }
    uint8_t Mode() const { return bytes[kModeByte]; }
    uint8_t Speed() const { return bytes[kSpeedByte]; }

    static constexpr uint16_t WriteAddress(uint8_t slot) { return static_cast<uint16_t>(slot * kWriteStride); }
    static constexpr uint16_t ReadAddress(uint8_t slot) { return static_cast<uint16_t>(slot * kReadStride); }

    /// Takes mode, brightness, speed, multi-colour flag and colour of a light setting.
    void TakeLight(const LightSetting& light);

    /// The block the device stores: the mode index replaced by its firmware code (an index the
    /// code list does not reach is sent as it is) and the speed as 4 − speed.
    std::array<uint8_t, kSize> ToDeviceBlock(std::span<const int> modeCodes) const;

    /// The record of a block read back (at least kSize bytes): a listed firmware code becomes its
    /// mode index (an unlisted one stays), 4 − speed becomes the speed again.
    static PadStateRecord FromDeviceBlock(std::span<const uint8_t> block, std::span<const int> modeCodes);

    bool operator==(const PadStateRecord&) const = default;
};

} // namespace t47
