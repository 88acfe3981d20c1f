// The emulated devices answer the commands their kind uses through a real command channel, by
// cable and through their receivers, from the memory a real device of the kind holds.

#include "SimDeviceFixture.h"

#include <algorithm>
#include <set>

namespace t47::test {
namespace {

using sim::SimLink;

// Returns the three bytes of key slot `slot` in a table laid out three bytes per slot, so slot 2
// is bytes 6 to 8; there is no bounds check, and the callers read 512-byte tables at slots below
// 126.
std::vector<uint8_t> KeyAt(const std::vector<uint8_t>& table, int slot)
{
    return {table.begin() + slot * 3, table.begin() + slot * 3 + 3};
}

// Runs each keyboard test once by cable and once through the receiver; SetUp plugs the keyboard
// with the matching attachment and opens the channel on that link.
class KeyboardCommands : public SimDeviceFixture, public ::testing::WithParamInterface<SimLink>
{
  protected:
    void SetUp() override
    {
        SimDeviceFixture::SetUp();
        keyboard_ = sim::PlugKeyboard(backend_, GetParam() == SimLink::Cable ? sim::PlugWith::Cable
                                                                             : sim::PlugWith::Receiver);
        Connect(*keyboard_, GetParam());
    }
    std::shared_ptr<sim::SimKeyboard> keyboard_;
};

TEST_P(KeyboardCommands, KeyTableHoldsTheFactoryKeysInScanOrderWithTheirLeds)
{
    uint8_t info[CommandChannel::kDeviceInfoSize] = {};
    ASSERT_EQ(channel_.ReadDeviceInfo(info), kResultSuccess);
    EXPECT_EQ(info[5], 126); // key slots
    EXPECT_EQ(info[6], 32);  // 4 KiB of macro memory
    // The block size is set to slots × 3, 126 × 3 = 378 bytes, the size of the whole key table.
    ASSERT_TRUE(channel_.SetBlockSize(info[5] * 3));

    // The buffers are pre-filled with 0xEE, so bytes a read leaves unwritten stand out.
    std::vector<uint8_t> table(512, 0xEE);
    ASSERT_EQ(channel_.ReadKeyTable(table.data()), kResultSuccess);
    std::vector<uint8_t> leds(512, 0xEE);
    ASSERT_EQ(channel_.ReadKeyLightMap(leds.data()), kResultSuccess);

    struct SlotCase
    {
        int slot;
        std::vector<uint8_t> key;
        uint8_t led;
    };
    const SlotCase cases[] = {
        {0, {0x20, 0x00, 0x29}, 0},     // Esc, top left
        {1, {0x20, 0x00, 0x35}, 21},    // ` below it: the firmware scans column by column
        {5, {0x20, 0x01, 0x00}, 105},   // left Ctrl, bottom of the first column
        {6, {0x20, 0x00, 0x3A}, 1},     // F1 starts the second column
        {10, {0x00, 0x00, 0x00}, 0xFF}, // no key between left Shift and Z
        {71, {0xA0, 0x01, 0x00}, 116},  // Fn in place of the right Windows key
        {124, {0x20, 0x00, 0x58}, 104}, // number-pad Enter
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(KeyAt(table, c.slot), c.key);
        EXPECT_EQ(leds[c.slot], c.led);
    }
    // Every key of the board is in the table once.
    std::set<std::vector<uint8_t>> keys;
    int present = 0;
    for (int slot = 0; slot < 126; ++slot) {
        if (KeyAt(table, slot) == std::vector<uint8_t>{0, 0, 0})
            continue;
        ++present;
        keys.insert(KeyAt(table, slot));
    }
    EXPECT_EQ(present, 106);
    EXPECT_EQ(keys.size(), 106u);
}

TEST_P(KeyboardCommands, WritesLandInTheKeyboardsMemoryAndReadBack)
{
    ASSERT_TRUE(channel_.SetBlockSize(126 * 3));
    std::vector<uint8_t> table(512, 0);
    ASSERT_EQ(channel_.ReadKeyTable(table.data()), kResultSuccess);
    // Only slot 0 changes before the whole table is written back.
    table[0] = 0x20, table[1] = 0x00, table[2] = 0x04; // Esc sends A

    std::vector<uint8_t> block(26);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(0x40 + i);
    const std::vector<uint8_t> mask(21, 0x5A);

    ASSERT_EQ(channel_.BeginTransfer(), kResultSuccess);
    ASSERT_EQ(channel_.WriteKeyTable(table.data(), 0), kResultSuccess);
    // 26 settings bytes at 2 × 25 = 50, the address of slot 2's block; counting up from 0x40 makes
    // each byte distinct.
    ASSERT_EQ(channel_.WriteSettings(block.data(), block.size(), 2 * 25), kResultSuccess);
    // The offset is 21 × 1, yet the check below finds the bytes at keyLightMask index 63, three
    // times the offset.
    ASSERT_EQ(channel_.WriteKeyLightMask(mask.data(), mask.size(), 21 * 1), kResultSuccess);
    // Every write sits between BeginTransfer and EndTransfer; openTransfers being 0 afterwards
    // shows the transfer was closed.
    ASSERT_EQ(channel_.EndTransfer(), kResultSuccess);

    std::vector<uint8_t> again(512, 0xEE);
    ASSERT_EQ(channel_.ReadKeyTable(again.data()), kResultSuccess);
    EXPECT_EQ(KeyAt(again, 0), (std::vector<uint8_t>{0x20, 0x00, 0x04}));
    EXPECT_EQ(ReadSettings(26, 2 * 25), block);
    EXPECT_EQ(ReadSettings(1, 0), std::vector<uint8_t>{0}); // the active slot stays
    // Reading the firmware's memory directly shows where the bytes landed, beyond what the channel
    // reads back.
    const sim::FirmwareMemory memory = keyboard_->Firmware()->Memory();
    EXPECT_EQ(std::vector<uint8_t>(memory.keyLightMask.begin() + 63, memory.keyLightMask.begin() + 84), mask);
    EXPECT_EQ(memory.openTransfers, 0);
}

TEST_P(KeyboardCommands, OnBoardProfilesHoldTheirOwnLighting)
{
    // Address 0 holds the active slot, 0 here.
    EXPECT_EQ(ReadSettings(1, 0), std::vector<uint8_t>{0});
    const std::vector<uint8_t> slot0 = ReadSettings(26, 0);
    const std::vector<uint8_t> slot1 = ReadSettings(26, 25);
    EXPECT_EQ(slot0[1], 0x01); // effect code
    EXPECT_EQ(slot0[2], 4);    // brightness
    EXPECT_NE(slot1[1], slot0[1]);
    // Blocks are 26 bytes long at a 25-byte stride, so the last byte of slot 0 is the first byte
    // of slot 1.
    EXPECT_EQ(slot0[25], slot1[0]); // neighbouring blocks share a byte
}

INSTANTIATE_TEST_SUITE_P(Links, KeyboardCommands, ::testing::Values(SimLink::Cable, SimLink::Receiver),
                         [](const auto& info) {
                             // Gives each instance a readable suffix, Cable or Receiver.
                             return info.param == SimLink::Cable ? "Cable" : "Receiver";
                         });

class MouseCommands : public SimDeviceFixture, public ::testing::WithParamInterface<SimLink>
{
  protected:
    void SetUp() override
    {
        SimDeviceFixture::SetUp();
        mouse_ = sim::PlugMouse(backend_, GetParam() == SimLink::Cable ? sim::PlugWith::Cable
                                                                       : sim::PlugWith::Receiver);
        Connect(*mouse_, GetParam());
    }
    std::shared_ptr<sim::SimMouse> mouse_;
};

TEST_P(MouseCommands, InformationAndButtonsAreTheMouses)
{
    EXPECT_TRUE(channel_.QueryLink());
    uint8_t info[CommandChannel::kDeviceInfoSize] = {};
    ASSERT_EQ(channel_.ReadDeviceInfo(info), kResultSuccess);
    EXPECT_EQ(info[5], 10);                   // key slots
    EXPECT_EQ(info[6], 16);                   // 2 KiB of macro memory
    EXPECT_EQ(info[11], 50);                  // DPI step
    // Two-byte values are little-endian, low byte first.
    EXPECT_EQ(info[12] | info[13] << 8, 520); // highest slider step
    EXPECT_EQ(info[14] | info[15] << 8, 100); // lowest DPI

    // Ten button slots of three bytes each.
    ASSERT_TRUE(channel_.SetBlockSize(30));
    std::vector<uint8_t> table(512, 0xEE);
    ASSERT_EQ(channel_.ReadKeyTable(table.data()), kResultSuccess);
    // The ten buttons' factory assignments, each once; back comes before forward.
    const std::vector<std::vector<uint8_t>> buttons = {
        {0x10, 0x01, 0x00}, {0x10, 0x02, 0x00}, {0x10, 0x04, 0x00}, {0x10, 0x10, 0x00}, {0x10, 0x08, 0x00},
        {0x13, 0x01, 0x00}, {0x13, 0x02, 0x00}, {0x13, 0x03, 0x00}, {0xA0, 0x1B, 0x00}, {0x16, 0x90, 0x01},
    };
    for (const auto& button : buttons) {
        int found = 0;
        for (int slot = 0; slot < 10; ++slot)
            found += KeyAt(table, slot) == button;
        EXPECT_EQ(found, 1) << int(button[0]) << " " << int(button[1]);
    }
    // Slots 3 and 4 hold the assignments listed fifth and fourth, so table order differs from list
    // order.
    EXPECT_EQ(KeyAt(table, 3), buttons[4]);
    EXPECT_EQ(KeyAt(table, 4), buttons[3]);
}

TEST_P(MouseCommands, SettingsBlockKeepsTheFirmwaresOwnBytesAcrossHostWrites)
{
    EXPECT_EQ(ReadSettings(1, 0), std::vector<uint8_t>{0});
    // 71 bytes read from 128; the profile that starts at 256 is checked separately below.
    const std::vector<uint8_t> factory = ReadSettings(71, 128);
    EXPECT_EQ(factory[12], 1);                             // active DPI stage
    EXPECT_EQ(factory[14 + 9], 1);                         // stage 1 enabled …
    EXPECT_EQ(factory[16 + 9] | factory[17 + 9] << 8, 16); // … at 16 steps (800 DPI)

    // The host writes only 66 bytes, so bytes 66 to 70 of the block must keep their factory
    // values.
    std::vector<uint8_t> block(66);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 3);
    ASSERT_EQ(channel_.BeginTransfer(), kResultSuccess);
    ASSERT_EQ(channel_.WriteSettings(block.data(), block.size(), 128), kResultSuccess);
    ASSERT_EQ(channel_.EndTransfer(), kResultSuccess);

