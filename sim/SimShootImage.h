#pragma once
// The mouse firmware's reading of the recoil (shoot) image the host writes with command 0x17: a
// 16-byte header (magic bytes AA 55, total length and entry count, little-endian, ten reserved
// bytes), one 2-byte offset per entry, and per entry a record of its event count, two reserved
// bytes and 4-byte events (delay, type with the "down" flag in bit 7, button). Written from the
// wire format alone, so that tests compare what the program sent with what a mouse would run.

#include <cstdint>
#include <optional>
#include <vector>

namespace t47::sim {

/// One event as the firmware plays it.
struct ShootEvent
{
    uint16_t delay = 0;
    uint8_t type = 0; ///< bits 0–6 of the type byte
    bool down = false;
    uint8_t button = 0;
    bool operator==(const ShootEvent&) const = default;
};

/// The entries (weapons) of a shoot image, each its events in order; nothing when the bytes are no
/// image: wrong magic, a length or offset outside the bytes, or a record running past the length.
std::optional<std::vector<std::vector<ShootEvent>>> ReadShootImage(const std::vector<uint8_t>& bytes);

} // namespace t47::sim
