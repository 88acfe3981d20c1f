// The lighting state block of the mouse pad and of the headset against their emulated firmware:
// what the device writes at slot × 64 and how it reads the active slot's block back.

#include "PadHeadsetFakes.h"

#include <functional>
#include <memory>

namespace t47::test {
namespace {

using Block = std::vector<uint8_t>;

// Holds what differs between the pad and the headset: its name, tab row, how its emulator is
// plugged and how its device is built.
struct PadKind
{
    const char* name;
    int tabRow;
    std::function<std::shared_ptr<sim::SimPeripheral>(sim::SimHidBackend&)> plug;
    std::function<std::unique_ptr<MousePadLightingDevice>(HidBackend&)> make;
};

// Lets gtest print a parameter by its name.
void PrintTo(const PadKind& kind, std::ostream* out)
{
    *out << kind.name;
}

const PadKind kPad{"MousePad", kPadTabRow, [](sim::SimHidBackend& b) { return sim::PlugMousePad(b); },
                   [](HidBackend& b) { return std::make_unique<CBrevantoMousePadDevice>(b); }};
const PadKind kHeadset{"Headset", kHeadsetTabRow, [](sim::SimHidBackend& b) { return sim::PlugHeadset(b); },
                       [](HidBackend& b) { return std::make_unique<CBrevantoHS6533Device>(b); }};

/// Light modes whose firmware codes are not their indexes: code = index + 0x10.
constexpr int kCodeOffset = 0x10;

class PadSettings : public ::testing::TestWithParam<PadKind>
{
  protected:
    void SetUp() override
    {
        // Nine effects are stored with codes of mode + 0x10. The same list is appended four times
        // under DefaultLightName, so every tab row 0–3 finds it.
        Json::Value effects(Json::arrayValue);
        for (int mode = 0; mode < 9; ++mode) {
            Json::Value effect;
            effect["LightName"] = "effect_" + std::to_string(mode);
            effect["visible"] = true;
            effect["value"] = mode + kCodeOffset;
            effects.append(effect);
        }
        Json::Value table;
        for (int index = 0; index < 4; ++index)
            table["DefaultLightName"].append(effects);
        ASSERT_TRUE(writejsonFile(shipped_.Path() / "default_light.json", table));
        // The shipped folder is set before the device is built, and TearDown clears it again.
        SetDefaultDataFolder(shipped_.Path());

        peripheral_ = GetParam().plug(backend_);
        device_ = GetParam().make(backend_);
        SetUpDevice(*device_, GetParam().tabRow, page_, owner_, *peripheral_, 0);
    }
    void TearDown() override { SetDefaultDataFolder({}); }

    void EditSettings(const std::function<void(std::vector<uint8_t>&)>& edit)
    {
        peripheral_->Firmware()->EditMemory([&](sim::FirmwareMemory& m) { edit(m.settings); });
    }
    Block Settings(size_t address, size_t length) const
    {
        // Copies the emulator's memory; address + length must lie inside it.
        const auto memory = peripheral_->Firmware()->Memory().settings;
        return Block(memory.begin() + static_cast<long>(address),
                     memory.begin() + static_cast<long>(address + length));
    }
    Block StateBytes() const
    {
        const auto state = device_->State();
        return Block(state.bytes.begin(), state.bytes.end());
    }
    // Collects the wParam of each kPadProfileSlot message with an lParam of 0, in the order they
    // were posted.
    std::vector<intptr_t> SlotMessages() const
    {
        std::vector<intptr_t> slots;
        for (const auto& [message, wParam, lParam] : owner_.messages)
            if (message == message::kPadProfileSlot && lParam == 0)
                slots.push_back(wParam);
        return slots;
    }