    const std::vector<uint8_t> after = ReadSettings(71, 128);
    EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.begin() + 66), block);
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 66, after.end()),
              std::vector<uint8_t>(factory.begin() + 66, factory.end()));
    EXPECT_EQ(ReadSettings(71, 256)[12], 1); // the next profile is untouched
}

TEST_P(MouseCommands, RecoilAndMacroImagesFitTheMouse)
{
    const std::vector<uint8_t> shoot(200, 0x33);
    EXPECT_EQ(channel_.WriteShootImage(shoot.data(), shoot.size()), kResultSuccess);
    // 16 × 128 = 2048 bytes, exactly the 2 KiB the mouse's info reported; one byte more is
    // refused.
    const std::vector<uint8_t> macros(16 * 128, 0x44);
    EXPECT_EQ(channel_.WriteMacroImage(macros.data(), macros.size()), kResultSuccess);
    const std::vector<uint8_t> tooLarge(16 * 128 + 1, 0x44);
    EXPECT_EQ(channel_.WriteMacroImage(tooLarge.data(), tooLarge.size()), kResultStatusRefused);
    const sim::FirmwareMemory memory = mouse_->Firmware()->Memory();
    EXPECT_TRUE(std::equal(shoot.begin(), shoot.end(), memory.shootImage.begin()));
}

