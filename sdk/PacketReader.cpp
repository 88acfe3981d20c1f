/*
 * Holds a client's bytes in buffer_ from start_ onward and cuts them into packets. Next first
 * drops anything before a magic, then reads the header's little-endian fields: device index at
 * offset 4, id at 8 and payload size at 12. A packet is handed out once kHeaderSize plus its size
 * is buffered. A size above maxPayload_ makes it skip only the magic's bytes and search again.
 */
#include "sdk/PacketReader.h"

#include <algorithm>
#include <cstring>

namespace t47::sdk {

namespace {

uint32_t ReadU32(const uint8_t* at)
{
    // Little-endian: bytes 01 00 00 00 read as 1.
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

} // namespace

void PacketReader::Append(std::span<const uint8_t> bytes)
{
    // Consumed bytes are given back before the buffer grows, so it stays near one packet.
    if (start_ > 0 && start_ * 2 >= buffer_.size()) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void PacketReader::Drop(size_t count)
{
    start_ += count;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
}

void PacketReader::Resynchronise()
{
    const uint8_t* data = buffer_.data() + start_;
    const size_t size = Buffered();
    size_t at = 0;
    for (; at < size; ++at) {
        // Near the end only the bytes left are compared, so a magic split across two Append calls
        // stays buffered. On an empty buffer at stays 0 and nothing is dropped.
        const size_t piece = std::min(kMagic.size(), size - at);
        if (std::memcmp(data + at, kMagic.data(), piece) == 0)
            break;
    }
    skipped_ += at;
    Drop(at);
}

std::optional<Packet> PacketReader::Next()
{
    for (;;) {
        Resynchronise();
        if (Buffered() < kHeaderSize)
            return std::nullopt;
        const uint8_t* header = buffer_.data() + start_;
        const uint32_t size = ReadU32(header + 12);
        if (size > maxPayload_) {
            // Not a header we take: step past its magic and look for the next one.
            ++oversize_;
            skipped_ += kMagic.size();
            Drop(kMagic.size());
            continue;
        }
        // The header stays buffered until the whole payload arrives.
        if (Buffered() < kHeaderSize + size)
            return std::nullopt;
        Packet packet;
        packet.deviceIndex = ReadU32(header + 4);
        packet.id = ReadU32(header + 8);
        packet.payload.assign(header + kHeaderSize, header + kHeaderSize + size);
        Drop(kHeaderSize + size);
        return packet;
    }
}

} // namespace t47::sdk
