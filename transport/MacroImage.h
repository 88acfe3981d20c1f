#pragma once
// The on-device macro image: a header, an offset table and one record of 4-byte events per
// macro, built from the macros a key table refers to, in the order of the used-macro list.
//
//   0  magic 0x55AA (AA 55)      2  total length        4  macro count N
//   6  10 reserved bytes        16  N record offsets    16 + 2N  records
//   record: event count E, 2 reserved bytes, E events of {delay lo, delay hi, type|down, button}

#include "transport/MacroEvent.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace t47 {

class CommandChannel;

namespace macroimage {
constexpr uint16_t kMagic = 0x55AA;
constexpr size_t kHeaderSize = 16;
constexpr size_t kOffsetEntrySize = 2;
constexpr size_t kRecordHeaderSize = 4;
constexpr size_t kEventSize = 4;
constexpr uint8_t kDownFlag = 0x80;
constexpr size_t kMemoryUnit = 128;  ///< device information byte 6 counts macro memory in these
} // namespace macroimage

using MacroEvents = std::vector<MacroEvent>;

/// The 4-byte wire form of one event ("Delay" read as decimal text, clamped to 16 bits).
std::array<uint8_t, 4> EncodeMacroEvent(const MacroEvent& event);

/// The whole image for `macros` in list order.
std::vector<uint8_t> BuildMacroImage(const std::vector<MacroEvents>& macros);

/// How many 4-byte events must go for an image of `imageLength` to fit `capacity` bytes:
/// 0 when it fits, else (imageLength - capacity) / 4 + 1.
int MacroEventsOverCapacity(size_t imageLength, size_t capacity);

/// Builds the image and, when it fits in `capacity` bytes, sends it between BeginTransfer and
/// EndTransfer. Returns 0 when sent; the positive number of events to remove when it does not
/// fit (nothing sent); a negative result when the transfer failed (the channel's negative
/// result code, or -1 when the device did not answer).
int SendMacroImage(CommandChannel& channel, const std::vector<MacroEvents>& macros, size_t capacity);

} // namespace t47
