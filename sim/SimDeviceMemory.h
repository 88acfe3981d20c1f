#pragma once
// Pieces the emulated devices share when they lay out their factory memory: the fields of the
// information block they fill, 3-byte key assignments and little-endian values.

#include "sim/CommandFirmware.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace t47::sim {

/// Information block fields. Bytes 0–3 are the emulator's own choice (the host stores but
/// does not read them): product ID and firmware version, little-endian.
namespace info {
constexpr size_t kProductIdByte = 0;
constexpr size_t kVersionByte = 2;
constexpr size_t kKeyCountByte = 5;
constexpr size_t kMacroUnitsByte = 6;
constexpr size_t kDpiStepByte = 11;
constexpr size_t kHighestStepByte = 12; ///< 16-bit
constexpr size_t kLowestDpiByte = 14;   ///< 16-bit
} // namespace info

/// One key-table entry: assignment type and two code bytes.
struct KeyBytes
{
    uint8_t type = 0;
    uint8_t high = 0;
    uint8_t low = 0;
    constexpr bool operator==(const KeyBytes&) const = default;
};

inline void PutLe16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    bytes.at(at) = static_cast<uint8_t>(value & 0xFF);
    bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

inline void PutKey(std::vector<uint8_t>& table, int slot, KeyBytes key)
{
    const size_t at = static_cast<size_t>(slot) * 3;
    table.at(at) = key.type;
    table.at(at + 1) = key.high;
    table.at(at + 2) = key.low;
}

inline void FillInfoHeader(FirmwareMemory& m, uint16_t productId, uint16_t version)
{
    m.info[info::kProductIdByte] = static_cast<uint8_t>(productId & 0xFF);
    m.info[info::kProductIdByte + 1] = static_cast<uint8_t>(productId >> 8);
    m.info[info::kVersionByte] = static_cast<uint8_t>(version & 0xFF);
    m.info[info::kVersionByte + 1] = static_cast<uint8_t>(version >> 8);
}

} // namespace t47::sim
