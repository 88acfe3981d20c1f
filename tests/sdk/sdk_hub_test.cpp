// The server's answers and actions, packet by packet, without sockets: what goes back to the
// client byte for byte and what reaches the devices.

#include "FakeSdkDevices.h"
#include "SdkTestClient.h"
#include "sdk/SdkHub.h"
#include "sdk/SdkWire.h"

#include <gtest/gtest.h>

namespace t47::sdk {
namespace {

using namespace t47::sdktest;

// The protocol's packet ids, named so the tests can send them as raw ids.
constexpr uint32_t kCount = 0, kData = 1, kVersion = 40, kName = 50, kListUpdated = 100, kProfiles = 150,
                   kSaveProfile = 151, kPlugins = 200, kResize = 1000, kLeds = 1050, kZoneLeds = 1051,
                   kSingleLed = 1052, kCustom = 1100, kUpdateMode = 1101, kSaveMode = 1102;

// A hub over two fake controllers: id 11 with Direct mode and id 12 without. Client 1 is
// registered, and Send uses it by default.
class Hub : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        devices_.controllers = {SmallController(11, true), SmallController(12, false)};
        hub_ = std::make_unique<SdkHub>(devices_);
        hub_->AddClient(1);
    }

    /// Sends one packet from client `client` and returns the packets that came back.
    std::vector<ParsedPacket> Send(uint32_t device, uint32_t id, const std::vector<uint8_t>& payload = {},
                                   SdkHub::ClientId client = 1)
    {
        // Output is drained after each packet, so the result holds only the answers to this one. A
        // stream that SplitPackets cannot split fails the test.
        hub_->Receive(client, ClientPacket(device, id, payload));
        auto packets = SplitPackets(hub_->TakeOutput(client));
        EXPECT_TRUE(packets.has_value());
        return packets.value_or(std::vector<ParsedPacket>{});
    }
    // Sets the client's protocol version. The version answer it gets back is thrown away.
    void Agree(uint32_t version, SdkHub::ClientId client = 1)
    {
        Send(0, kVersion, Bytes().u32(version).data, client);
    }
    std::vector<uint8_t> Leds(std::initializer_list<Rgb> colours)
    {
        Bytes b;
        // The per-LED payload is a 32-bit total size, a 16-bit count and four bytes per colour.
        // For two colours the size is 6 + 8 = 14.
        b.u32(static_cast<uint32_t>(6 + 4 * colours.size())).u16(static_cast<uint16_t>(colours.size()));
        for (const Rgb& c : colours)
            b.rgb(c.red, c.green, c.blue);
        return b.data;
    }

    // Records every call the hub makes (begun, frames, modes, ended), so the tests can check what
    // reached the devices.
    FakeSdkDevices devices_;
    std::unique_ptr<SdkHub> hub_;
};

TEST_F(Hub, VersionAnswerIsOursAndTheSessionUsesTheLower)
{
    struct Case
    {
        std::vector<uint8_t> payload;
        uint32_t agreed;
    };
    // The answer is always version 5. The session keeps the lower of the two versions, so 9 agrees
    // 5, and a payload shorter than four bytes leaves the version at 0.
    const Case cases[] = {{Bytes().u32(4).data, 4}, {Bytes().u32(5).data, 5}, {Bytes().u32(9).data, 5},
                          {Bytes().u32(0).data, 0}, {{}, 0}, {{1, 0}, 0}};
    // Each case gets a fresh client, from 10 upward, so no earlier agreement carries over.
    SdkHub::ClientId client = 10;
    for (const Case& c : cases) {
        hub_->AddClient(client);
        const auto answer = Send(0, kVersion, c.payload, client);
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(answer[0].id, kVersion);
        EXPECT_EQ(answer[0].payload, Bytes().u32(5).data);
        EXPECT_EQ(hub_->ProtocolOf(client), c.agreed);
        ++client;
    }
}

TEST_F(Hub, ClientNameIsKeptPrintableAndShort)
{
    // The 0x07 byte is dropped and the name ends at the first zero, so the "X" after it is
    // ignored.
    Send(0, kName, {'A', 'r', 't', 0x07, 'e', 'm', 'i', 's', 0, 'X'});
    EXPECT_EQ(hub_->NameOf(1), "Artemis");
    // A 500-byte name is cut to kMaxClientName characters, and setting a name sends nothing back.
    EXPECT_TRUE(Send(0, kName, std::vector<uint8_t>(500, 'n')).empty()) << "no answer to a name";
    EXPECT_EQ(hub_->NameOf(1), std::string(SdkHub::kMaxClientName, 'n'));
}

