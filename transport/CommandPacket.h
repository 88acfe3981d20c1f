#pragma once
// The 64-byte command / response packet every configuration exchange uses, identical in both
// directions: report ID, checksum, command code, data length, offset, status, 56 data bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace t47 {

namespace packet {
constexpr size_t kSize = 64;
constexpr uint8_t kReportId = 0x04;
constexpr size_t kReportIdByte = 0;
constexpr size_t kChecksumByte = 1;  ///< 16-bit little-endian, bytes 1 and 2
constexpr size_t kCommandByte = 3;
constexpr size_t kLengthByte = 4;
constexpr size_t kOffsetByte = 5;  ///< 16-bit little-endian, bytes 5 and 6
constexpr size_t kStatusByte = 7;
constexpr size_t kDataByte = 8;
constexpr size_t kMaxData = kSize - kDataByte;  ///< 56
constexpr size_t kChecksumFrom = 3;             ///< the checksum adds bytes 3..63

constexpr uint8_t kStatusRefused = 0xFF;   ///< result -102
constexpr uint8_t kStatusRejected = 0xFE;  ///< result -103
constexpr uint8_t kNoDeviceEcho = 0xAA;    ///< receiver: nothing behind it
constexpr uint8_t kLinkReachable = 0xFF;   ///< QueryLink answer in data byte 0
} // namespace packet

/// Command codes of the command set.
enum class Command : uint8_t {
    BeginTransfer = 0x01,
    EndTransfer = 0x02,
    ReadDeviceInfo = 0x03,
    ReadSettings = 0x05,
    WriteSettings = 0x06,
    ReadKeyTable = 0x07,
    WriteKeyTable = 0x09,
    WriteKeyLightMask = 0x0B,
    StreamLightData = 0x12,
    WriteMacroImage = 0x15,
    WriteShootImage = 0x17,
    ReadWirelessStatus = 0x1A,
    ReadKeyLightMap = 0x1B,
    EnterHostLighting = 0x1C,
    QueryLink = 0xAA,
};

/// Result codes of the channel and the command operations.
enum CommandResult : int {
    kResultSuccess = 1,
    kResultNoAnswer = 0,           ///< not connected, or the (last) read failed or timed out
    kResultWriteFailed = -1,       ///< the write failed or timed out
    kResultNoDevice = -101,        ///< receiver answered 0xAA: no device behind it
    kResultStatusRefused = -102,   ///< device status byte 0xFF
    kResultStatusRejected = -103,  ///< device status byte 0xFE
    kResultBadBase = -201,         ///< WriteKeyTable with a base other than 0
};

class CommandPacket {
public:
    CommandPacket() { bytes_.fill(0); }
    /// A request: report ID and command set, everything else zero.
    explicit CommandPacket(Command command);

    void SetLength(uint8_t length) { bytes_[packet::kLengthByte] = length; }
    void SetOffset(uint16_t offset);
    /// Copies up to 56 bytes into the data area; returns how many were copied.
    size_t SetData(std::span<const uint8_t> data);
    /// Computes the checksum; call after every other byte is in place.
    void Seal();

    uint8_t CommandCode() const { return bytes_[packet::kCommandByte]; }
    uint8_t Length() const { return bytes_[packet::kLengthByte]; }
    uint16_t Offset() const;
    uint8_t Status() const { return bytes_[packet::kStatusByte]; }
    uint16_t Checksum() const;
    std::span<const uint8_t> Data() const { return {bytes_.data() + packet::kDataByte, packet::kMaxData}; }

    uint8_t* Bytes() { return bytes_.data(); }
    const uint8_t* Bytes() const { return bytes_.data(); }
    static constexpr size_t Size() { return packet::kSize; }

    /// Sum of bytes 3..63 as unsigned values, truncated to 16 bits.
    static uint16_t ComputeChecksum(std::span<const uint8_t, packet::kSize> bytes);
    /// True when the stored checksum matches the bytes.
    bool ChecksumValid() const;

private:
    std::array<uint8_t, packet::kSize> bytes_;
};

} // namespace t47
