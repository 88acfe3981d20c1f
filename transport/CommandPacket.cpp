/*
 * Builds and reads the fixed 64-byte packet in place. The constructor zeroes it and sets the
 * report ID and command, and the setters fill in length, offset and data. Seal must come last,
 * because the checksum covers bytes 3..63, which those setters write.
 */
#include "transport/CommandPacket.h"

#include <algorithm>

namespace t47 {

CommandPacket::CommandPacket(Command command)
{
    bytes_.fill(0);
    bytes_[packet::kReportIdByte] = packet::kReportId;
    bytes_[packet::kCommandByte] = static_cast<uint8_t>(command);
}

void CommandPacket::SetOffset(uint16_t offset)
{
    // Little-endian: offset 0x1234 puts 0x34 in byte 5 and 0x12 in byte 6.
    bytes_[packet::kOffsetByte] = static_cast<uint8_t>(offset & 0xFF);
    bytes_[packet::kOffsetByte + 1] = static_cast<uint8_t>(offset >> 8);
}

uint16_t CommandPacket::Offset() const
{
    return static_cast<uint16_t>(bytes_[packet::kOffsetByte] | (bytes_[packet::kOffsetByte + 1] << 8));
}

size_t CommandPacket::SetData(std::span<const uint8_t> data)
{
    // Longer input is cut to 56 bytes, and data bytes past the copied count keep what they held
    // before.
    const size_t count = std::min(data.size(), packet::kMaxData);
    std::copy_n(data.begin(), count, bytes_.begin() + packet::kDataByte);
    return count;
}

uint16_t CommandPacket::ComputeChecksum(std::span<const uint8_t, packet::kSize> bytes)
{
    unsigned sum = 0;
    for (size_t i = packet::kChecksumFrom; i < packet::kSize; ++i)
        sum += bytes[i];
    // The sum is at most 61 × 255 = 15555, so the mask never drops bits.
    return static_cast<uint16_t>(sum & 0xFFFF);
}

void CommandPacket::Seal()
{
    const uint16_t sum = ComputeChecksum(bytes_);
    bytes_[packet::kChecksumByte] = static_cast<uint8_t>(sum & 0xFF);
    bytes_[packet::kChecksumByte + 1] = static_cast<uint8_t>(sum >> 8);
}

uint16_t CommandPacket::Checksum() const
{
    return static_cast<uint16_t>(bytes_[packet::kChecksumByte] | (bytes_[packet::kChecksumByte + 1] << 8));
}

bool CommandPacket::ChecksumValid() const
{
    return Checksum() == ComputeChecksum(bytes_);
}

} // namespace t47
