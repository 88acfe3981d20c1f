/*
 * Encodes and decodes the SDK protocol's little-endian fields and blocks. ByteWriter appends
 * fields to one growing vector, and PatchU32 fills in a size that is only known once the block is
 * written. ByteReader hands out bytes through Take, which marks the reader failed on the first
 * short read, so callers can read a run of fields and check Ok() once at the end.
 * WriteControllerData and WriteModeData add optional fields according to the protocol version, and
 * ReadModeData mirrors WriteModeData field for field, so the two must change together.
 */
#include "sdk/SdkWire.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace t47::sdk {

// Low byte first: 0x1234 is written as 34 12.
void ByteWriter::U16(uint16_t value)
{
    bytes_.push_back(static_cast<uint8_t>(value));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::U32(uint32_t value)
{
    // Four bytes, lowest first: 0x11223344 goes out as 44 33 22 11.
    for (int shift = 0; shift < 32; shift += 8)
        bytes_.push_back(static_cast<uint8_t>(value >> shift));
}

void ByteWriter::String(std::string_view text)
{
    // The length counts the NUL, so the longest text is one byte short of the u16's range; a
    // NUL inside the text would end it early for every reader, so the text stops there.
    text = text.substr(0, std::min(text.find('\0'), size_t{std::numeric_limits<uint16_t>::max() - 1}));
    // With no NUL in the text, find returns npos and the cap of 65534 applies. "abc" becomes 04
    // 00, the three characters, then 00: the length of 4 counts the trailing NUL.
    U16(static_cast<uint16_t>(text.size() + 1));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
}

// A colour takes four bytes: red, green, blue and a zero pad byte, which ByteReader::Colour drops
// on reading.
void ByteWriter::Colour(const Rgb& colour)
{
    bytes_.push_back(colour.red);
    bytes_.push_back(colour.green);
    bytes_.push_back(colour.blue);
    bytes_.push_back(0);
}

// Same byte order as U32. at() throws std::out_of_range when offset + 3 lies past the end, instead
// of writing outside the buffer.
void ByteWriter::PatchU32(size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes_.at(offset + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> (8 * i));
}

bool ByteReader::Take(size_t count, const uint8_t*& at)
{
    // offset_ never passes the size, so the subtraction cannot wrap. With 10 bytes and offset 8, a
    // request for 4 fails. Once failed_ is set, every later Take fails, even one for 0 bytes.
    if (failed_ || bytes_.size() - offset_ < count) {
        failed_ = true;
        return false;
    }
    at = bytes_.data() + offset_;
    offset_ += count;
    return true;
}

bool ByteReader::U16(uint16_t& value)
{
    const uint8_t* at = nullptr;
    if (!Take(2, at))
        return false;
    value = static_cast<uint16_t>(at[0] | (at[1] << 8));
    return true;
}

bool ByteReader::U32(uint32_t& value)
{
    const uint8_t* at = nullptr;
    if (!Take(4, at))
        return false;
    value = static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
            (static_cast<uint32_t>(at[3]) << 24);
    return true;
}

bool ByteReader::I32(int32_t& value)
{
    uint32_t raw = 0;
    if (!U32(raw))
        return false;
    // Two's complement reinterpretation: the bytes FF FF FF FF read as -1.
    value = static_cast<int32_t>(raw);
    return true;
}

bool ByteReader::String(std::string& text)
{
    uint16_t length = 0;
    const uint8_t* at = nullptr;
    // The length is taken as sent, so a length larger than the bytes left fails the read and
    // leaves `text` untouched.
    if (!U16(length) || !Take(length, at))
        return false;
    // The length counts a NUL; a client that leaves it out or puts one early still names
    // only what comes before the first NUL.
    const auto* chars = reinterpret_cast<const char*>(at);
    // strnlen stops at the first NUL within `length`; a length of 0 gives an empty string.
    text.assign(chars, strnlen(chars, length));
    return true;
}

bool ByteReader::Colour(Rgb& colour)
{
    const uint8_t* at = nullptr;
    if (!Take(4, at))
        return false;
    // The fourth byte is the pad and is not kept.
    colour = {at[0], at[1], at[2]};
    return true;
}

bool ByteReader::Skip(size_t count)
{
    const uint8_t* at = nullptr;
    return Take(count, at);
}

std::vector<uint8_t> EncodePacket(uint32_t deviceIndex, PacketId id, std::span<const uint8_t> payload)
{
    ByteWriter out;
    // Header: the magic bytes, then the device index, the packet id and the payload length as u32,
    // then the payload itself.
    out.Bytes(kMagic);
    out.U32(deviceIndex);
    out.U32(static_cast<uint32_t>(id));
    out.U32(static_cast<uint32_t>(payload.size()));
    out.Bytes(payload);
    return out.Take();
}

namespace {

uint16_t Count16(size_t count)
{
    // Caps a count at 65535. Callers then write only that many elements, so the count on the wire
    // and the elements that follow agree.
    return static_cast<uint16_t>(std::min<size_t>(count, std::numeric_limits<uint16_t>::max()));
}

void WriteZoneData(ByteWriter& out, const ZoneDescription& zone, uint32_t version)
{
    out.String(zone.name);
    out.I32(static_cast<int32_t>(zone.type));
    out.U32(zone.ledsMin);
    out.U32(zone.ledsMax);
    out.U32(zone.ledsCount);
    // The product is taken in size_t, and the matrix is only written when this exact number of
    // cells is present.
    const size_t cells = static_cast<size_t>(zone.matrixHeight) * zone.matrixWidth;
    // Without a complete matrix, the length 0 says there is no map. Example: 6 × 22 gives 132
    // cells and a length of 4 × (132 + 2) = 536.
    if (zone.type == ZoneType::Matrix && cells != 0 && cells == zone.matrix.size()) {
        // The map's length counts its height and width words too.
        out.U16(static_cast<uint16_t>(4 * (cells + 2)));
        out.U32(zone.matrixHeight);
        out.U32(zone.matrixWidth);
        for (uint32_t cell : zone.matrix)
            out.U32(cell);
    } else {
        out.U16(0);
    }
    if (version >= 4)
        out.U16(0); // no segments
    if (version >= 5)
        out.U32(0); // zone flags
}

} // namespace

void WriteModeData(ByteWriter& out, const ModeDescription& mode, uint32_t version)
{
    out.String(mode.name);
    out.I32(mode.value);
    out.U32(mode.flags);
    out.U32(mode.speedMin);
    out.U32(mode.speedMax);
    if (version >= 3) {
        out.U32(mode.brightnessMin);
        out.U32(mode.brightnessMax);
    }
    out.U32(mode.colorsMin);
    out.U32(mode.colorsMax);
    out.U32(mode.speed);
    if (version >= 3)
        out.U32(mode.brightness);
    out.U32(mode.direction);
    out.U32(static_cast<uint32_t>(mode.colorMode));
    const uint16_t colours = Count16(mode.colors.size());
    out.U16(colours);
    for (uint16_t i = 0; i < colours; ++i)
        out.Colour(mode.colors[i]);
}

std::vector<uint8_t> WriteControllerData(const ControllerDescription& controller, uint32_t version)
{
    // Versions above kHighestProtocol are written in the kHighestProtocol layout, which keeps
    // every later version check consistent.
    version = std::min(version, kHighestProtocol);
    ByteWriter out;
    out.U32(0); // the block's size, counting itself; known at the end
    out.I32(static_cast<int32_t>(controller.type));
    out.String(controller.name);
    // The vendor string exists only from protocol 1 on; writing it earlier would shift every
    // following field.
    if (version >= 1)
        out.String(controller.vendor);
    out.String(controller.description);
    out.String(controller.version);
    out.String(controller.serial);
    out.String(controller.location);
    const uint16_t modes = Count16(controller.modes.size());
    out.U16(modes);
    out.I32(controller.activeMode);
    for (uint16_t i = 0; i < modes; ++i)
        WriteModeData(out, controller.modes[i], version);
    const uint16_t zones = Count16(controller.zones.size());
    out.U16(zones);
    for (uint16_t i = 0; i < zones; ++i)
        WriteZoneData(out, controller.zones[i], version);
    const uint16_t leds = Count16(controller.leds.size());
    out.U16(leds);
    for (uint16_t i = 0; i < leds; ++i) {
        out.String(controller.leds[i].name);
        out.U32(controller.leds[i].value);
    }
    const uint16_t colours = Count16(controller.colors.size());
    out.U16(colours);
    for (uint16_t i = 0; i < colours; ++i)
        out.Colour(controller.colors[i]);
    // These trailing fields exist only from protocol 5 on.
    if (version >= 5) {
        out.U16(0); // no alternative LED names
        out.U32(kControllerFlagLocal);
    }
    // out.Size() includes the leading u32 written as 0, so the patched size counts itself.
    out.PatchU32(0, static_cast<uint32_t>(out.Size()));
    return out.Take();
}

std::optional<ModeDescription> ReadModeData(ByteReader& in, uint32_t version)
{
    // The field reads below ignore their results. The first short read marks the reader failed,
    // every later read fails with it, and the check on the colour count or Ok() below turns that
    // into nullopt.
    ModeDescription mode;
    uint32_t colorMode = 0;
    in.String(mode.name);
    in.I32(mode.value);
    in.U32(mode.flags);
    in.U32(mode.speedMin);
    in.U32(mode.speedMax);
    if (version >= 3) {
        in.U32(mode.brightnessMin);
        in.U32(mode.brightnessMax);
    }
    in.U32(mode.colorsMin);
    in.U32(mode.colorsMax);
    in.U32(mode.speed);
    if (version >= 3)
        in.U32(mode.brightness);
    in.U32(mode.direction);
    in.U32(colorMode);
    uint16_t colours = 0;
    // The count is checked against the bytes left before resizing, at 4 bytes per colour. A count
    // of 65535 sent with a few bytes is therefore refused without allocating 65535 colours.
    if (!in.U16(colours) || in.Remaining() < size_t{colours} * 4)
        return std::nullopt;
    mode.colorMode = static_cast<ColorMode>(colorMode);
    mode.colors.resize(colours);
    for (Rgb& colour : mode.colors)
        in.Colour(colour);
    if (!in.Ok())
        return std::nullopt;
    return mode;
}

std::optional<ModeChange> ReadModeChange(std::span<const uint8_t> payload, uint32_t version)
{
    // The leading size is not trusted: clients disagree whether it counts itself. The block
    // must fit the payload, which is what is checked.
    ByteReader in(payload);
    uint32_t declaredSize = 0;
    ModeChange change;
    // declaredSize is read only to step over it.
    if (!in.U32(declaredSize) || !in.U32(change.modeIndex))
        return std::nullopt;
    std::optional<ModeDescription> mode = ReadModeData(in, version);
    if (!mode)
        return std::nullopt;
    change.mode = std::move(*mode);
    return change;
}

std::vector<uint8_t> EmptyListPayload()
{
    ByteWriter out;
    // 6 is the u32 size itself (4 bytes) plus the u16 count (2 bytes).
    out.U32(6);
    out.U16(0);
    return out.Take();
}

} // namespace t47::sdk
