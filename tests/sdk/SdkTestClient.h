/*
 * Speaks the SDK protocol from the client side without using the server's code. Bytes assembles
 * little-endian fields and length-prefixed strings, ClientPacket wraps a payload in the 16-byte
 * header, and SplitPackets cuts server output back into packets. Cursor and ReadControllerBlock
 * decode a controller description at a chosen protocol version, and ModePayload builds the
 * update-mode request in the field order the reader expects. Reads fail soft: Cursor marks itself
 * not ok and returns zeros, and ReadControllerBlock rejects the result only at the end.
 */
#pragma once
// The client side of the SDK protocol, written for the tests from the protocol's documentation
// and not from the server's writers: request packets as a client builds them and a reader of
// the controller data block at each protocol version.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace t47::sdktest {

// Little-endian writer; each call appends to `data` and returns itself so calls chain.
struct Bytes
{
    std::vector<uint8_t> data;
    Bytes& u8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    // Low byte first: u16(0x1234) appends 34 12, and u32 writes its low half before its high half.
    Bytes& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
    Bytes& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
    // The length prefix counts the trailing NUL, so "desk" is written as 05 00 followed by the
    // four letters and 00.
    Bytes& str(const std::string& s)
    {
        u16(static_cast<uint16_t>(s.size() + 1));
        data.insert(data.end(), s.begin(), s.end());
        return u8(0);
    }
    // Red, green, blue, then a zero pad byte, so read back as a u32 the red channel sits in the
    // low byte.
    Bytes& rgb(uint8_t r, uint8_t g, uint8_t b) { return u8(r).u8(g).u8(b).u8(0); }
    Bytes& raw(const std::vector<uint8_t>& more)
    {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
};

/// A whole packet as a client sends it.
inline std::vector<uint8_t> ClientPacket(uint32_t device, uint32_t id, const std::vector<uint8_t>& payload = {})
{
    Bytes b;
    // The header is the four magic letters followed by device index, packet id and payload size,
    // each a little-endian u32: 16 bytes in all.
    b.u8('O').u8('R').u8('G').u8('B').u32(device).u32(id).u32(static_cast<uint32_t>(payload.size()));
    return b.raw(payload).data;
}

struct ParsedPacket
{
    uint32_t device = 0;
    uint32_t id = 0;
    std::vector<uint8_t> payload;
};

/// Splits the server's output into packets; nullopt when it is not a clean run of packets.
inline std::optional<std::vector<ParsedPacket>> SplitPackets(const std::vector<uint8_t>& bytes)
{
    std::vector<ParsedPacket> packets;
    size_t at = 0;
    auto u32 = [&](size_t o) {
        return static_cast<uint32_t>(bytes[o]) | (static_cast<uint32_t>(bytes[o + 1]) << 8) |
               (static_cast<uint32_t>(bytes[o + 2]) << 16) | (static_cast<uint32_t>(bytes[o + 3]) << 24);
    };
    // Each packet needs a full header with the magic and then its whole payload. Any short or
    // foreign run rejects the entire output rather than returning the packets before it.
    while (at < bytes.size()) {
        if (bytes.size() - at < 16 || std::memcmp(&bytes[at], "ORGB", 4) != 0)
            return std::nullopt;
        ParsedPacket p;
        p.device = u32(at + 4);
        p.id = u32(at + 8);
        const uint32_t size = u32(at + 12);
        // The header check above guarantees at + 16 <= size, so this subtraction cannot wrap,
        // whereas adding size to at + 16 could overflow.
        if (bytes.size() - at - 16 < size)
            return std::nullopt;
        p.payload.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 16),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + 16 + size));
        packets.push_back(std::move(p));
        at += 16 + size;
    }
    return packets;
}

// Reads little-endian values from a borrowed vector, which must outlive the cursor. After the
// first short read `ok` stays false, and every later read returns zero or empty.
struct Cursor
{
    const std::vector<uint8_t>& b;
    size_t at = 0;
    bool ok = true;
    bool need(size_t n)
    {
        // `at` never passes b.size(), so b.size() - at cannot wrap.
        if (!ok || b.size() - at < n)
            ok = false;
        return ok;
    }
    uint16_t u16()
    {
        if (!need(2))
            return 0;
        const uint16_t v = static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
        at += 2;
        return v;
    }
    uint32_t u32()
    {
        if (!need(4))
            return 0;
        uint32_t v = 0;
        // Builds the value from the highest byte down: bytes 78 56 34 12 give 0x12345678.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | b[at + static_cast<size_t>(i)];
        at += 4;
        return v;
    }
    std::string str()
    {
        const uint16_t n = u16();
        // A string needs a nonzero length, and the last counted byte must be NUL; that NUL is
        // dropped from the result.
        if (n == 0 || !need(n) || b[at + n - 1] != 0) {
            ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(&b[at]), n - 1);
        at += n;
        return s;
    }
    std::vector<uint32_t> colours(size_t n)
    {
        std::vector<uint32_t> out;
        // Stops at the first short read, so fewer than n values may come back; the caller learns
        // of this through `ok`.
        for (size_t i = 0; i < n && ok; ++i)
            out.push_back(u32());
        return out;
    }
};

struct ParsedMode
{
    std::string name;
    int32_t value = 0;
    uint32_t flags = 0, speedMin = 0, speedMax = 0, brightnessMin = 0, brightnessMax = 0, colorsMin = 0,
             colorsMax = 0, speed = 0, brightness = 0, direction = 0, colorMode = 0;
    std::vector<uint32_t> colours; ///< red in the low byte
};

