/*
 * Tests the command channel against simulated firmware, connected by the fixture over the cable or
 * through a receiver. The tests cover the exact request bytes and their debug lines, transfers
 * split into chunks whose size depends on link and command, and answers matched to their request
 * even when stale, late or for another command. They also cover time-outs on a stalled node, the
 * result code for each injected fault, the not-connected path and use from several threads at
 * once. Each test connects first, then calls the channel and checks the packets in Sent(), the
 * firmware's memory or the captured debug lines.
 */
#include "ChannelFixture.h"

#include "sim/CommandFirmware.h"
#include "sim/SimDescriptors.h"
#include "transport/CommandPacket.h"
#include "transport/DebugLog.h"

#include <atomic>
#include <future>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace t47::test {
namespace {

using Channel = ChannelFixture;

// Consecutive byte values from start, wrapping through 256 as uint8_t (Pattern(3, 0x10) is 10 11
// 12), so a byte written to the wrong position shows up in a comparison.
std::vector<uint8_t> Pattern(size_t length, uint8_t start = 1)
{
    std::vector<uint8_t> bytes(length);
    std::iota(bytes.begin(), bytes.end(), start);
    return bytes;
}

/// Collects diagnostic lines while alive.
class DebugCapture {
public:
    // The sink lambda captures this, which is why the destructor clears it; lines may come from
    // any thread that uses the channel, hence the mutex.
    DebugCapture()
    {
        SetDebugSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    ~DebugCapture() { SetDebugSink(nullptr); }
    std::vector<std::string> Lines()
    {
        std::lock_guard lock(mutex_);
        // Returns a copy, so a test can inspect the lines while other threads keep logging.
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST_F(Channel, BeginTransferSendsTheExactRequestBytes)
{
    ConnectWired();
    // Created after ConnectWired, so lines[0] is the first line BeginTransfer logs, not a line
    // from connecting.
    DebugCapture log;
    ASSERT_EQ(channel_.BeginTransfer(), kResultSuccess);

    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // Checksum trace: from byte 3 on, only byte 3 (the command, 0x01) is non-zero, so the checksum
    // in byte 1 is 0x01.
    std::vector<uint8_t> expected(64, 0);
    expected[0] = 0x04;
    expected[1] = 0x01;  // checksum: the command byte is the only non-zero byte from 3 on
    expected[3] = 0x01;
    EXPECT_EQ(std::vector<uint8_t>(sent[0].Bytes(), sent[0].Bytes() + 64), expected);

    const auto lines = log.Lines();
    // The 64 request bytes take two dump lines of 32 each, so lines[3] is the first line logged
    // for the answer.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "命令");
    // The first 16 bytes are grouped in fours with wider gaps than the next 16, and the line ends
    // with the 32nd byte.
    EXPECT_EQ(lines[1], "04 01 00 01   00 00 00 00   00 00 00 00   00 00 00 00  "
                        "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00");
    EXPECT_EQ(lines[3], "返回");
    EXPECT_EQ(device_.firmware->ChecksumErrors(), 0);
}

struct ChunkCase {
    const char* name;
    bool receiver;
    Command command;
    size_t total;
    // Packets are expected in this order; the length is the bytes carried and the offset is the
    // position in the whole transfer.
    std::vector<std::pair<int, int>> chunks;  // (length, offset) per packet
};

void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }

class ChunkedTransfer : public ChannelFixture, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(ChunkedTransfer, SplitsIntoChunksOfTheLinksSize)
{
    const ChunkCase& c = GetParam();
    if (c.receiver)
        ConnectReceiver();
    else
        ConnectWired();

    // data feeds the writes; read receives ReadDeviceInfo, whose result is compared with the
    // firmware's memory rather than with a Pattern.
    const std::vector<uint8_t> data = Pattern(c.total);
    std::vector<uint8_t> read(c.total, 0);
    int result = 0;
    switch (c.command) {
    case Command::ReadDeviceInfo:
    {
        result = channel_.ReadDeviceInfo(read.data());
        const auto info = device_.firmware->Memory().info;
        EXPECT_EQ(read, std::vector<uint8_t>(info.begin(), info.end()));
    }
        break;
    case Command::WriteKeyTable:
        result = channel_.WriteKeyTable(data.data(), 0);
        EXPECT_EQ(device_.firmware->Memory().keyTable, data);
        break;
    case Command::WriteShootImage:
        // Only the packet layout is checked for the shoot image; its memory is not inspected here.
        result = channel_.WriteShootImage(data.data(), data.size());
        break;
    default:
        FAIL();
    }
    EXPECT_EQ(result, kResultSuccess);

    const auto sent = Sent();
    // Asserting the count first keeps c.chunks[i] in range in the loop below.
    ASSERT_EQ(sent.size(), c.chunks.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].CommandCode(), static_cast<uint8_t>(c.command)) << "packet " << i;
        EXPECT_EQ(sent[i].Length(), c.chunks[i].first) << "packet " << i;
        EXPECT_EQ(sent[i].Offset(), c.chunks[i].second) << "packet " << i;
    }
}

std::vector<std::pair<int, int>> EvenChunks(int total, int size)
{
    // Fixed-size chunks with a shorter last one: EvenChunks(120, 56) gives (56,0), (56,56),
    // (8,112).
    std::vector<std::pair<int, int>> chunks;
    for (int at = 0; at < total; at += size)
        chunks.emplace_back(std::min(size, total - at), at);
    return chunks;
}

INSTANTIATE_TEST_SUITE_P(
    Links, ChunkedTransfer,
    ::testing::Values(ChunkCase{"InfoWired", false, Command::ReadDeviceInfo, 34, {{34, 0}}},
                      ChunkCase{"InfoReceiver", true, Command::ReadDeviceInfo, 34, {{24, 0}, {10, 24}}},
                      ChunkCase{"KeyTableWired", false, Command::WriteKeyTable, 512, EvenChunks(512, 56)},
                      ChunkCase{"KeyTableReceiver", true, Command::WriteKeyTable, 512, EvenChunks(512, 24)},
                      ChunkCase{"ShootImageReceiverStays56", true, Command::WriteShootImage, 120,
                                EvenChunks(120, 56)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Channel, KeyTableOf512BytesIsNineFullChunksAndOneOfEight)
{
    // 512 = 9 × 56 + 8, so the last chunk carries 8 bytes at offset 504.
    EXPECT_EQ(EvenChunks(512, 56).size(), 10u);
    EXPECT_EQ(EvenChunks(512, 56).back(), (std::pair<int, int>{8, 504}));
}

TEST_F(Channel, SettingsCarryTheirAddressInTheOffset)
{
    ConnectWired();
    const std::vector<uint8_t> block = Pattern(66, 0x10);
    // Address 3 × 128 = 384 goes in the offset field, and 66 bytes split into 56 + 10, so the
    // write and the read-back are two packets each, four in all.
    ASSERT_EQ(channel_.WriteSettings(block.data(), block.size(), 3 * 128), kResultSuccess);
    std::vector<uint8_t> back(66);
    ASSERT_EQ(channel_.ReadSettings(back.data(), back.size(), 3 * 128), kResultSuccess);
    EXPECT_EQ(back, block);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].Offset(), 384);
    // sent[1] is the write's second chunk: offset 384 + 56 = 440, carrying the remaining 10 bytes.
    EXPECT_EQ(sent[1].Offset(), 384 + 56);
    EXPECT_EQ(sent[1].Length(), 10);
}

TEST_F(Channel, StaleAnswerFirstThenTheEchoSucceeds)
{
    ConnectWired();
    CommandPacket stale(Command::ReadSettings);
    // An answer to a different command is queued before the request, so the channel has to skip it
    // and wait for the echo of ReadDeviceInfo.
    device_.node->SendInputReport(sim::ToReport(stale));
    uint8_t info[34] = {};
    EXPECT_EQ(channel_.ReadDeviceInfo(info), kResultSuccess);
    EXPECT_EQ(info[0], 0xA0);
}

TEST_F(Channel, TwoAnswersToOtherCommandsAreNoAnswer)
{
    ConnectWired();
    CommandPacket stale(Command::ReadSettings);
    device_.node->SendInputReport(sim::ToReport(stale));
    device_.node->InjectFault(sim::Fault::WrongEcho);
    uint8_t info[34] = {0x55};
    // One stale answer plus one wrong echo leaves no answer for this command, and the buffer must
    // be left as it was.
    EXPECT_EQ(channel_.ReadDeviceInfo(info), kResultNoAnswer);
    EXPECT_EQ(info[0], 0x55) << "another command's data must not reach the caller";
}

/// Waits for a call on a stalled node; a call that does not end is let go (the stall is lifted)
/// so that a failing test does not hang in the future's destructor.
template <typename T> bool EndsWhileStalled(std::future<T>& call, sim::SimNode& node)
{
    // On a timeout the stall is lifted so the blocked write can finish; otherwise the std::async
    // future's destructor would wait forever.
    if (call.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return true;
    node.Stall(false);
    return false;
}

/// Settings memory where every byte tells its address, so a late answer to another address shows.
void FillSettings(sim::CommandFirmware& firmware)
{
    // Byte i holds i*7+3 truncated to 8 bits, e.g. address 25 holds 178, so the address an answer
    // came from can be read off its data.
    firmware.EditMemory([](sim::FirmwareMemory& m) {
        for (size_t i = 0; i < m.settings.size(); ++i)
            m.settings[i] = static_cast<uint8_t>(i * 7 + 3);
    });
}

TEST_F(Channel, AnswerAfterTheFirstTimeOutIsCaughtByTheSecondRead)
{
    ConnectWired();
    FillSettings(*device_.firmware);
    // The answer comes a third of a short time-out after the first wait ends, so only a second
    // read can catch it.
    device_.node->InjectLateAnswer(std::chrono::milliseconds(kShortTimeoutMs + kShortTimeoutMs / 3));
    uint8_t block[26] = {};
    ASSERT_EQ(channel_.ReadSettings(block, sizeof block, 25), kResultSuccess);
    EXPECT_EQ(block[0], static_cast<uint8_t>(25 * 7 + 3));
}

TEST_F(Channel, LateAnswerToAnEarlierRequestIsNeverTakenForTheNextOne)
{
    ConnectWired();
    FillSettings(*device_.firmware);
    // Two and a third short time-outs: later than the channel waits for the first request, which
    // therefore ends with kResultNoAnswer.
    const auto late = std::chrono::milliseconds(kShortTimeoutMs * 2 + kShortTimeoutMs / 3);

    // Another chunk of the same command: the late answer is still on its way when the next
    // request is read, and differs from it only in its length and offset.
    device_.node->InjectLateAnswer(late);
    uint8_t active = 0xEE;
    EXPECT_EQ(channel_.ReadSettings(&active, 1, 0), kResultNoAnswer);
    uint8_t block[26] = {};
    ASSERT_EQ(channel_.ReadSettings(block, sizeof block, 25), kResultSuccess);
    // Bytes of addresses 25 and 26 show the data answers offset 25, not the late answer for offset
    // 0, which would begin with 3.
    EXPECT_EQ(block[0], static_cast<uint8_t>(25 * 7 + 3));
    EXPECT_EQ(block[1], static_cast<uint8_t>(26 * 7 + 3));

    // The very same request again: nothing in the answer tells the two apart, so the late one
    // has to be gone before the request is sent.
    device_.node->InjectLateAnswer(late);
    EXPECT_EQ(channel_.ReadSettings(&active, 1, 0), kResultNoAnswer);
    // The stale answer is already queued when the next identical request goes out, so only
    // draining it before sending can avoid taking it.
    std::this_thread::sleep_for(late);  // the late answer is queued now
    // The fresh answer now differs from the late one (0x42 against 3), so taking the wrong one
    // fails the check below.
    device_.firmware->EditMemory([](sim::FirmwareMemory& m) { m.settings[0] = 0x42; });
    ASSERT_EQ(channel_.ReadSettings(&active, 1, 0), kResultSuccess);
    EXPECT_EQ(active, 0x42) << "the answer of the earlier request was taken";
}

TEST_F(Channel, StalledDeviceFailsTheWriteWithinItsTimeOutAndRecovers)
{
    ConnectWired();
    device_.node->Stall(true);
    // Run on another thread so a write that never returns is caught by EndsWhileStalled instead of
    // hanging the test.
    auto first = std::async(std::launch::async, [&] { return channel_.BeginTransfer(); });
    ASSERT_TRUE(EndsWhileStalled(first, *device_.node)) << "the write hangs";
    EXPECT_EQ(first.get(), kResultWriteFailed);
    // The first write is still blocked in the "kernel"; the next one waits its turn, no longer.
    auto second = std::async(std::launch::async, [&] { return channel_.EndTransfer(); });
    ASSERT_TRUE(EndsWhileStalled(second, *device_.node)) << "the write hangs";
    EXPECT_EQ(second.get(), kResultWriteFailed);
    // Only the first write reached the stalled node; the second gave up while waiting for its turn
    // and never wrote.
    EXPECT_EQ(device_.node->StalledWrites(), 1);

    device_.node->Stall(false);
    EXPECT_EQ(channel_.BeginTransfer(), kResultSuccess);
}

struct FaultCase {
    const char* name;
    sim::Fault fault;
    bool receiver;
    int expected;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultResult : public ChannelFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultResult, MapsToItsResultCode)
{
    const FaultCase& c = GetParam();
    if (c.receiver)
        ConnectReceiver();
    else
        ConnectWired();
    (c.receiver ? receiver_ : device_).node->InjectFault(c.fault);
    std::vector<uint8_t> table = Pattern(512);
    EXPECT_EQ(channel_.WriteKeyTable(table.data(), 0), c.expected);
    // A 512-byte table would be ten chunks on the cable; a single sent packet shows the first
    // failure stops the transfer.
    EXPECT_EQ(Sent().size(), 1u) << "the transfer stops at the first failing chunk";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultResult,
    ::testing::Values(FaultCase{"StatusFF", sim::Fault::StatusRefused, false, kResultStatusRefused},
                      FaultCase{"StatusFE", sim::Fault::StatusRejected, false, kResultStatusRejected},
                      FaultCase{"NoAnswer", sim::Fault::NoAnswer, false, kResultNoAnswer},
                      FaultCase{"ReceiverStatusFF", sim::Fault::StatusRefused, true, kResultStatusRefused}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Channel, ReceiverWithSleepingDeviceAnswersNoDevice)
{
    ConnectReceiver();
    device_.firmware->SetAsleep(true);
    // With the device asleep behind the receiver the channel reports kResultNoDevice, and Sent()
    // stays empty after both calls.
    EXPECT_EQ(channel_.BeginTransfer(), kResultNoDevice);
    EXPECT_FALSE(channel_.QueryLink());
    EXPECT_TRUE(Sent().empty());

    device_.firmware->SetAsleep(false);
    EXPECT_TRUE(channel_.QueryLink());
    EXPECT_EQ(channel_.BeginTransfer(), kResultSuccess);
}

/// A receiver that fills the answer's bytes 4–6 (which carry nothing defined in an answer) with
/// values of its own, as some firmware does for its link answer.
class ReceiverFillingSpareBytes : public sim::SimFirmware {
public:
    explicit ReceiverFillingSpareBytes(std::shared_ptr<sim::CommandFirmware> device) : receiver_(std::move(device)) {}
    std::vector<sim::Report> OnOutputReport(const sim::Report& report) override
    {
        // Answers come from a real ReceiverFirmware; only their length and offset bytes are then
        // overwritten.
        std::vector<sim::Report> answers = receiver_.OnOutputReport(report);
        for (sim::Report& answer : answers)
            if (answer.size() > packet::kOffsetByte + 1) {
                answer[packet::kLengthByte] = 1;
                answer[packet::kOffsetByte] = 0x34;
            }
        return answers;
    }

private:
    sim::ReceiverFirmware receiver_;
};

TEST_F(Channel, RequestsWithoutLengthOrOffsetAreMatchedOnTheirCommandAlone)
{
    HidNodeInfo info;
    info.vendorId = 0x320F;
    info.productId = 0x5067;
    // Plugged by hand instead of ConnectReceiver so the node runs the firmware above; the channel
    // is then set up the way a receiver connection is.
    const std::shared_ptr<sim::SimNode> node =
        backend_.Plug(info, sim::CommandCollectionDescriptor(), std::make_shared<ReceiverFillingSpareBytes>(device_.firmware));
    ASSERT_TRUE(channel_.ReceiverLink().Open(MakeCollectionPath(node->Info(), 0), true, true, true, false));
    channel_.SetLinkMode(CommandChannel::kLinkTypeReceiver);
    channel_.SetConnected(true);
    // The answers' length and offset bytes hold 1 and 0x34, so these calls pass only if requests
    // without length or offset are matched on the command byte.
    EXPECT_TRUE(channel_.QueryLink()) << "the link answer is the answer to the link query";
    EXPECT_EQ(channel_.BeginTransfer(), kResultSuccess);
    EXPECT_EQ(channel_.EndTransfer(), kResultSuccess);
}

TEST_F(Channel, WiredNoDeviceEchoIsJustAnotherCommand)
{
    // Only the receiver speaks for an absent device; on the cable 0xAA is a wrong echo.
    ConnectWired();
    device_.node->InjectFault(sim::Fault::NoDevice);
    // On the cable the NoDevice answer does not echo the command, so it counts as no answer rather
    // than kResultNoDevice.
    EXPECT_EQ(channel_.BeginTransfer(), kResultNoAnswer);
}

TEST_F(Channel, QueryLinkInWiredModeSendsNothing)
{
    ConnectWired();
    // In wired mode the query succeeds without writing a packet.
    EXPECT_TRUE(channel_.QueryLink());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Channel, NotConnectedEveryCommandReturnsZeroSilently)
{
    // The link is open and the mode set, but SetConnected is never called, so the channel counts
    // as not connected.
    ASSERT_TRUE(channel_.WiredLink().Open(device_.commandPath, true, true, true, false));
    channel_.SetLinkMode(1);
    DebugCapture log;
    uint8_t buffer[512] = {};
    const std::vector<int> results = {
        channel_.BeginTransfer(),
        channel_.EndTransfer(),
        channel_.ReadDeviceInfo(buffer),
        channel_.ReadSettings(buffer, 26, 0),
        channel_.WriteSettings(buffer, 26, 0),
        channel_.ReadKeyTable(buffer),
        channel_.WriteKeyTable(buffer, 0),
        channel_.WriteKeyLightMask(buffer, 10, 1),
        channel_.StreamLightData(buffer, 100),
        channel_.WriteMacroImage(buffer, 20),
        channel_.WriteShootImage(buffer, 20),
        channel_.ReadWirelessStatus(buffer, 6, 0),
        channel_.ReadKeyLightMap(buffer),
        channel_.EnterHostLighting(),
    };
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], kResultNoAnswer) << "command #" << i;
    EXPECT_TRUE(Sent().empty());
    // WriteCount checks the node itself, so not even an unrecorded write may reach it; the debug
    // log stays empty too.
    EXPECT_EQ(device_.node->WriteCount(), 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(Channel, BlockSizeAbove512IsRefused)
{
    ConnectWired();
    // 513 is refused and the block size stays 512.
    EXPECT_FALSE(channel_.SetBlockSize(513));
    EXPECT_EQ(channel_.BlockSize(), 512);
    ASSERT_TRUE(channel_.SetBlockSize(120));
    std::vector<uint8_t> table(512, 0);
    ASSERT_EQ(channel_.ReadKeyTable(table.data()), kResultSuccess);
    // A 120-byte block limits the table read to 120 bytes: chunks of 56, 56 and 8.
    EXPECT_EQ(Sent().size(), 3u);  // 56 + 56 + 8
    ASSERT_EQ(channel_.ReadKeyLightMap(table.data()), kResultSuccess);
    // The key light map's last chunk is 40 bytes, a third of the 120-byte block.
    EXPECT_EQ(Sent().back().Length(), 40);  // a third of the block
}

TEST_F(Channel, KeyTableWithNonZeroBaseIsRefusedUnsent)
{
    ConnectWired();
    std::vector<uint8_t> table(512, 0);
    // A non-zero base is refused before any packet is written.
    EXPECT_EQ(channel_.WriteKeyTable(table.data(), 1), kResultBadBase);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Channel, SinglePacketCommandsCarryLengthAndOffset)
{
    ConnectWired();
    device_.firmware->EditMemory([](sim::FirmwareMemory& m) {
        m.wirelessStatus[4] = 0x64;
        m.wirelessStatus[5] = 0x01;
    });
    uint8_t status[6] = {};
    ASSERT_EQ(channel_.ReadWirelessStatus(status, 6, 0), kResultSuccess);
    EXPECT_EQ(status[4], 0x64);
    EXPECT_EQ(status[5], 0x01);

    const std::vector<uint8_t> mask = Pattern(12);
    ASSERT_EQ(channel_.WriteKeyLightMask(mask.data(), mask.size(), 5), kResultSuccess);
    // Argument 5 becomes offset 15, and the firmware stores the 12 mask bytes from index 15.
    EXPECT_EQ(Sent().back().Offset(), 15);
    const auto memory = device_.firmware->Memory();
    EXPECT_TRUE(std::equal(mask.begin(), mask.end(), memory.keyLightMask.begin() + 15));

    ASSERT_EQ(channel_.EnterHostLighting(), kResultSuccess);
    EXPECT_TRUE(device_.firmware->Memory().hostLighting);
}

TEST_F(Channel, LightStreamGoesDirectOnTheCableAndNotOverTheAir)
{
    ConnectWired();
    const std::vector<uint8_t> colours = Pattern(100);
    ASSERT_EQ(channel_.StreamLightData(colours.data(), colours.size()), kResultSuccess);
    const auto memory = device_.firmware->Memory();
    EXPECT_TRUE(std::equal(colours.begin(), colours.end(), memory.lightStream.begin()));
    // 100 colour bytes on the cable take two packets.
    EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(Channel, LightChunkOfferedWhileBusyIsDroppedAsSuccess)
{
    ConnectWired();
    // 300 ms of report latency keeps BeginTransfer busy for a while; the 2000 ms time-outs keep it
    // from failing meanwhile.
    device_.node->SetReportLatency(std::chrono::milliseconds(300));
    channel_.SetTimeouts(2000, 2000);
    std::thread configuration([&] { EXPECT_EQ(channel_.BeginTransfer(), kResultSuccess); });
    // Spin until the configuration exchange holds the channel, so the light data is offered while
    // it is busy.
    while (!channel_.Busy())
        std::this_thread::yield();
    DebugCapture log;
    const std::vector<uint8_t> colours = Pattern(30);
    // The offered chunk reports success, but no StreamLightData packet is ever sent and a drop
    // line is logged instead.
    EXPECT_EQ(channel_.StreamLightData(colours.data(), colours.size()), kResultSuccess);
    configuration.join();

    for (const CommandPacket& p : Sent())
        EXPECT_NE(p.CommandCode(), static_cast<uint8_t>(Command::StreamLightData));
    const auto lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "放弃灯光数据"), lines.end());
}

TEST_F(Channel, LiveColoursNeverTakeAConfigurationAnswer)
{
    // A configuration exchange writes, lets go of the link, then reads: a light frame sent in
    // between must not drain or read the configuration's answer.
    ConnectWired();
    FillSettings(*device_.firmware);
    // 1 ms latency leaves a gap between each configuration write and its read for a light frame to
    // fall into.
    device_.node->SetReportLatency(std::chrono::milliseconds(1));
    std::atomic<bool> done{false};
    std::thread lights([&] {
        const std::vector<uint8_t> colours = Pattern(30);
        while (!done)
            channel_.StreamLightData(colours.data(), colours.size());
    });
    int failures = 0;
    for (int round = 0; round < 1000; ++round) {
        // 1000 rounds cycle through addresses 0–39; any value not matching address*7+3 means a
        // light frame took the configuration's answer.
        const int address = round % 40;
        uint8_t value = 0;
        if (channel_.ReadSettings(&value, 1, static_cast<uint16_t>(address)) != kResultSuccess ||
            value != static_cast<uint8_t>(address * 7 + 3))
            ++failures;
    }
    done = true;
    lights.join();
    EXPECT_EQ(failures, 0);
}

TEST_F(Channel, UnplugMidTransferFailsAndLaterCommandsFailCleanly)
{
    ConnectWired();
    // The node disappears during the transfer: the table write ends with kResultNoAnswer after two
    // recorded packets, and the next command cannot write at all.
    device_.node->UnplugAfterWrites(3);
    std::vector<uint8_t> table = Pattern(512);
    EXPECT_EQ(channel_.WriteKeyTable(table.data(), 0), kResultNoAnswer);
    EXPECT_EQ(Sent().size(), 2u);
    EXPECT_EQ(channel_.BeginTransfer(), kResultWriteFailed);

    // The device comes back: a new link works as before.
    auto again = sim::PlugCommandDevice(backend_, {}, device_.firmware);
    ASSERT_TRUE(channel_.WiredLink().Open(again.commandPath, true, true, true, false));
    EXPECT_EQ(channel_.WriteKeyTable(table.data(), 0), kResultSuccess);
    EXPECT_EQ(device_.firmware->Memory().keyTable, table);
}

TEST_F(Channel, ConcurrentTransfersInterleaveButEachArrivesWhole)
{
    ConnectWired();
    // Settings go to offset 1000 and the table to base 0, so the two transfers never share memory,
    // and each must arrive whole with no checksum errors.
    const std::vector<uint8_t> settings = Pattern(200, 7);
    const std::vector<uint8_t> table = Pattern(512, 3);
    std::atomic<int> failures{0};
    std::thread a([&] {
        for (int i = 0; i < 5; ++i)
            failures += channel_.WriteSettings(settings.data(), settings.size(), 1000) != kResultSuccess;
    });
    std::thread b([&] {
        for (int i = 0; i < 5; ++i)
            failures += channel_.WriteKeyTable(table.data(), 0) != kResultSuccess;
    });
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    const auto memory = device_.firmware->Memory();
    EXPECT_EQ(memory.keyTable, table);
    EXPECT_TRUE(std::equal(settings.begin(), settings.end(), memory.settings.begin() + 1000));
    EXPECT_EQ(device_.firmware->ChecksumErrors(), 0);
}

} // namespace
} // namespace t47::test
