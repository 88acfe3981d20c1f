// Read-only mode's gate: command packets that read reach the device, every other output report is
// kept from it, and the channel still sees each withheld command answered as an accepted write.

#include "sim/SimCommandDevice.h"
#include "transport/CommandChannel.h"
#include "transport/ReadOnlyGate.h"

#include <gtest/gtest.h>

#include <vector>

namespace t47::test {
namespace {

class ReadOnly : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_ = sim::PlugCommandDevice(backend_, {});
        device_.firmware->EditMemory([](sim::FirmwareMemory& m) {
            for (size_t i = 0; i < m.info.size(); ++i)
                m.info[i] = static_cast<uint8_t>(0x30 + i);
            m.info[6] = 2;
            m.settings[3] = 0x77;
        });
        // The channel is opened through the gate in SetUp, so every test starts connected with
        // read-only mode on.
        channel_.SetTimeouts(150, 150);
        ASSERT_TRUE(channel_.WiredLink().Open(device_.commandPath, true, true, true, false));
        channel_.SetLinkMode(1);
        channel_.SetConnected(true);
    }

    // The command code of each request the simulated firmware actually received, in arrival order.
    // Withheld writes never appear here.
    std::vector<uint8_t> SentCommands() const
    {
        std::vector<uint8_t> codes;
        for (const CommandPacket& request : device_.firmware->Requests())
            codes.push_back(request.CommandCode());
        return codes;
    }

    // Members are initialised in declaration order. backend_ must therefore come before the gate
    // that wraps it, and gate_ before the channel that sends through it. The `true` passed to the
    // gate turns read-only mode on, as the last test shows by switching it off.
    sim::SimHidBackend backend_;
    ReadOnlyGate gate_{backend_, true};
    sim::PluggedDevice device_;
    CommandChannel channel_{gate_};
};

TEST_F(ReadOnly, EveryCommandIsSortedIntoReadsAndWrites)
{
    struct Case {
        Command command;
        bool reads;
    };
    // The transfer framing commands and QueryLink count as reads, so a read-only session can still
    // begin and end transfers.
    const Case cases[] = {
        {Command::BeginTransfer, true},      {Command::EndTransfer, true},       {Command::ReadDeviceInfo, true},
        {Command::ReadSettings, true},       {Command::WriteSettings, false},   {Command::ReadKeyTable, true},
        {Command::WriteKeyTable, false},     {Command::WriteKeyLightMask, false}, {Command::StreamLightData, false},
        {Command::WriteMacroImage, false},   {Command::WriteShootImage, false}, {Command::ReadWirelessStatus, true},
        {Command::ReadKeyLightMap, true},    {Command::EnterHostLighting, false}, {Command::QueryLink, true},
    };
    for (const Case& c : cases) {
        const uint8_t code = static_cast<uint8_t>(c.command);
        EXPECT_EQ(IsReadingCommand(code), c.reads) << int(code);
        CommandPacket packet(c.command);
        packet.Seal();
        EXPECT_EQ(IsReadingReport(packet.Bytes(), packet::kSize), c.reads) << int(code);
        // The same bytes in another report, or cut short, are no command packet.
        std::vector<uint8_t> other(packet.Bytes(), packet.Bytes() + packet::kSize);
        // The same command bytes under another report ID are not treated as a reading command
        // report, and neither is a buffer only 63 bytes long.
        other[0] = 0x05;
        EXPECT_FALSE(IsReadingReport(other.data(), other.size()));
        EXPECT_FALSE(IsReadingReport(packet.Bytes(), 63));
    }
    // Codes outside the command table are never classed as reads.
    EXPECT_FALSE(IsReadingCommand(0x00));
    EXPECT_FALSE(IsReadingCommand(0x42));
}

