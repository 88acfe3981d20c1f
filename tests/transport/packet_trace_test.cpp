// Packet traces: what the tracing backend writes, what the parser reads back (malformed lines
// skipped), and a recorded exchange served again by the replay backend.

#include "sim/SimCommandDevice.h"
#include "transport/CommandChannel.h"
#include "transport/PacketTrace.h"
#include "transport/ReplayHidBackend.h"

#include <gtest/gtest.h>

#include <array>

namespace t47::test {
namespace {

/// Runs the same reads on any backend: what a replay must reproduce.
struct Exchange {
    // Both result codes stay 0 and both byte arrays stay zeroed when RunReads cannot open the
    // path, so a failed open shows up as a mismatch against kResultSuccess.
    int info = 0;
    int settings = 0;
    std::array<uint8_t, CommandChannel::kDeviceInfoSize> infoBytes{};
    std::array<uint8_t, 30> settingsBytes{};
};

// The recording and the replay tests call this with the same arguments, so both sides send the
// same requests in the same order: a device-information read, then 30 settings bytes starting at
// offset 40.
Exchange RunReads(HidBackend& backend, const std::string& path)
{
    CommandChannel channel(backend);
    channel.SetTimeouts(150, 150);
    Exchange result;
    if (!channel.WiredLink().Open(path, true, true, true, false))
        return result;
    channel.SetLinkMode(1);
    channel.SetConnected(true);
    result.info = channel.ReadDeviceInfo(result.infoBytes.data());
    result.settings = channel.ReadSettings(result.settingsBytes.data(), result.settingsBytes.size(), 40);
    return result;
}

class Traces : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Gives the two memory areas distinct patterns: info[i] = i*7 (wrapping past 255) and
        // settings[i] = 255 - i for the first 100 bytes. A settings read at offset 40 therefore
        // starts with 215.
        device_ = sim::PlugCommandDevice(backend_, {});
        device_.firmware->EditMemory([](sim::FirmwareMemory& m) {
            for (size_t i = 0; i < m.info.size(); ++i)
                m.info[i] = static_cast<uint8_t>(i * 7);
            for (size_t i = 0; i < 100; ++i)
                m.settings[i] = static_cast<uint8_t>(255 - i);
        });
    }

    std::string Record()
    {
        std::string text;
        // Every line the tracing wrapper emits is appended to `text` through the by-reference
        // capture. It also sets recorded_, which the replay test compares against.
        TracingBackend tracing(backend_, [&text](const std::string& line) { text += line; });
        recorded_ = RunReads(tracing, device_.commandPath);
        return text;
    }

    sim::SimHidBackend backend_;
    sim::PluggedDevice device_;
    Exchange recorded_;
};

TEST_F(Traces, EveryReportIsOneLineWithDirectionIdAndBytes)
{
    const std::string text = Record();
    ASSERT_EQ(recorded_.info, kResultSuccess);
    // It starts at a nonzero value, so the check below proves the parser writes the count rather
    // than leaving it untouched.
    size_t skipped = 99;
    const PacketTraceData trace = ParsePacketTrace(text, &skipped);
    EXPECT_EQ(skipped, 0u);
    ASSERT_EQ(trace.nodes.size(), 1u);
    EXPECT_EQ(trace.nodes[0].info.nodePath, NodePathOf(device_.commandPath));
    EXPECT_FALSE(trace.nodes[0].descriptor.empty());
    // The device information takes one chunk, the settings one: two requests, two answers.
    ASSERT_EQ(trace.events.size(), 4u);
    const TraceDirection expected[] = {TraceDirection::Out, TraceDirection::In, TraceDirection::Out,
                                       TraceDirection::In};
    // Starting at -1 lets a first timestamp of 0 pass, while each later event must not go back in
    // time.
    double previous = -1;
    for (size_t i = 0; i < trace.events.size(); ++i) {
        EXPECT_EQ(trace.events[i].direction, expected[i]);
        EXPECT_EQ(trace.events[i].bytes.size(), packet::kSize);
        EXPECT_EQ(trace.events[i].bytes[0], packet::kReportId);
        EXPECT_GE(trace.events[i].ms, previous);
        previous = trace.events[i].ms;
    }
    EXPECT_EQ(trace.events[0].bytes[packet::kCommandByte], static_cast<uint8_t>(Command::ReadDeviceInfo));
    // The raw text is checked as well as the parsed form: an outgoing report on handle 1, with its
    // report ID and its first data byte both written as 04.
    EXPECT_NE(text.find(" out 1 id=04 04"), std::string::npos) << text;
}