struct ParsedZone
{
    std::string name;
    int32_t type = 0;
    uint32_t ledsMin = 0, ledsMax = 0, ledsCount = 0;
    uint32_t height = 0, width = 0;
    std::vector<uint32_t> matrix;
    uint16_t segments = 0;
    uint32_t flags = 0;
};

struct ParsedController
{
    uint32_t dataSize = 0;
    int32_t type = 0;
    std::string name, vendor, description, version, serial, location;
    int32_t activeMode = 0;
    std::vector<ParsedMode> modes;
    std::vector<ParsedZone> zones;
    std::vector<std::pair<std::string, uint32_t>> leds;
    std::vector<uint32_t> colours;
    uint16_t altNames = 0;
    uint32_t flags = 0;
};

/// The controller data block at `version`; nullopt when it is malformed or has bytes left over.
inline std::optional<ParsedController> ReadControllerBlock(const std::vector<uint8_t>& block, uint32_t version)
{
    // Fields are read in protocol order. Vendor is present from version 1, mode brightness fields
    // from 3, zone segments from 4, and zone flags, alternate names and controller flags from 5.
    // Every loop stops once the cursor fails.
    Cursor c{block};
    ParsedController p;
    p.dataSize = c.u32();
    p.type = static_cast<int32_t>(c.u32());
    p.name = c.str();
    if (version >= 1)
        p.vendor = c.str();
    p.description = c.str();
    p.version = c.str();
    p.serial = c.str();
    p.location = c.str();
    const uint16_t modes = c.u16();
    p.activeMode = static_cast<int32_t>(c.u32());
    for (uint16_t i = 0; i < modes && c.ok; ++i) {
        ParsedMode m;
        m.name = c.str();
        m.value = static_cast<int32_t>(c.u32());
        m.flags = c.u32();
        m.speedMin = c.u32();
        m.speedMax = c.u32();
        if (version >= 3) {
            m.brightnessMin = c.u32();
            m.brightnessMax = c.u32();
        }
        m.colorsMin = c.u32();
        m.colorsMax = c.u32();
        m.speed = c.u32();
        if (version >= 3)
            m.brightness = c.u32();
        m.direction = c.u32();
        m.colorMode = c.u32();
        m.colours = c.colours(c.u16());
        p.modes.push_back(m);
    }
    const uint16_t zones = c.u16();
    for (uint16_t i = 0; i < zones && c.ok; ++i) {
        ParsedZone z;
        z.name = c.str();
        z.type = static_cast<int32_t>(c.u32());
        z.ledsMin = c.u32();
        z.ledsMax = c.u32();
        z.ledsCount = c.u32();
        const uint16_t matrixLength = c.u16();
        if (matrixLength != 0) {
            z.height = c.u32();
            z.width = c.u32();
            // The byte length also counts the height and width words, so a 2×3 matrix must declare
            // 4·(2+6) = 32.
            if (matrixLength != 4 * (2 + static_cast<size_t>(z.height) * z.width))
                return std::nullopt;
            z.matrix = c.colours(static_cast<size_t>(z.height) * z.width);
        }
        if (version >= 4) {
            z.segments = c.u16();
            if (z.segments != 0)
                return std::nullopt; // the tests' devices have none
        }
        if (version >= 5)
            z.flags = c.u32();
        p.zones.push_back(z);
    }
    const uint16_t leds = c.u16();
    for (uint16_t i = 0; i < leds && c.ok; ++i) {
        // The name is read into a variable first because the evaluation order of emplace_back's
        // arguments is unspecified; without this, the u32 could be read before the string.
        std::string name = c.str();
        p.leds.emplace_back(name, c.u32());
    }
    p.colours = c.colours(c.u16());
    if (version >= 5) {
        p.altNames = c.u16();
        for (uint16_t i = 0; i < p.altNames && c.ok; ++i)
            c.str();
        p.flags = c.u32();
    }
    // The leading size must equal the block's length, and every byte must have been consumed.
    if (!c.ok || c.at != block.size() || p.dataSize != block.size())
        return std::nullopt;
    return p;
}

/// An update-mode payload as the documented client builds it (size counting itself).
inline std::vector<uint8_t> ModePayload(uint32_t index, const ParsedMode& m, uint32_t version)
{
    Bytes mode;
    // The body mirrors ReadControllerBlock's mode fields at the same version gates.
    mode.str(m.name).u32(static_cast<uint32_t>(m.value)).u32(m.flags).u32(m.speedMin).u32(m.speedMax);
    if (version >= 3)
        mode.u32(m.brightnessMin).u32(m.brightnessMax);
    mode.u32(m.colorsMin).u32(m.colorsMax).u32(m.speed);
    if (version >= 3)
        mode.u32(m.brightness);
    mode.u32(m.direction).u32(m.colorMode).u16(static_cast<uint16_t>(m.colours.size()));
    for (uint32_t c : m.colours)
        mode.u32(c);
    Bytes all;
    // The size counts itself and the index (8 bytes) plus the body; a 40-byte body gives 48.
    all.u32(static_cast<uint32_t>(8 + mode.data.size())).u32(index).raw(mode.data);
    return all.data;
}

} // namespace t47::sdktest