TEST_F(ReadOnly, ReadsReachTheDeviceWritesStayAwayAndSucceed)
{
    // Snapshot of the memory, compared after the writes to show that nothing changed.
    const sim::FirmwareMemory before = device_.firmware->Memory();

    std::array<uint8_t, CommandChannel::kDeviceInfoSize> info{};
    ASSERT_EQ(channel_.BeginTransfer(), kResultSuccess);
    ASSERT_EQ(channel_.ReadDeviceInfo(info.data()), kResultSuccess);
    // 0x30 is the first byte of the info fill from SetUp, so this answer really came from the
    // device.
    EXPECT_EQ(info[0], 0x30);
    uint8_t settings[8] = {};
    ASSERT_EQ(channel_.ReadSettings(settings, sizeof settings, 0), kResultSuccess);
    EXPECT_EQ(settings[3], 0x77);

    // One 100-byte source buffer of 0xEE; each write call below takes the length it needs from it.
    const std::vector<uint8_t> block(100, 0xEE);
    EXPECT_EQ(channel_.WriteSettings(block.data(), block.size(), 0), kResultSuccess);
    std::vector<uint8_t> table(CommandChannel::kMaxBlockSize, 0x11);
    EXPECT_EQ(channel_.WriteKeyTable(table.data(), 0), kResultSuccess);
    EXPECT_EQ(channel_.WriteKeyLightMask(block.data(), 20, 1), kResultSuccess);
    EXPECT_EQ(channel_.WriteMacroImage(block.data(), 64), kResultSuccess);
    EXPECT_EQ(channel_.WriteShootImage(block.data(), 100), kResultSuccess);
    EXPECT_EQ(channel_.EnterHostLighting(), kResultSuccess);
    EXPECT_EQ(channel_.StreamLightData(block.data(), 60), kResultSuccess);
    // A raw output report that is not a command packet is also withheld, yet the call still
    // returns true.
    EXPECT_TRUE(channel_.WiredLink().SetOutputReport(block.data(), 17));
    ASSERT_EQ(channel_.EndTransfer(), kResultSuccess);

    // The device saw the reads and the transfer's frame, nothing else, and kept its memory.
    for (uint8_t code : SentCommands())
        EXPECT_TRUE(IsReadingCommand(code)) << "command " << int(code) << " reached the device";
    const sim::FirmwareMemory after = device_.firmware->Memory();
    EXPECT_EQ(after.settings, before.settings);
    EXPECT_EQ(after.keyTable, before.keyTable);
    EXPECT_EQ(after.keyLightMask, before.keyLightMask);
    EXPECT_EQ(after.macroImage, before.macroImage);
    EXPECT_EQ(after.shootImage, before.shootImage);
    EXPECT_EQ(after.lightStream, before.lightStream);
    EXPECT_FALSE(after.hostLighting);
    // There are eight write calls above, so exceeding ten withheld reports needs some calls to
    // span several packets.
    EXPECT_GT(gate_.Withheld(), 10u);

    // A read after the withheld writes still gets its own answer, not a left-over echo.
    ASSERT_EQ(channel_.ReadSettings(settings, sizeof settings, 0), kResultSuccess);
    // 0x77 from SetUp again shows that the withheld writes left no fake answer queued ahead of
    // this real one.
    EXPECT_EQ(settings[3], 0x77);
}

TEST_F(ReadOnly, TurnedOffWritesReachTheDeviceAgain)
{
    // With the gate off, the write reaches the firmware and nothing is counted as withheld.
    gate_.SetReadOnly(false);
    const std::vector<uint8_t> block(26, 0x5A);
    ASSERT_EQ(channel_.WriteSettings(block.data(), block.size(), 0), kResultSuccess);
    EXPECT_EQ(device_.firmware->Memory().settings[0], 0x5A);
    EXPECT_EQ(gate_.Withheld(), 0u);
    // Switched back on, the next write reports success but the device keeps 0x5A.
    gate_.SetReadOnly(true);
    const std::vector<uint8_t> other(26, 0x22);
    ASSERT_EQ(channel_.WriteSettings(other.data(), other.size(), 0), kResultSuccess);
    EXPECT_EQ(device_.firmware->Memory().settings[0], 0x5A);
}

} // namespace
} // namespace t47::test
