// The packet reader on what a network really delivers: pieces of any size, garbage between
// packets, headers that announce too much.

#include "SdkTestClient.h"
#include "sdk/PacketReader.h"

#include <gtest/gtest.h>

namespace t47::sdk {
namespace {

using sdktest::ClientPacket;

// Concatenates the parts in order, to build one stream out of several packets or garbage and a
// packet.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

/// Feeds `bytes` in pieces of `piece` and collects every packet given out.
std::vector<sdk::Packet> Feed(PacketReader& reader, const std::vector<uint8_t>& bytes, size_t piece)
{
    std::vector<sdk::Packet> out;
    // The last piece may be shorter. After each Append every complete packet is drained, so a
    // packet split across pieces comes out once its last byte has arrived.
    for (size_t at = 0; at < bytes.size(); at += piece) {
        const size_t n = std::min(piece, bytes.size() - at);
        reader.Append(std::span<const uint8_t>(bytes.data() + at, n));
        while (auto packet = reader.Next())
            out.push_back(*packet);
    }
    return out;
}

TEST(PacketReader, PacketsArriveWholeWhateverThePieces)
{
    const auto stream = Join({ClientPacket(3, 1050, {1, 2, 3, 4, 5}), ClientPacket(0, 40, {4, 0, 0, 0}), ClientPacket(7, 1100)});
    // The header is 16 bytes (four magic bytes and three 32-bit fields). So pieces of 16 and 17
    // end just at or just past the first header, while pieces of 1, 2 and 7 cut headers and
    // payloads at many places.
    for (size_t piece : {size_t{1}, size_t{2}, size_t{7}, size_t{16}, size_t{17}, stream.size()}) {
        PacketReader reader;
        const auto packets = Feed(reader, stream, piece);
        ASSERT_EQ(packets.size(), 3u) << "piece " << piece;
        EXPECT_EQ(packets[0].deviceIndex, 3u);
        EXPECT_EQ(packets[0].id, 1050u);
        EXPECT_EQ(packets[0].payload, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
        EXPECT_EQ(packets[1].id, 40u);
        EXPECT_EQ(packets[2].deviceIndex, 7u);
        EXPECT_TRUE(packets[2].payload.empty());
        // Nothing left buffered and nothing skipped means the reader consumed the stream exactly
        // as packets.
        EXPECT_EQ(reader.Buffered(), 0u);
        EXPECT_EQ(reader.SkippedBytes(), 0u);
    }
}

TEST(PacketReader, GarbageBeforeAPacketIsSkippedUpToTheMagic)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> garbage;
    };
    // Each prefix ends with bytes that could start a magic, or is a full header with a wrong-case
    // magic. The reader must drop exactly those bytes and still find the real packet.
    const Case cases[] = {
        {"random bytes", {0x00, 0xFF, 0x10, 0x20, 0x30}},
        {"a broken magic", {'O', 'R', 'G', 'X', 'O', 'R'}},
        {"a lone O", {'O'}},
        {"a header with a wrong magic", {'o', 'r', 'g', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PacketReader reader;
        // Pieces of three split both the garbage and the real magic across appends.
        const auto packets = Feed(reader, Join({c.garbage, ClientPacket(1, 0)}), 3);
        ASSERT_EQ(packets.size(), 1u) << c.what;
        EXPECT_EQ(packets[0].deviceIndex, 1u) << c.what;
        EXPECT_EQ(reader.SkippedBytes(), c.garbage.size()) << c.what;
    }
}

TEST(PacketReader, AHeaderAboveTheCapIsSkippedAndTheNextPacketStillComes)
{
    PacketReader reader(100);
    sdktest::Bytes huge;
    // A hand-built header: magic, device 0, id 1050 and a payload length of 101, one above the cap
    // of 100, with no payload after it.
    huge.u8('O').u8('R').u8('G').u8('B').u32(0).u32(1050).u32(101);
    // The reader must find the next magic instead of waiting for the 101 announced bytes.
    const auto packets = Feed(reader, Join({huge.data, ClientPacket(2, 1100)}), 5);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].id, 1100u);
    EXPECT_EQ(reader.OversizeHeaders(), 1u);
    // A packet of exactly the cap is taken.
    PacketReader exact(100);
    EXPECT_EQ(Feed(exact, ClientPacket(0, 1050, std::vector<uint8_t>(100, 7)), 64).size(), 1u);
}

TEST(PacketReader, AHalfPacketWaitsWithoutGivingAnythingOut)
{
    PacketReader reader;
    const auto packet = ClientPacket(0, 1050, std::vector<uint8_t>(40, 1));
    // Thirty bytes cover the 16-byte header and part of the 40-byte payload, so the reader waits
    // and keeps all 30.
    reader.Append(std::span<const uint8_t>(packet.data(), 30));
    EXPECT_FALSE(reader.Next());
    EXPECT_EQ(reader.Buffered(), 30u);
    reader.Append(std::span<const uint8_t>(packet.data() + 30, packet.size() - 30));
    EXPECT_TRUE(reader.Next());
}

TEST(PacketReader, HoldsAtMostOneCappedPacketWhateverComes)
{
    // A client sending only noise, or only oversize headers, leaves nothing piling up.
    PacketReader reader(64);
    std::vector<uint8_t> noise(100000);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>(i * 131 + 7);
    sdktest::Bytes oversize;
    for (int i = 0; i < 1000; ++i)
        oversize.u8('O').u8('R').u8('G').u8('B').u32(0).u32(0).u32(65);
    for (const auto* bytes : {&noise, &oversize.data}) {
        for (size_t at = 0; at < bytes->size(); at += 4096) {
            reader.Append(std::span<const uint8_t>(bytes->data() + at, std::min<size_t>(4096, bytes->size() - at)));
            while (reader.Next()) {
            }
            // After every 4096-byte chunk, the buffer holds at most one header and a capped
            // payload.
            EXPECT_LE(reader.Buffered(), kHeaderSize + 64);
        }
    }
}

} // namespace
} // namespace t47::sdk
