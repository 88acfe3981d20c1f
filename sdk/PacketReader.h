#pragma once
// Cuts a client's byte stream into packets. Bytes come in pieces of any size; a packet is given
// out once its header and whole payload are there. A header without the magic is skipped up to
// the next "ORGB" (resynchronisation), and so is a header announcing a payload above the cap:
// the reader never holds more than one capped packet, whatever the client sends.

#include "sdk/SdkProtocol.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace t47::sdk {

struct Packet
{
    uint32_t deviceIndex = 0;
    uint32_t id = 0;
    std::vector<uint8_t> payload;
};

class PacketReader
{
  public:
    explicit PacketReader(uint32_t maxPayload = kMaxPayload) : maxPayload_(maxPayload) {}

    void Append(std::span<const uint8_t> bytes);
    /// The next whole packet, or nullopt until more bytes come.
    std::optional<Packet> Next();

    /// Bytes held for a packet not yet whole.
    size_t Buffered() const { return buffer_.size() - start_; }
    /// Bytes thrown away while looking for a header; headers refused for their size.
    uint64_t SkippedBytes() const { return skipped_; }
    uint64_t OversizeHeaders() const { return oversize_; }

  private:
    /// Drops bytes until the buffer starts with the magic or with a piece of it at the end.
    void Resynchronise();
    void Drop(size_t count);

    uint32_t maxPayload_;
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;
    uint64_t skipped_ = 0;
    uint64_t oversize_ = 0;
};

} // namespace t47::sdk