TEST_F(Traces, AReplayAnswersAsTheDeviceDid)
{
    // Record() also fills recorded_, which the replayed reads are compared with below.
    const PacketTraceData trace = ParsePacketTrace(Record());
    ReplayHidBackend replay(trace);  // no device behind it: only the trace answers
    std::vector<std::string> paths;
    // The replay has no device, so the enumerated paths can only come from the node lines of the
    // trace.
    ASSERT_TRUE(EnumerateCollectionPaths(replay, paths));
    ASSERT_NE(std::find(paths.begin(), paths.end(), device_.commandPath), paths.end());

    const Exchange again = RunReads(replay, device_.commandPath);
    EXPECT_EQ(again.info, kResultSuccess);
    EXPECT_EQ(again.settings, kResultSuccess);
    EXPECT_EQ(again.infoBytes, recorded_.infoBytes);
    EXPECT_EQ(again.settingsBytes, recorded_.settingsBytes);
    // The pattern from SetUp, traced: settings[40] = 255 - 40 = 215.
    EXPECT_EQ(again.settingsBytes[0], 255 - 40);
    // Both counters are zero after an exact repeat of the recorded requests. The unknown request
    // below raises Unmatched to 1.
    EXPECT_EQ(replay.Unmatched(), 0u);
    EXPECT_EQ(replay.Unplayed(), 0u);

    // A request the device was never sent finds no answer.
    CommandChannel channel(replay);
    // Short timeouts, since this request is expected to get no answer.
    channel.SetTimeouts(50, 50);
    ASSERT_TRUE(channel.WiredLink().Open(device_.commandPath, true, true, true, false));
    channel.SetConnected(true);
    uint8_t other[8] = {};
    // An 8-byte read at offset 200 differs from the recorded 30-byte read at offset 40, so the
    // trace holds no answer for it.
    EXPECT_EQ(channel.ReadSettings(other, sizeof other, 200), kResultNoAnswer);
    EXPECT_EQ(replay.Unmatched(), 1u);
}

TEST(TraceText, MalformedLinesAreSkippedAndCounted)
{
    const std::string text =
        "# t47 packet trace 1\n"
        "node /dev/hidraw1 vid=320f pid=5066 ver=0105 mi=01 desc=0501\n"
        "node /dev/hidraw2 vid=zz pid=1 desc=00\n"          // bad number
        "node /dev/hidraw3 vid=1 pid=1 desc=abc\n"          // odd hex
        "1.0 open 1 /dev/hidraw1\n"
        "1.5 out 1 id=04 0403\n"
        "2.0 in 1 id=04 04g3\n"                             // not hex
        "2.5 sideways 1 id=04 0403\n"                       // unknown direction
        "later in 1 id=04 0403\n"                           // no time
        "3.0 in 1 id=04\n"                                  // no bytes
        "3.5 in 1 id=04 0403\n";
    size_t skipped = 0;
    const PacketTraceData trace = ParsePacketTrace(text, &skipped);
    // Six lines are rejected: two node lines (a non-hex number, an odd-length descriptor) and four
    // event lines (a non-hex byte, an unknown direction, a missing time, missing bytes). The
    // header and the open line are not counted.
    EXPECT_EQ(skipped, 6u);
    ASSERT_EQ(trace.nodes.size(), 1u);
    // The ver and mi fields are read as hex: 0105 becomes 0x0105 and 01 becomes 1.
    EXPECT_EQ(trace.nodes[0].info.versionNumber, 0x0105);
    EXPECT_EQ(trace.nodes[0].info.interfaceNumber, 1);
    ASSERT_EQ(trace.events.size(), 2u);
    // The open line maps handle 1 to its node path instead of becoming an event, which is why only
    // two events remain.
    EXPECT_EQ(trace.handleNodes.at(1), "/dev/hidraw1");
}

TEST(TraceText, HexRoundTrip)
{
    const std::vector<uint8_t> bytes = {0x00, 0x0F, 0xA5, 0xFF};
    // Output is lowercase, two digits per byte, with no separators.
    EXPECT_EQ(HexBytes(bytes.data(), bytes.size()), "000fa5ff");
    std::vector<uint8_t> back;
    ASSERT_TRUE(ParseHexBytes("000FA5ff", back));
    EXPECT_EQ(back, bytes);
    // Odd-length text and a non-hex character are refused. An empty string succeeds and leaves the
    // output empty.
    EXPECT_FALSE(ParseHexBytes("0", back));
    EXPECT_FALSE(ParseHexBytes("0x", back));
    EXPECT_TRUE(ParseHexBytes("", back));
    EXPECT_TRUE(back.empty());
}

} // namespace
} // namespace t47::test
