#pragma once
// The byte layouts of the SDK protocol, written once: packet headers, the controller data block
// at protocol versions 0 to 5 and the mode block that clients send with a mode change. Readers
// check every count against the bytes that are there and never read past them.

#include "sdk/SdkTypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace t47::sdk {

/// Appends little-endian fields.
class ByteWriter
{
  public:
    void U8(uint8_t value) { bytes_.push_back(value); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    /// u16 length counting the NUL, the bytes, the NUL. A text too long for the length is cut.
    void String(std::string_view text);
    void Colour(const Rgb& colour);
    void Bytes(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    /// Overwrites the u32 at `offset` (a size known only at the end).
    void PatchU32(size_t offset, uint32_t value);
    size_t Size() const { return bytes_.size(); }
    std::vector<uint8_t>& Bytes() { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
};

/// Takes little-endian fields from a span; once a read runs past the end every further read
/// fails too and Ok() is false.
class ByteReader
{
  public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool U16(uint16_t& value);
    bool U32(uint32_t& value);
    bool I32(int32_t& value);
    bool String(std::string& text);
    bool Colour(Rgb& colour);
    bool Skip(size_t count);
    size_t Remaining() const { return failed_ ? 0 : bytes_.size() - offset_; }
    bool Ok() const { return !failed_; }

  private:
    bool Take(size_t count, const uint8_t*& at);
    std::span<const uint8_t> bytes_;
    size_t offset_ = 0;
    bool failed_ = false;
};

/// A whole packet: header and payload.
std::vector<uint8_t> EncodePacket(uint32_t deviceIndex, PacketId id, std::span<const uint8_t> payload = {});

/// The answer to "controller data": a u32 size of the whole block (counting itself) and the
/// device data at `version` (0 to kHighestProtocol; higher is written as kHighestProtocol).
std::vector<uint8_t> WriteControllerData(const ControllerDescription& controller, uint32_t version);
/// One mode block at `version`.
void WriteModeData(ByteWriter& out, const ModeDescription& mode, uint32_t version);
/// Reads one mode block at `version`; nullopt when the bytes end early or a count does not fit.
std::optional<ModeDescription> ReadModeData(ByteReader& in, uint32_t version);

/// What a client sends with "update mode" and "save mode".
struct ModeChange
{
    uint32_t modeIndex = 0;
    ModeDescription mode;
};
/// Reads the payload of an update-mode or save-mode packet (size, mode index, mode block).
std::optional<ModeChange> ReadModeChange(std::span<const uint8_t> payload, uint32_t version);

/// An empty list answer (profiles, plugins): the block's size (6, counting itself) and a count of 0.
std::vector<uint8_t> EmptyListPayload();

} // namespace t47::sdk
