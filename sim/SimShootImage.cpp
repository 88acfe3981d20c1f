/*
 * Turns a shoot image's bytes into one event list per entry, or nothing when the bytes are
 * malformed. The header is checked first, then the offset table is walked; each record's count and
 * events are read only after a bounds check against the declared length.
 */
#include "sim/SimShootImage.h"

namespace t47::sim {
namespace {

constexpr uint8_t kMagicLow = 0xAA;
constexpr uint8_t kMagicHigh = 0x55;
constexpr size_t kHeaderSize = 16;
constexpr size_t kOffsetSize = 2;
constexpr size_t kRecordHeaderSize = 4;
constexpr size_t kEventSize = 4;
constexpr uint8_t kDownFlag = 0x80;

uint16_t Word(const std::vector<uint8_t>& bytes, size_t at)
{
    // Little-endian: the caller must ensure `at + 1` is inside `bytes`.
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

} // namespace

std::optional<std::vector<std::vector<ShootEvent>>> ReadShootImage(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < kHeaderSize || bytes[0] != kMagicLow || bytes[1] != kMagicHigh)
        return std::nullopt;
    const size_t length = Word(bytes, 2);
    const size_t entries = Word(bytes, 4);
    // Since `length` never exceeds the buffer, every later check against `length` also keeps reads
    // inside `bytes`; three entries need 16 + 6 = 22 bytes.
    if (length > bytes.size() || kHeaderSize + entries * kOffsetSize > length)
        return std::nullopt;
    std::vector<std::vector<ShootEvent>> image;
    for (size_t entry = 0; entry < entries; ++entry) {
        const size_t record = Word(bytes, kHeaderSize + entry * kOffsetSize);
        if (record + kRecordHeaderSize > length)
            return std::nullopt;
        const size_t count = Word(bytes, record);
        // A record at 100 holding two events needs 100 + 4 + 8 = 112 bytes within `length`.
        if (record + kRecordHeaderSize + count * kEventSize > length)
            return std::nullopt;
        std::vector<ShootEvent> events;
        for (size_t e = 0; e < count; ++e) {
            const size_t at = record + kRecordHeaderSize + e * kEventSize;
            // Bit 7 becomes `down` and is cleared from `type`, so 0x83 gives type 3 with `down`
            // true.
            events.push_back({Word(bytes, at), static_cast<uint8_t>(bytes[at + 2] & ~kDownFlag),
                              (bytes[at + 2] & kDownFlag) != 0, bytes[at + 3]});
        }
        image.push_back(std::move(events));
    }
    return image;
}

} // namespace t47::sim