INSTANTIATE_TEST_SUITE_P(Links, MouseCommands, ::testing::Values(SimLink::Cable, SimLink::Receiver),
                         [](const auto& info) {
                             return info.param == SimLink::Cable ? "Cable" : "Receiver";
                         });

using LightStateCommands = SimDeviceFixture;

TEST_F(LightStateCommands, PadAndHeadsetTakeTheirStateAtSlotTimes64AndAnswerReadsAtSlotTimes25)
{
    // Pad and headset share one layout, so one loop checks both; the wired link is closed first so
    // that Connect can reopen it for the next device.
    const std::shared_ptr<sim::SimPeripheral> devices[] = {sim::PlugMousePad(backend_),
                                                           sim::PlugHeadset(backend_)};
    for (const auto& device : devices) {
        SCOPED_TRACE(device->CommandPath(SimLink::Cable));
        channel_.WiredLink().Close();
        // Passing false keeps the channel's initial link mode for these two kinds.
        Connect(*device, SimLink::Cable, false);

        EXPECT_EQ(ReadSettings(1, 0), std::vector<uint8_t>{0});
        const std::vector<uint8_t> factory = ReadSettings(26, 0);
        EXPECT_NE(factory[1], 0); // an effect code
        EXPECT_EQ(factory[2], 4); // full brightness

        std::vector<uint8_t> state(21);
        for (size_t i = 0; i < state.size(); ++i)
            state[i] = static_cast<uint8_t>(0x80 + i);
        state[0] = 0; // the slot byte as read back
        ASSERT_EQ(channel_.BeginTransfer(), kResultSuccess);
        // Written at 0 × 64 and 1 × 64, then read back at 0 × 25 and 1 × 25.
        ASSERT_EQ(channel_.WriteSettings(state.data(), state.size(), 0 * 64), kResultSuccess);
        ASSERT_EQ(channel_.WriteSettings(state.data(), state.size(), 1 * 64), kResultSuccess);
        ASSERT_EQ(channel_.EndTransfer(), kResultSuccess);

        // The host reads slot p's state as 26 bytes at p × 25: the 21 bytes written at p × 64, then
        // four bytes the firmware does not keep and the first byte of the next slot's record.
        const std::vector<uint8_t> slot0 = ReadSettings(26, 0);
        EXPECT_EQ(std::vector<uint8_t>(slot0.begin(), slot0.begin() + 21), state);
        // Bytes 21 to 25 of slot 0's read are zero: the four bytes the firmware does not keep,
        // then slot 1's first byte, which is 0 because state[0] was set to 0.
        EXPECT_EQ(std::vector<uint8_t>(slot0.begin() + 21, slot0.end()), std::vector<uint8_t>(5, 0));
        const std::vector<uint8_t> slot1 = ReadSettings(26, 1 * 25);
        EXPECT_EQ(std::vector<uint8_t>(slot1.begin(), slot1.begin() + 21), state);
        const std::vector<uint8_t> slot2 = ReadSettings(26, 2 * 25);
        // Slot 2 was never written, so its read must still show factory values.
        EXPECT_NE(slot2[1], 0) << "slot 2 keeps its factory effect";
        EXPECT_EQ(slot2[2], 4) << "and full brightness";
        EXPECT_EQ(ReadSettings(1, 0), std::vector<uint8_t>{0}) << "address 0 is still the active slot";
        // With nothing on the charger both devices report 100 followed by five zeros.
        EXPECT_EQ(PowerStatus(), (std::vector<uint8_t>{100, 0, 0, 0, 0, 0}));
    }
}