TEST_F(Hub, ProfileAndPluginListsAreAnsweredEmpty)
{
    for (uint32_t id : {kProfiles, kPlugins}) {
        const auto answer = Send(0, id);
        ASSERT_EQ(answer.size(), 1u) << id;
        EXPECT_EQ(answer[0].id, id);
        // An empty list: a 32-bit size of 6, covering the size and the count, then a 16-bit count
        // of 0.
        EXPECT_EQ(answer[0].payload, Bytes().u32(6).u16(0).data) << id;
    }
}

TEST_F(Hub, ControllerCountAndDataOfUnknownIndexes)
{
    auto count = Send(0, kCount);
    ASSERT_EQ(count.size(), 1u);
    EXPECT_EQ(count[0].payload, Bytes().u32(2).data);
    // An index past the last controller, or the largest 32-bit value, gets no answer at all.
    EXPECT_TRUE(Send(2, kData, Bytes().u32(5).data).empty()) << "no controller 2: nothing to send";
    EXPECT_TRUE(Send(0xFFFFFFFF, kData).empty());
}

/// The controller data block of SmallController(11, false, 2) written by hand from the
/// protocol's tables, at each version.
std::vector<uint8_t> HandWrittenBlock(uint32_t version)
{
    Bytes b;
    // Starts with a 32-bit placeholder for the size, patched at the end, then type 7 and the
    // controller's strings.
    b.u32(0).u32(7).str("Pad 11");
    // The vendor string is written only from version 1.
    if (version >= 1)
        b.str("V");
    b.str("D").str("").str("").str("HID: /dev/x11");
    // A 16-bit count of two modes and a 32-bit field of 0 come before the mode entries.
    b.u16(2).u32(0);
    // Static
    b.str("Static").u32(3).u32(0x150).u32(0).u32(0);
    // From version 3 two more 32-bit fields follow here, and one more below, which shifts every
    // later field of the mode.
    if (version >= 3)
        b.u32(0).u32(4);
    b.u32(1).u32(1).u32(0);
    if (version >= 3)
        b.u32(2);
    // Static ends with one mode colour, 1, 2, 3, while Wave below has none.
    b.u32(0).u32(2).u16(1).rgb(1, 2, 3);
    // Wave
    b.str("Wave").u32(0).u32(0x103).u32(0).u32(4);
    if (version >= 3)
        b.u32(0).u32(0);
    b.u32(0).u32(0).u32(0);
    if (version >= 3)
        b.u32(0);
    b.u32(0).u32(0).u16(0);
    // zones
    b.u16(2);
    // Each zone has a name, four 32-bit fields and an empty 16-bit matrix length. Version 4 adds a
    // 16-bit field and version 5 a 32-bit one.
    b.str("Logo").u32(0).u32(1).u32(1).u32(1).u16(0);
    if (version >= 4)
        b.u16(0);
    if (version >= 5)
        b.u32(0);
    b.str("Edge").u32(1).u32(1).u32(1).u32(1).u16(0);
    if (version >= 4)
        b.u16(0);
    if (version >= 5)
        b.u32(0);
    // Two LEDs, each with a name and a value, then two colours, both black.
    b.u16(2).str("LED 1").u32(0).str("LED 2").u32(1);
    b.u16(2).rgb(0, 0, 0).rgb(0, 0, 0);
    if (version >= 5)
        b.u16(0).u32(1);
    // Patches the block's size into the first four bytes, lowest byte first; a 300-byte block
    // gives 0x2C, 0x01, 0, 0.
    const uint32_t size = static_cast<uint32_t>(b.data.size());
    for (int i = 0; i < 4; ++i)
        b.data[static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
    return b.data;
}

TEST_F(Hub, ControllerDataMatchesTheDocumentedLayoutAtEveryVersion)
{
    devices_.controllers = {SmallController(11, false, 2)};
    for (uint32_t version = 0; version <= 5; ++version) {
        // Version 0 is asked with an empty payload, the others with their version number.
        const auto answer = Send(0, kData, version == 0 ? std::vector<uint8_t>{} : Bytes().u32(version).data);
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(answer[0].id, kData);
        EXPECT_EQ(answer[0].payload, HandWrittenBlock(version)) << "version " << version;
    }
    // A client asking for more than we speak gets our highest.
    EXPECT_EQ(Send(0, kData, Bytes().u32(6).data).at(0).payload, HandWrittenBlock(5));
}

// A 2 by 3 matrix with one empty cell holds the five LEDs. It must come back unchanged at every
// version, with Direct as the third mode after the controller's two.
TEST_F(Hub, MatrixZonesCarryTheirMapAndParseBack)
{
    ControllerDescription c = SmallController(11, true, 5);
    ZoneDescription keys;
    keys.name = "Keys";
    keys.type = ZoneType::Matrix;
    keys.ledsMin = keys.ledsMax = keys.ledsCount = 5;
    keys.matrixHeight = 2;
    keys.matrixWidth = 3;
    keys.matrix = {0, 1, kNoLed, 2, 3, 4};
    c.zones = {keys};
    devices_.controllers = {c};
    for (uint32_t version = 0; version <= 5; ++version) {
        const auto answer = Send(0, kData, Bytes().u32(version).data);
        const auto parsed = ReadControllerBlock(answer.at(0).payload, version);
        ASSERT_TRUE(parsed) << version;
        ASSERT_EQ(parsed->zones.size(), 1u);
        EXPECT_EQ(parsed->zones[0].type, 2);
        EXPECT_EQ(parsed->zones[0].height, 2u);
        EXPECT_EQ(parsed->zones[0].width, 3u);
        EXPECT_EQ(parsed->zones[0].matrix, (std::vector<uint32_t>{0, 1, kNoLed, 2, 3, 4}));
        EXPECT_EQ(parsed->modes.size(), 3u);
        EXPECT_EQ(parsed->modes[2].name, "Direct");
    }
}

TEST_F(Hub, UpdateLedsTakesDirectModeForTheClientAndSendsTheFrame)
{
    // Naming the client first lets the test see that name recorded as the holder.
    Send(0, kName, {'f', 'x', 0});
    // The first LED update begins Direct mode on controller 11 under the client's name and sends
    // the frame, with no answer to the client.
    EXPECT_TRUE(Send(0, kLeds, Leds({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})).empty());
    ASSERT_EQ(devices_.begun.size(), 1u);
    EXPECT_EQ(devices_.begun[0], (std::pair<uint32_t, std::string>{11, "fx"}));
    ASSERT_EQ(devices_.frames.size(), 1u);
    EXPECT_EQ(devices_.frames[0].second, (std::vector<Rgb>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    Send(0, kLeds, Leds({{9, 9, 9}}));
    EXPECT_EQ(devices_.begun.size(), 1u) << "taken once";
    EXPECT_EQ(devices_.frames.back().second, (std::vector<Rgb>{{9, 9, 9}, {4, 5, 6}, {7, 8, 9}}))
        << "fewer colours than LEDs change the first ones";
    Send(0, kLeds, Leds({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}));
    EXPECT_EQ(devices_.frames.back().second, (std::vector<Rgb>{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}))
        << "colours beyond the LEDs are dropped";
    // The colours set are the controller's colours from now on.
    const auto parsed = ReadControllerBlock(Send(0, kData, Bytes().u32(5).data).at(0).payload, 5);
    ASSERT_TRUE(parsed);
    // Colours come back packed with red in the low byte, so 1, 1, 1 reads as 0x010101.
    EXPECT_EQ(parsed->colours, (std::vector<uint32_t>{0x010101, 0x020202, 0x030303}));
}

TEST_F(Hub, LedPacketsThatDoNotFitTheirPayloadChangeNothing)
{
    struct Case
    {
        const char* what;
        uint32_t id;
        uint32_t device;
        std::vector<uint8_t> payload;
    };
    // Each malformed or unsupported packet is sent alone. None may answer, begin a hold, send a
    // frame or pass a mode.
    const Case cases[] = {
        {"count above the colours sent", kLeds, 0, Bytes().u32(14).u16(3).rgb(1, 1, 1).rgb(2, 2, 2).data},
        {"no count", kLeds, 0, Bytes().u32(0).data},
        {"empty", kLeds, 0, {}},
        {"unknown device", kLeds, 5, Leds({{1, 1, 1}})},
        {"zone out of range", kZoneLeds, 0, Bytes().u32(0).u32(2).u16(1).rgb(1, 1, 1).data},
        {"zone count above the colours", kZoneLeds, 0, Bytes().u32(0).u32(1).u16(2).rgb(1, 1, 1).data},
        {"single LED out of range", kSingleLed, 0, Bytes().u32(3).rgb(1, 1, 1).data},
        {"single LED negative", kSingleLed, 0, Bytes().u32(0xFFFFFFFF).rgb(1, 1, 1).data},
        {"single LED short", kSingleLed, 0, Bytes().u32(0).u8(1).data},
        {"mode index out of range", kUpdateMode, 0, ModePayload(7, {}, 0)},
        {"mode block cut short", kUpdateMode, 0, Bytes().u32(8).u32(0).u16(40).data},
        {"resize", kResize, 0, Bytes().u32(0).u32(10).data},
        {"save profile", kSaveProfile, 0, {'p', 0}},
        {"unknown packet", 777, 0, {1, 2, 3}},
        {"a notice sent to us", kListUpdated, 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Send(c.device, c.id, c.payload).empty()) << c.what;
        EXPECT_TRUE(devices_.frames.empty()) << c.what;
        EXPECT_TRUE(devices_.begun.empty()) << c.what;
        EXPECT_TRUE(devices_.modes.empty()) << c.what;
    }
}

TEST_F(Hub, ZoneAndSingleLedUpdatesLandAtTheirLeds)
{
    // Zone 1 covers LEDs 1 and 2, so its two colours land there and LED 0 stays black.
    Send(0, kZoneLeds, Bytes().u32(0).u32(1).u16(2).rgb(5, 5, 5).rgb(6, 6, 6).data);
    ASSERT_EQ(devices_.frames.size(), 1u);
    EXPECT_EQ(devices_.frames[0].second, (std::vector<Rgb>{{0, 0, 0}, {5, 5, 5}, {6, 6, 6}}));
    // Zone 0 holds a single LED, so only the first of the three colours is used.
    Send(0, kZoneLeds, Bytes().u32(0).u32(0).u16(3).rgb(7, 7, 7).rgb(8, 8, 8).rgb(9, 9, 9).data);
    EXPECT_EQ(devices_.frames.back().second, (std::vector<Rgb>{{7, 7, 7}, {5, 5, 5}, {6, 6, 6}}))
        << "a zone's colours stay in the zone";
    Send(0, kSingleLed, Bytes().u32(2).rgb(1, 2, 3).data);
    EXPECT_EQ(devices_.frames.back().second, (std::vector<Rgb>{{7, 7, 7}, {5, 5, 5}, {1, 2, 3}}));
}

TEST_F(Hub, ADeviceWithoutDirectModeIsNeverTakenOver)
{
    // Controller 12 has no Direct mode, so neither an LED update nor custom mode begins a hold or
    // sends a frame.
    Send(1, kLeds, Leds({{1, 1, 1}}));
    Send(1, kCustom);
    EXPECT_TRUE(devices_.begun.empty());
    EXPECT_TRUE(devices_.frames.empty());
}

TEST_F(Hub, CustomModeAndTheDirectModeTakeTheDevice)
{
    Send(0, kCustom);
    ASSERT_EQ(devices_.begun.size(), 1u);
    hub_->AddClient(2);
    // Client 2 agrees version 3, so its mode block is read with the fields version 3 adds.
    Agree(3, 2);
    ParsedMode direct;
    direct.name = "Direct";
    direct.value = 0xFFFF;
    direct.flags = modeflag::kHasPerLedColor;
    direct.colorMode = 1;
    // Choosing mode index 2, Direct, begins a second hold for client 2, as custom mode did, and
    // passes no mode to the device.
    Send(0, kUpdateMode, ModePayload(2, direct, 3), 2);
    EXPECT_EQ(devices_.begun.size(), 2u);
    EXPECT_TRUE(devices_.modes.empty());
}

TEST_F(Hub, AnOnboardModeEndsDirectModeAndCarriesTheClientsChoiceWithinRange)
{
    Agree(3);
    Send(0, kCustom);
    ParsedMode stat;
    stat.name = "whatever the client calls it";
    stat.value = 3;
    stat.flags = 0xFFFFFFFF; // a client cannot give a mode controls it does not have
    stat.brightness = 9;
    stat.speed = 3;
    stat.colorMode = 2;
    stat.colours = {0x332211};
    // The hub takes the mode's name, value and flags from its own description of mode index 0,
    // ends client 1's hold, and keeps the client's values only within that mode's ranges.
    Send(0, kUpdateMode, ModePayload(0, stat, 3));
    ASSERT_EQ(devices_.ended, (std::vector<uint32_t>{11}));
    ASSERT_EQ(devices_.modes.size(), 1u);
    const FakeSdkDevices::ModeCall& call = devices_.modes[0];
    EXPECT_EQ(call.id, 11u);
    EXPECT_FALSE(call.save);
    EXPECT_EQ(call.mode.name, "Static");
    EXPECT_EQ(call.mode.value, 3);
    EXPECT_EQ(call.mode.brightness, 4u) << "clamped to the mode's range";
    EXPECT_EQ(call.mode.speed, 0u) << "Static has no speed";
    // 0x332211 unpacks with red in the low byte, giving 0x11, 0x22, 0x33.
    EXPECT_EQ(call.mode.colors, (std::vector<Rgb>{{0x11, 0x22, 0x33}}));

    ParsedMode wave;
    wave.name = "Wave";
    wave.value = 0;
    wave.speed = 2;
    wave.direction = 1;
    // The save variant passes save = true. With nothing held any more, there is nothing further to
    // end.
    Send(0, kSaveMode, ModePayload(1, wave, 3));
    ASSERT_EQ(devices_.modes.size(), 2u);
    EXPECT_TRUE(devices_.modes[1].save);
    EXPECT_EQ(devices_.modes[1].mode.speed, 2u);
    EXPECT_EQ(devices_.modes[1].mode.direction, 1u);
    EXPECT_EQ(devices_.ended.size(), 1u) << "nothing held any more";
}

TEST_F(Hub, ModeBlocksAreReadAtTheClientsVersion)
{
    // Without brightness fields (versions 0 to 2) the speed sits where version 3 has brightness.
    ParsedMode wave;
    wave.value = 0;
    wave.speed = 3;
    for (uint32_t version : {0u, 2u, 3u, 5u}) {
        // Each version gets its own client, so the version it agreed decides how its mode block is
        // read.
        hub_->AddClient(100 + version);
        Agree(version, 100 + version);
        Send(0, kUpdateMode, ModePayload(1, wave, version), 100 + version);
        ASSERT_FALSE(devices_.modes.empty()) << version;
        EXPECT_EQ(devices_.modes.back().mode.speed, 3u) << version;
    }
}

TEST_F(Hub, TheDeviceReturnsToItsEffectWhenTheLastDirectClientGoes)
{
    hub_->AddClient(2);
    // Both clients drive controller 11, and the hold lasts until the last of them goes.
    Send(0, kLeds, Leds({{1, 1, 1}}), 1);
    Send(0, kLeds, Leds({{2, 2, 2}}), 2);
    hub_->RemoveClient(1);
    EXPECT_TRUE(devices_.ended.empty()) << "client 2 still drives it";
    hub_->RemoveClient(2);
    EXPECT_EQ(devices_.ended, (std::vector<uint32_t>{11}));
    // Removing a client that was never added ends nothing.
    hub_->RemoveClient(3);
    EXPECT_EQ(devices_.ended.size(), 1u);
}

TEST_F(Hub, DeviceChangesAreToldToEveryClientAndFreeDevicesThatWent)
{
    hub_->AddClient(2);
    Send(0, kLeds, Leds({{1, 1, 1}}));
    // Controller 11 disappears from the list while client 1 holds it.
    devices_.controllers = {SmallController(12, false)};
    // Every client gets one empty list-updated notice. The vanished controller's hold is ended
    // here and not again when its client leaves.
    hub_->DevicesChanged();
    for (SdkHub::ClientId client : {1, 2}) {
        const auto notices = SplitPackets(hub_->TakeOutput(client));
        ASSERT_TRUE(notices);
        ASSERT_EQ(notices->size(), 1u);
        EXPECT_EQ(notices->at(0).id, kListUpdated);
        EXPECT_TRUE(notices->at(0).payload.empty());
    }
    EXPECT_EQ(devices_.ended, (std::vector<uint32_t>{11}));
    hub_->RemoveClient(1);
    EXPECT_EQ(devices_.ended.size(), 1u);
    EXPECT_EQ(Send(0, kCount, {}, 2).at(0).payload, Bytes().u32(1).data);
}

TEST_F(Hub, ManyPacketsInOneReadAreAllAnswered)
{
    std::vector<uint8_t> burst;
    // Fifty count requests in one buffer must each get an answer, so the hub handles every
    // complete packet that a single Receive brings.
    for (int i = 0; i < 50; ++i) {
        const auto p = ClientPacket(0, kCount);
        burst.insert(burst.end(), p.begin(), p.end());
    }
    hub_->Receive(1, burst);
    const auto answers = SplitPackets(hub_->TakeOutput(1));
    ASSERT_TRUE(answers);
    EXPECT_EQ(answers->size(), 50u);
}

} // namespace
} // namespace t47::sdk
