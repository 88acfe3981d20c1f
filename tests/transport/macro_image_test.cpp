#include "ChannelFixture.h"

#include "transport/MacroImage.h"

namespace t47::test {
namespace {

MacroEvent Event(const char* action, int button, int type, const char* delay)
{
    return MacroEvent{action, button, type, delay};
}

TEST(MacroImage, LayoutOfTwoMacros)
{
    const std::vector<MacroEvents> macros = {
        {Event("down", 0x04, 1, "0070"), Event("up", 0x04, 1, "")},
        {Event("down", 0x01, 2, "300")},
    };
    const std::vector<uint8_t> image = BuildMacroImage(macros);
    const std::vector<uint8_t> expected = {
        0xAA, 0x55, 40, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // header: magic, length 40, 2 macros
        20, 0, 32, 0,                                            // record offsets
        2, 0, 0, 0,                                              // record 1: two events
        70, 0, 0x81, 0x04,                                       //   "0070" is decimal 70; down sets bit 7
        0, 0, 0x01, 0x04,                                        //   "" is no delay
        1, 0, 0, 0,                                              // record 2: one event
        0x2C, 0x01, 0x82, 0x01,                                  //   300 ms
    };
    EXPECT_EQ(image, expected);
    EXPECT_EQ(image.size(), 16 + 6 * macros.size() + 4 * 3);
}

TEST(MacroImage, TypeKeepsSevenBitsAndDelayClampsToSixteen)
{
    EXPECT_EQ(EncodeMacroEvent(Event("up", 0x1FF, 0xFF, "70000")), (std::array<uint8_t, 4>{0xFF, 0xFF, 0x7F, 0xFF}));
    EXPECT_EQ(EncodeMacroEvent(Event("down", 5, 1, "abc")), (std::array<uint8_t, 4>{0, 0, 0x81, 5}));
}

// The device gets the delay the editor shows: white space before the digits (a line break
// included) is skipped by both, since both read "Delay" with ParseMacroDelay.
TEST(MacroImage, DelaySentIsTheDelayShown)
{
    const struct {
        const char* text;
        uint16_t milliseconds;
    } cases[] = {{"\n70", 70}, {"\r\n 70", 70}, {"\t 8", 8}, {"\v\f12ms", 12}, {" ", 0}, {"\n", 0}};
    for (const auto& c : cases) {
        const auto bytes = EncodeMacroEvent(Event("up", 4, 10, c.text));
        EXPECT_EQ(bytes[0] | (bytes[1] << 8), c.milliseconds) << '"' << c.text << '"';
        EXPECT_EQ(ParseMacroDelay(c.text), c.milliseconds) << '"' << c.text << '"';
    }
}

TEST(MacroImage, EventsOverCapacity)
{
    EXPECT_EQ(MacroEventsOverCapacity(256, 256), 0);
    EXPECT_EQ(MacroEventsOverCapacity(257, 256), 1);
    EXPECT_EQ(MacroEventsOverCapacity(264, 256), 3);
}

using MacroSend = ChannelFixture;

/// Macros whose image is exactly `length` bytes (length - 16 - 6 must be a multiple of 4).
std::vector<MacroEvents> MacrosOfLength(size_t length)
{
    MacroEvents events((length - 16 - 6) / 4, Event("down", 4, 1, "10"));
    return {events};
}

TEST_F(MacroSend, ImageThatFitsIsSentBetweenBeginAndEnd)
{
    ConnectWired();
    const auto macros = MacrosOfLength(254);
    ASSERT_EQ(SendMacroImage(channel_, macros, 256), 0);
    const auto sent = Sent();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front().CommandCode(), 0x01);
    EXPECT_EQ(sent.back().CommandCode(), 0x02);
    const auto image = BuildMacroImage(macros);
    const auto memory = device_.firmware->Memory();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), memory.macroImage.begin()));
}

TEST_F(MacroSend, OneByteOverCapacityIsRefusedUnsent)
{
    ConnectWired();
    // 254 bytes of image against 253 bytes of memory: one event has to go.
    EXPECT_EQ(SendMacroImage(channel_, MacrosOfLength(254), 253), 1);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(MacroSend, FailedTransferIsNotReportedAsSent)
{
    ConnectWired();
    device_.node->InjectFault(sim::Fault::NoAnswer, 1);
    EXPECT_EQ(SendMacroImage(channel_, MacrosOfLength(30), 256), kResultWriteFailed);
    device_.node->InjectFault(sim::Fault::StatusRefused, 2);
    EXPECT_EQ(SendMacroImage(channel_, MacrosOfLength(30), 256), kResultStatusRefused);
}

} // namespace
} // namespace t47::test