TEST_F(LightStateCommands, PadTakesTheLiveColourStreamAndReportsThePhoneOnItsCharger)
{
    auto pad = sim::PlugMousePad(backend_);
    Connect(*pad, SimLink::Cable, false);
    channel_.SetLinkMode(1); // streaming goes over the wired link
    std::vector<uint8_t> colours(45);
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = static_cast<uint8_t>(i);
    // The 45 bytes, 0 to 44, must arrive in the pad's lightStream exactly as sent.
    ASSERT_EQ(channel_.StreamLightData(colours.data(), colours.size()), kResultSuccess);
    EXPECT_EQ(pad->Firmware()->Memory().lightStream, colours);

    pad->SetPhoneOnCharger(sim::PhoneOnCharger::Samsung);
    // With a phone on the charger bytes 1 and 5 change; removing it restores the all-zero tail.
    EXPECT_EQ(PowerStatus(), (std::vector<uint8_t>{100, 1, 0, 0, 0, 2}));
    pad->SetPhoneOnCharger(sim::PhoneOnCharger::None);
    EXPECT_EQ(PowerStatus(), (std::vector<uint8_t>{100, 0, 0, 0, 0, 0}));
}

TEST_F(LightStateCommands, HeadsetShowsAndRecordsTheHostLightingReports)
{
    auto headset = sim::PlugHeadset(backend_);
    Connect(*headset, SimLink::Cable, false);
    // Red of LEDs 0–6 of group 0x22, then blue of LEDs 7–12 of group 0x44.
    const std::vector<uint8_t> red = {0xFF, 0x22, 0xAA, 0, 10, 11, 12, 13, 14, 15, 16, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> blue = {0xFF, 0x44, 0xAF, 0, 20, 21, 22, 23, 24, 25, 16, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(channel_.WiredLink().SetOutputReport(red.data(), red.size()));
    ASSERT_TRUE(channel_.WiredLink().SetOutputReport(blue.data(), blue.size()));

    // The headset keeps each output report whole, in the order it arrived.
    EXPECT_EQ(headset->HostLightReports(), (std::vector<sim::Report>{red, blue}));
    // LED 6 of group 0x22 takes 16, the seventh value after the four leading bytes; LED 7 of that
    // group stays dark.
    EXPECT_EQ(headset->Led(0x22, 6), (sim::LedColour{16, 0, 0}));
    EXPECT_EQ(headset->Led(0x22, 7), (sim::LedColour{}));
    EXPECT_EQ(headset->Led(0x44, 7), (sim::LedColour{0, 0, 20}));
    EXPECT_EQ(headset->Led(0x44, 12), (sim::LedColour{0, 0, 25}));
    EXPECT_EQ(headset->Led(0x44, 0), (sim::LedColour{}));
    // The lighting reports do not disturb the command exchange on the same collection.
    EXPECT_EQ(ReadSettings(1, 0), std::vector<uint8_t>{0});
}

} // namespace
} // namespace t47::test