    DataHome home_;
    TestFolder shipped_;
    sim::SimHidBackend backend_;
    std::shared_ptr<sim::SimPeripheral> peripheral_;
    RecordingPadPage page_;
    RecordingOwner owner_;
    std::unique_ptr<MousePadLightingDevice> device_;
};

TEST_P(PadSettings, TheBlockCarriesTheModesCodeAndFourMinusSpeedAtSlotTimes64)
{
    // Bytes 4 and 9–20 are the firmware's own: the device writes back what it read.
    EditSettings([](std::vector<uint8_t>& s) {
        // 0x12 in byte 1 is mode index 2, and 1 in byte 3 is read into the record as 4 − 1 = 3.
        s[1] = 2 + kCodeOffset;
        s[3] = 1;
        s[4] = 0x44;
        for (size_t i = 9; i < 21; ++i)
            s[i] = static_cast<uint8_t>(0x90 + i);
    });
    device_->SyncFromDevice();
    Block tail;
    for (size_t i = 9; i < 21; ++i)
        tail.push_back(static_cast<uint8_t>(0x90 + i));
    Block read = {0, 2, 4, 3, 0x44, 1, 0xFF, 0, 0};
    read.insert(read.end(), tail.begin(), tail.end());
    // The record holds mode index 2 and the speed value 3 from the firmware bytes; byte 4 and
    // bytes 9–20 are carried through.
    EXPECT_EQ(StateBytes(), read) << "mode index and speed in the record";
    EXPECT_EQ(SlotMessages(), (std::vector<intptr_t>{0}));

    device_->SetLight({.mode = 7, .brightness = 3, .speed = 1, .red = 10, .green = 20, .blue = 30});
    // Mode 7 is sent as code 0x17, and speed 1 as 4 − 1 = 3.
    Block sent = {0, 7 + kCodeOffset, 3, 3, 0x44, 0, 10, 20, 30};
    sent.insert(sent.end(), tail.begin(), tail.end());
    // Sending twice writes the same bytes, and the record keeps the index 7 rather than the code.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(device_->SendSettings(), kResultSuccess);
        EXPECT_EQ(Settings(0, 21), sent);
        EXPECT_EQ(device_->State().Mode(), 7) << "the record keeps the index";
        EXPECT_EQ(device_->State().Speed(), 1);
    }
    EXPECT_EQ(device_->SendSettingsToSlot(1), kResultSuccess);
    // The same bytes go to slot 1's block at 64 to 84.
    EXPECT_EQ(Settings(64, 21), sent);
}

TEST_P(PadSettings, AStateReadTakesTheActiveSlotsBlock)
{
    EditSettings([](std::vector<uint8_t>& s) {
        s[0] = 2;
        // Slot 2's block holds 0x13, which is mode 3, and a speed byte of 0, which reads back as
        // speed 4.
        s[2 * 64 + 1] = 3 + kCodeOffset;
        s[2 * 64 + 3] = 0;
        s[1 * 64 + 1] = 0x55; // a code the effect list does not know
    });
    device_->SyncFromDevice();
    const PadStateRecord slot2 = device_->State();
    EXPECT_EQ(slot2.Slot(), 2);
    EXPECT_EQ(slot2.Mode(), 3);
    EXPECT_EQ(slot2.Speed(), 4);

    // Syncing again with slot 1 moves the slot 2 record into PreviousState.
    EditSettings([](std::vector<uint8_t>& s) { s[0] = 1; });
    device_->SyncFromDevice();
    EXPECT_EQ(device_->State().Slot(), 1);
    EXPECT_EQ(device_->State().Mode(), 0x55) << "an unknown code stays as read";
    EXPECT_EQ(device_->PreviousState(), slot2);
    EXPECT_EQ(SlotMessages(), (std::vector<intptr_t>{2, 1}));

    // Without a connection nothing is read or written and the state stays.
    const PadStateRecord before = device_->State();
    device_->Channel().SetConnected(false);
    device_->SyncFromDevice();
    EXPECT_EQ(device_->State(), before);
    // The sync still posts slot 1 again, even though the state is unchanged.
    EXPECT_EQ(SlotMessages(), (std::vector<intptr_t>{2, 1, 1}));
    const Block slot0 = Settings(0, 21);
    // The send reports kResultNoAnswer, and the slot 0 block stays as it was.
    EXPECT_EQ(device_->SendSettings(), kResultNoAnswer);
    EXPECT_EQ(Settings(0, 21), slot0);
}

// Every test runs once for the pad and once for the headset, named after the kind.
INSTANTIATE_TEST_SUITE_P(Devices, PadSettings, ::testing::Values(kPad, kHeadset),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace t47::test
