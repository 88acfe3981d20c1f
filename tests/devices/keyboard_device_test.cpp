// The keyboard against its emulator: what reaches the firmware's memory, byte for byte, and
// what comes back into the profile.

#include "DeviceFakes.h"
#include "KeyboardFakes.h"

#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/LearnedKeySlots.h"
#include "sim/ManualDispatcher.h"
#include "sim/SimDemoDevices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace t47::test {
namespace {

using sim::keyboard::LedOf;
using sim::keyboard::SlotOf;

// Catalogue indexes of keys on the emulated board (row, column of its scan matrix).
struct BoardKey
{
    // Index of the key in the profile's key list, the preview colours and the key tips; the tests
    // pass it to KeyMap, LedMap, KeyList and GetPreviewColour.
    int key;
    // Row and column together go to SlotOf, which gives the key's three-byte slot in the firmware
    // key table, and to LedOf, which gives its LED number.
    int row;
    int column;
};
// The custom lighting tests treat Esc as LED 0, so it sets bit 0 of mask byte 0.
constexpr BoardKey kEsc{0, 0, 0};
// A, S, D and F sit side by side in row 3 under consecutive catalogue indexes 64 to 67; the macro
// and custom lighting tests use them as four independent keys.
constexpr BoardKey kA{64, 3, 1};
constexpr BoardKey kS{65, 3, 2};
constexpr BoardKey kD{66, 3, 3};
constexpr BoardKey kF{67, 3, 4};

// Mask() reads 21 bytes starting at this offset times the group, so group 1 covers bytes 63 to 83
// and group 2 starts at 126.
constexpr size_t kMaskOffsetPerGroup = 63; // mask index 21 × group, three address units each

// Each test gets a new data home, a new emulated keyboard plugged into the sim backend, a
// recording page and a device built on that backend. Nothing carries over from one test to the
// next.
class KeyboardDevice : public ::testing::Test
{
  protected:
    /// The effect table of the test: firmware codes that differ from the mode indexes, with the
    /// emulator's factory effects (codes 1 to 4) on modes 5, 6, 23 and 42.
    static int CodeOf(int mode)
    {
        // Example: mode 13 maps to 0x40 + 13 = 0x4D and mode 28 to 0x5C. Mode 0 maps to 0x40, the
        // code the first test expects for modes the keyboard cannot run.
        switch (mode) {
        case 5:
            return 0x01;
        case 6:
            return 0x02;
        case 23:
            return 0x03;
        case 42:
            return 0x04;
        default:
            return 0x40 + mode;
        }
    }

    void SetUp() override
    {
        // Builds the 47 entries effect_0 to effect_46 as a JSON array. Each entry's value is
        // CodeOf(mode), and only the first entry has no leading comma.
        std::ostringstream table;
        table << R"({"AreaLightName":[[{"LightName":"area_keys"}]],"DefaultLightName":[[)";
        for (int mode = 0; mode < 47; ++mode)
            table << (mode ? "," : "") << R"({"LightName":"effect_)" << mode << R"(","visible":true,"value":)"
                  << CodeOf(mode) << "}";
        table << "]]}";
        // The table must be on disk before the device reads the profile. The attach test expects
        // 47 effects, with entry 23 carrying code 3.
        KeyboardDataHome::Write(home_.DefaultData() / "default_light.json", table.str());

        // Attach creates the profile file "kbtest.Json" from this name.
        keyboard_.SetProfileName("kbtest");
        // The 170 preview elements and light zones match the 170-entry colour vectors and key tips
        // the tests use.
        keyboard_.SetPreviewElementCount(170);
        keyboard_.SetLightZoneCount(170);
        keyboard_.SetKeyboardPage(&page_);
        // Pauses are recorded in pauses_ instead of slept, so a test can check which pause a
        // failure asked for.
        keyboard_.SetSleep([this](int ms) { pauses_.push_back(ms); });
        keyboard_.Channel().SetTimeouts(200, 200);
        // A fatal failure here makes gtest skip the test body, so no test runs without an open
        // wired link.
        ASSERT_TRUE(keyboard_.Channel().WiredLink().Open(board_->CommandPath(sim::SimLink::Cable), true, true,
                                                         true, false));
        keyboard_.Channel().SetLinkMode(1);
        // The failed-read test later sets this to false to show that a disconnected channel sends
        // no request at all.
        keyboard_.Channel().SetConnected(true);
    }

    sim::CommandFirmware& Firmware() { return *board_->Firmware(); }

    // The settings bytes are copied into a local, so the returned range comes from that copy. The
    // caller must keep from + count within the settings size.
    std::vector<uint8_t> Settings(size_t from, size_t count)
    {
        const auto settings = Firmware().Memory().settings;
        return {settings.begin() + static_cast<ptrdiff_t>(from),
                settings.begin() + static_cast<ptrdiff_t>(from + count)};
    }

    // Returns the 21 mask bytes of one custom group. Example: Mask(2) holds bytes 126 to 146.
    std::vector<uint8_t> Mask(int group)
    {
        const auto mask = Firmware().Memory().keyLightMask;
        const auto from = mask.begin() + static_cast<ptrdiff_t>(kMaskOffsetPerGroup * group);
        return {from, from + 21};
    }

    // Counts the recorded request packets with this command code; each comparison adds 1 or 0. The
    // result covers only packets since the last ClearRequests.
    size_t Requests(Command command)
    {
        size_t count = 0;
        for (const CommandPacket& packet : Firmware().Requests())
            count += packet.CommandCode() == static_cast<uint8_t>(command);
        return count;
    }

    /// "macro.config" with one macro per (Guid, "Events" JSON) pair, and their ".mac" files.
    void WriteMacros(const std::vector<std::pair<std::string, std::string>>& macros)
    {
        // Macros are listed in the order given, and the key table test relies on m0, m1 and m2
        // being macros 0, 1 and 2.
        std::ostringstream list;
        list << R"({"MacroInfo":[)";
        for (size_t i = 0; i < macros.size(); ++i) {
            const auto& [guid, events] = macros[i];
            list << (i ? "," : "") << R"({"MacroName":"name )" << guid << R"(","Guid":")" << guid << R"("})";
            KeyboardDataHome::Write(home_.KeyboardFolder() / (guid + ".mac"),
                                    R"({"MacroName":"x","Guid":")" + guid + R"(","Version":64,"Events":)" +
                                        events + "}");
        }
        list << "]}";
        KeyboardDataHome::Write(home_.KeyboardFolder() / "macro.config", list.str());
    }

    // Builds count identical key-down events with delay "1". The capacity test sizes the macro
    // image by this count as 22 + 4 × count bytes.
    static std::string RepeatedEvents(int count)
    {
        std::string events = "[";
        for (int i = 0; i < count; ++i)
            events += std::string(i ? "," : "") + R"({"Action":"down","Button":4,"Type":10,"Delay":"1"})";
        return events + "]";
    }

    // Assigns key.key the triple (type, macro, low). The third byte is the profile's macro number
    // and the fourth is the play mode or repeat count, as the callers' comments show.
    void PlayMacro(const BoardKey& key, uint8_t type, uint8_t macro, uint8_t low)
    {
        auto keys = keyboard_.KeyList();
        keys.at(key.key).current = {static_cast<uint16_t>(key.key), type, macro, low};
        keyboard_.SetKeyList(keys);
    }

    /// The profile as saved on disk.
    CKeyboardProfiledata SavedProfile()
    {
        // Loading from the profile file shows what was written to disk, not what the device holds
        // in memory.
        CKeyboardProfiledata saved;
        saved.LoadProfile(keyboard_.GetProfileFilePath());
        return saved;
    }

    // Members are constructed in declaration order: backend_ comes before board_, which is plugged
    // into it, and before keyboard_, which is built on it.
    KeyboardDataHome home_;
    sim::SimHidBackend backend_;
    std::shared_ptr<sim::SimKeyboard> board_ = sim::PlugKeyboard(backend_);
    RecordingKeyboardPage page_;
    CBrevantoKeyboardDevice keyboard_{backend_};
    std::vector<int> pauses_;
};

void PutKey(std::vector<uint8_t>& table, const BoardKey& key, std::array<uint8_t, 3> bytes)
{
    // Writes the three bytes at SlotOf × 3 in a copy of the key table, the same place the firmware
    // keeps that key.
    std::copy(bytes.begin(), bytes.end(), table.begin() + SlotOf(key.row, key.column) * 3);
}

TEST_F(KeyboardDevice, SettingsBlockCarriesModeCodeReversedSpeedAndOptions)
{
    // The packed settings {31, 1, 1, 2, 1, 0} fill bytes 19 to 22 of the expected block: W 1,
    // six-key 1, Windows 0, polling 2.
    keyboard_.ReloadProfile();
    keyboard_.SetKeyboardSettings(PackKeyboardSettings({31, 1, 1, 2, 1, 0}));
    struct Case
    {
        uint8_t mode;
        uint8_t code;
    };
    // Modes 29 and 30 run on the host only, and nothing above 30 exists on the keyboard: mode 0.
    for (const Case& c : {Case{6, 0x02}, Case{13, 0x4D}, Case{28, 0x5C}, Case{29, 0x40}, Case{30, 0x40},
                          Case{42, 0x40}, Case{200, 0x40}}) {
        LightSetting light;
        light.mode = c.mode;
        light.brightness = 3;
        light.speed = 1;
        light.direction = 1;
        light.red = 10;
        light.green = 20;
        light.blue = 30;
        light.zoneMode = 2;
        light.customGroup = 4;
        keyboard_.SetLight(light);
        // Settings(0, 26) covers the active-slot byte 0 and then slot 0's 25-byte block, which
        // starts at byte 1. The speed is reversed: speed 1 is sent as 4 - 1 = 3.
        ASSERT_EQ(keyboard_.SendSettings(0, 0), 1);
        //                                    mode    bri spd dir mc  red green blue
        const std::vector<uint8_t> expected = {0, c.code, 3, 3, 1, 0, 10, 20, 30,
                                               // 9–17 unused, second zone, W, six-key, Windows, polling
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 0, 2,
                                               // 23–24 unused, custom group
                                               0, 0, 4};
        // Modes 29, 30, 42 and 200 all expect 0x40, which is CodeOf(0). Mode 42 has factory code 4
        // in the table but is still sent as mode 0.
        EXPECT_EQ(Settings(0, 26), expected) << "mode " << int(c.mode);
    }
    // Every transfer the sends opened was also closed.
    EXPECT_EQ(Firmware().Memory().openTransfers, 0);
}

TEST_F(KeyboardDevice, StateReadTakesTheActiveSlotWithItsColourIntoTheProfile)
{
    keyboard_.ReloadProfile();
    Firmware().EditMemory([](sim::FirmwareMemory& m) {
        // Slot 2: flash (code 3), brightness 2, speed byte 1, multi-colour, a colour, byte 16 set,
        // second zone 3, W lock, no six-key mode, Windows lock, polling 3, custom group 5.
        const std::array<uint8_t, 25> block = {0x03, 2, 1, 0, 1, 1, 2, 3, 0, 0, 0, 0, 0,
                                               0,    0, 9, 0, 3, 1, 0, 1, 3, 0, 0, 5};
        // Slot n's block starts at 1 + 25 × n, so slot 2 starts at byte 51. Byte 0 of the settings
        // names the active slot.
        std::copy(block.begin(), block.end(), m.settings.begin() + 2 * 25 + 1);
        m.settings[0] = 2;
    });
    int slot = -1;
    ASSERT_EQ(keyboard_.ReadState(&slot), 1);
    EXPECT_EQ(slot, 2);

    const LightSetting light = SavedProfile().ReadLightInfo();
    // Code 3 is looked up backwards in the effect table and comes back as mode 23.
    EXPECT_EQ(light.mode, 23);
    EXPECT_EQ(light.brightness, 2);
    EXPECT_EQ(light.speed, 3) << "speed byte 1 is speed 4 - 1";
    EXPECT_EQ(light.direction, 0);
    EXPECT_EQ(light.multiColor, 1);
    EXPECT_EQ((std::array{light.red, light.green, light.blue}), (std::array<uint8_t, 3>{1, 2, 3}))
        << "the keyboard's colour, not white";
    EXPECT_EQ(light.zoneMode, 3);
    EXPECT_EQ(light.customGroup, 5);
    // The keyboard reports its three flags; key repeat and polling rate stay the profile's.
    EXPECT_EQ(SavedProfile().ReadKeyboardSystem(), (KeyboardSystemSettings{31, 1, 0, 3, 1, 1}));
    const KeyboardStateRecord state = keyboard_.StateRecord();
    EXPECT_EQ(state[kbstate::kActiveSlot], 2);
    EXPECT_EQ(state[kbstate::kMode], 23);

    // A code the effect table does not know is kept as it is.
    Firmware().EditMemory([](sim::FirmwareMemory& m) { m.settings[2 * 25 + 1] = 0x33; });
    ASSERT_EQ(keyboard_.ReadState(), 1);
    EXPECT_EQ(SavedProfile().ReadLightInfo().mode, 0x33);
}

TEST_F(KeyboardDevice, FailedOrImpossibleStateReadLeavesTheProfileAlone)
{
    keyboard_.ReloadProfile();
    keyboard_.SaveProfile();
    const LightSetting before = SavedProfile().ReadLightInfo();

    // The refused status comes back as ReadState's result, and the profile on disk stays as it was
    // saved.
    board_->ConfigNode(sim::SimLink::Cable)->InjectFault(sim::Fault::StatusRefused);
    EXPECT_EQ(keyboard_.ReadState(), kResultStatusRefused);
    EXPECT_EQ(SavedProfile().ReadLightInfo(), before);

    keyboard_.Channel().SetConnected(false);
    // Clearing the requests first makes the empty check at the end cover only the four calls made
    // while disconnected, each of which returns 0.
    Firmware().ClearRequests();
    EXPECT_EQ(keyboard_.ReadState(), 0);
    EXPECT_EQ(keyboard_.SendSettings(0, 0), 0);
    EXPECT_EQ(keyboard_.SendMacros(), 0);
    EXPECT_EQ(keyboard_.SendCurrentKeyTable(0), 0);
    EXPECT_EQ(SavedProfile().ReadLightInfo(), before);
    EXPECT_TRUE(Firmware().Requests().empty());
}

TEST_F(KeyboardDevice, DeviceTablesPlaceCatalogueKeysAtTheBoardsSlotsAndLeds)
{
    ASSERT_EQ(keyboard_.ReadDeviceTables(), 1);
    ASSERT_TRUE(keyboard_.DeviceTablesRead());
    const BoardKey lShift{84, 4, 0}, fn{110, 5, 11}, lightKey{17, 0, 18};
    for (const BoardKey& key : {kEsc, kA, kF, lShift, fn, lightKey}) {
        // Every listed key is checked in both maps, from the corner key Esc to the Fn and light
        // keys in the last row and column.
        EXPECT_EQ(keyboard_.KeyMap().at(key.key), SlotOf(key.row, key.column)) << key.key;
        EXPECT_EQ(keyboard_.LedMap().at(key.key), LedOf(key.row, key.column)) << key.key;
    }
    // Catalogue places without a key, and the on-board macro keys this board does not have.
    for (int key : {18, 104, 120, 124, 150})
        EXPECT_FALSE(keyboard_.KeyMap().contains(key)) << key;
    EXPECT_EQ(Firmware().Memory().openTransfers, 0);
}

TEST_F(KeyboardDevice, ARemappedKeyKeepsItsSlotWhenTheTablesAreReadAgain)
{
    constexpr int kKeyB = 89; // factory 20 00 05
    // The baseline slots of A and B are taken from the first read of the tables, before any key is
    // remapped.
    ASSERT_EQ(keyboard_.ReadDeviceTables(), 1);
    keyboard_.ReloadProfile();
    const int slotA = keyboard_.KeyMap().at(kA.key);
    const int slotB = keyboard_.KeyMap().at(kKeyB);
    const auto assign = [&](int key, KeyCode code) {
        auto keys = keyboard_.KeyList();
        keys.at(static_cast<size_t>(key)).current = {static_cast<uint16_t>(key), code.type, code.high, code.low};
        keyboard_.SetKeyList(keys);
    };
    // Reads the three code bytes that the firmware holds at slot × 3.
    const auto held = [&](int slot) {
        const auto table = Firmware().Memory().keyTable;
        const auto at = static_cast<size_t>(slot) * 3;
        return KeyCode{table[at], table[at + 1], table[at + 2]};
    };

    // A now holds the code B has in the factory table. Resolving slots by code alone would then
    // find two keys with the same code on the reread.
    assign(kA.key, {0x20, 0x00, 0x05}); // A types "b"
    ASSERT_EQ(keyboard_.SendCurrentKeyTable(0), 1);
    ASSERT_EQ(keyboard_.ReadDeviceTables(), 1); // a reconnect reads the tables again
    EXPECT_EQ(keyboard_.KeyMap().at(kA.key), slotA) << "A is still where it was";
    EXPECT_EQ(keyboard_.KeyMap().at(kKeyB), slotB) << "B does not take A's slot";

    assign(kA.key, {0x20, 0x00, 0x04}); // A back to "a", B to "c"
    assign(kKeyB, {0x20, 0x00, 0x06});
    ASSERT_EQ(keyboard_.SendCurrentKeyTable(0), 1);
    EXPECT_EQ(held(slotA), (KeyCode{0x20, 0x00, 0x04}));
    EXPECT_EQ(held(slotB), (KeyCode{0x20, 0x00, 0x06}));

    // Restoring the factory settings writes every key's factory code back and learns afresh
    // from that table: the side file then says what the factory table says.
    EXPECT_EQ(keyboard_.RestoreFactory(), 0);
    EXPECT_EQ(held(slotB), (KeyCode{0x20, 0x00, 0x05}));
    const auto table = Firmware().Memory().keyTable;
    const LearnedKeySlots relearned = LearnedKeySlots::Load(LearnedKeySlots::PathIn(home_.KeyboardFolder()));
    // Resolving with an empty learned set against the factory keys and the rewritten table must
    // give the same slots that were saved and that the device now uses.
    EXPECT_EQ(relearned.keySlots, ResolveKeySlots({}, KeyboardFactoryKeys(), table, relearned.keyCount));
    EXPECT_EQ(relearned.keySlots, keyboard_.KeyMap());
}

TEST_F(KeyboardDevice, BoardWhoseKeyTableDoesNotFitIsNeverWritten)
{
    ASSERT_EQ(keyboard_.ReadDeviceTables(), 1);
    Firmware().EditMemory([](sim::FirmwareMemory& m) { m.info[5] = 171; }); // 513 bytes of table
    Firmware().ClearRequests();
    // The return value is not checked; DeviceTablesRead and the empty maps show that the read was
    // given up.
    keyboard_.ReadDeviceTables();
    EXPECT_FALSE(keyboard_.DeviceTablesRead());
    EXPECT_TRUE(keyboard_.KeyMap().empty()) << "the maps of the earlier read are gone";
    EXPECT_EQ(Requests(Command::ReadKeyTable), 0u);
    EXPECT_EQ(Firmware().Memory().openTransfers, 0) << "the transfer is ended all the same";

    keyboard_.ReloadProfile();
    const auto before = Firmware().Memory().keyTable;
    // Without device tables the key table send returns 0, and the firmware table stays byte for
    // byte as before.
    EXPECT_EQ(keyboard_.SendCurrentKeyTable(0), 0);
    EXPECT_EQ(Requests(Command::WriteKeyTable), 0u);
    EXPECT_EQ(Firmware().Memory().keyTable, before);
}

TEST_F(KeyboardDevice, KeyTableSendsSharedMacrosOnceAndMissingMacrosAsDefaults)
{
    WriteMacros({{"m0", R"([{"Action":"down","Button":5,"Type":10,"Delay":"10"},
                            {"Action":"up","Button":5,"Type":10,"Delay":"0"}])"},
                 {"m1", "[]"},
                 {"m2", R"([{"Action":"down","Button":4,"Type":10,"Delay":"0070"}])"}});
    keyboard_.Attach();
    const auto factory = Firmware().Memory().keyTable;
    // Keys are walked in catalogue order, so the image numbers macros by first use: macro 2 (A, S)
    // becomes image index 0 and macro 0 (F) becomes index 1.
    PlayMacro(kA, 0x70, 2, 1); // macro 2, play mode 1
    PlayMacro(kS, 0x71, 2, 5); // macro 2, five times
    PlayMacro(kD, 0x70, 7, 0); // there are only three macros
    PlayMacro(kF, 0x70, 0, 3);

    ASSERT_EQ(keyboard_.SendCurrentKeyTable(0), 1);
    auto expected = factory;
    PutKey(expected, kA, {0x70, 0, 1});
    PutKey(expected, kS, {0x71, 0, 5});
    // Macro 7 does not exist, so D is sent with its plain code 0x20 00 07 instead of a macro.
    PutKey(expected, kD, {0x20, 0x00, 0x07});
    PutKey(expected, kF, {0x70, 1, 3});
    EXPECT_EQ(Firmware().Memory().keyTable, expected);

    // m1 is assigned to no key, so it is not collected and not in the image.
    EXPECT_EQ(keyboard_.CollectUsedMacros(), (std::vector<std::string>{"m2", "m0"}));
    ASSERT_EQ(keyboard_.SendMacros(), 0);
    // Each record is a 2-byte event count, 2 zero bytes and then 4 bytes per event: delay, a zero
    // byte, flags and key. One macro therefore takes 16 + 2 + 4 + 4E = 22 + 4E bytes. The delay
    // string "0070" is read as 70, and the down events carry 0x8A where the up event carries 0x0A.
    const std::vector<uint8_t> image = {
        0xAA, 0x55, 40, 0, 2,  0, 0,    0, 0, 0, 0,    0, 0, 0, 0, 0, // header: 40 bytes, 2 macros
        20,   0,    28, 0,                                            // record offsets
        1,    0,    0,  0, 70, 0, 0x8A, 4,                            // macro 2: A down, 70 ms
        2,    0,    0,  0, 10, 0, 0x8A, 5, 0, 0, 0x0A, 5};            // macro 0: B down, B up
    const auto written = Firmware().Memory().macroImage;
    ASSERT_GE(written.size(), image.size());
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + 40), image);

    // The profile still names the missing macro until the key list is pruned.
    keyboard_.PruneMacroAssignments();
    // Pruning gives D back its plain key code. A keeps the profile's macro number 2, not the image
    // index 0.
    EXPECT_EQ(keyboard_.KeyList()[kD.key].current, (KeyAssignment{66, 0x20, 0x00, 0x07}));
    EXPECT_EQ(keyboard_.KeyList()[kA.key].current, (KeyAssignment{64, 0x70, 2, 1}));
    EXPECT_EQ(page_.keyTips[kD.key].current.type, 0x20);
}

TEST_F(KeyboardDevice, MacroImageOverCapacityReturnsTheExcessAndSendsNothing)
{
    // The board holds 32 × 128 = 4096 bytes; one macro of E events takes 22 + 4E.
    WriteMacros({{"big", RepeatedEvents(1020)}});
    keyboard_.Attach();
    PlayMacro(kA, 0x70, 0, 0);
    Firmware().ClearRequests();
    // 22 + 4 × 1020 = 4102 bytes. That is 6 over 4096, and 6 / 4 + 1 = 2 in integer division.
    EXPECT_EQ(keyboard_.SendMacros(), 2) << "4102 bytes: (4102 - 4096) / 4 + 1 events too many";
    EXPECT_EQ(Requests(Command::WriteMacroImage), 0u);
    // The size is checked before any transfer begins, so not even BeginTransfer is sent.
    EXPECT_EQ(Requests(Command::BeginTransfer), 0u);
    EXPECT_TRUE(Firmware().Memory().macroImage.empty());

    // The device is not attached again; the next send reads the rewritten macro files. 22 + 4 ×
    // 1018 = 4094 bytes fit.
    WriteMacros({{"big", RepeatedEvents(1018)}});
    EXPECT_EQ(keyboard_.SendMacros(), 0);
    // Bytes 2 and 3 of the header hold the image size, low byte first.
    EXPECT_EQ(Firmware().Memory().macroImage[2] | Firmware().Memory().macroImage[3] << 8, 4094);
}

TEST_F(KeyboardDevice, SyncRequestsFromTheBoardReadItsStateThroughTheTab)
{
    sim::ManualDispatcher dispatcher;
    FakeTab tabView;
    DeviceTabTimers tab(dispatcher, keyboard_, tabView);
    keyboard_.Attach();
    ASSERT_TRUE(keyboard_.OpenNotificationLink(board_->NotificationPath(sim::SimLink::Cable), 1));
    // The state read is asked for by starting the tab's kStateRead timer. The test pumps the
    // dispatcher until that timer is running, then advances time to fire it.
    const auto stateReadAsked = [&] { return dispatcher.TimerRunning(&tab, DeviceTabTimers::kStateRead); };

    ASSERT_EQ(board_->PressProfileKey(), 1); // 0x0401
    ASSERT_TRUE(dispatcher.PumpUntil(stateReadAsked, std::chrono::seconds(5)));
    EXPECT_EQ(dispatcher.TimerDelay(&tab, DeviceTabTimers::kStateRead), 50);
    // Advancing exactly the 50 ms delay fires the timer, and the state read then fills the record,
    // the light setting and the page.
    dispatcher.Advance(50);
    EXPECT_EQ(keyboard_.StateRecord()[kbstate::kActiveSlot], 1);
    // The board's slot 1 runs code 2, which CodeOf gives to mode 6.
    EXPECT_EQ(keyboard_.GetLightSetting().mode, 6) << "slot 1 runs code 2";
    ASSERT_TRUE(page_.lightSetting.has_value());
    EXPECT_EQ(page_.lightSetting->mode, 6) << "and the panel shows it";

    const int brightness = board_->PressBrightnessKey(); // 0x0402
    ASSERT_TRUE(dispatcher.PumpUntil(stateReadAsked, std::chrono::seconds(5)));
    EXPECT_EQ(dispatcher.TimerDelay(&tab, DeviceTabTimers::kStateRead), 50);
    dispatcher.Advance(50);
    // PressBrightnessKey returns the brightness the board moved to, and the state read must bring
    // that value into the light setting.
    EXPECT_EQ(keyboard_.GetLightSetting().brightness, brightness);
    keyboard_.CloseNotificationLink(1);
}

TEST_F(KeyboardDevice, CustomKeyLightingSendsTheLitKeysOfTheGroup)
{
    ASSERT_EQ(keyboard_.ReadDeviceTables(), 1);
    keyboard_.ReloadProfile();
    LightSetting custom = keyboard_.Profile().ReadLightInfo();
    custom.mode = CBrevantoKeyboardDevice::kCustomLightMode;
    custom.customGroup = 1;
    custom.red = 255;
    custom.green = custom.blue = 0;
    keyboard_.Profile().WriteLightInfo(custom);
    std::vector<LightColor> colours(170, LightColor{0, 0, 0, 255});
    colours[kA.key] = {255, 0, 0, 255};
    // S has no red in its colour, so it stays dark on the keyboard and on the picture.
    colours[kS.key] = {0, 255, 0, 255}; // green only: unlit
    keyboard_.Profile().WriteCustomLightColors(colours, 1);
    keyboard_.SaveProfile();

    keyboard_.ReloadProfile(); // the light mode becomes custom: group 1 is loaded and sent
    EXPECT_EQ(page_.customGroup, 1);
    const int aLed = LedOf(kA.row, kA.column); // 64: byte 1, bit 3
    std::vector<uint8_t> expected(21, 0);
    // Bits run across the 21 bytes: an LED goes to byte led % 21 and bit led / 21.
    expected[aLed % 21] = static_cast<uint8_t>(1 << (aLed / 21));
    EXPECT_EQ(Mask(1), expected);

    // The picture shows what the keyboard shows: keys with red light white, the others not.
    EXPECT_EQ(keyboard_.GetPreviewColour(kA.key), (LightColor{255, 255, 255, 255}));
    EXPECT_EQ(keyboard_.GetPreviewColour(kS.key), (LightColor{0, 0, 0, 255}));

    // Painting a key in custom mode sets its mask bit, shows it white on the picture and saves the
    // setting's red as its colour in the group.
    keyboard_.PaintCustomKey(kEsc.key); // LED 0
    expected[0] = 0x01;
    EXPECT_EQ(Mask(1), expected);
    EXPECT_EQ(keyboard_.GetPreviewColour(kEsc.key), (LightColor{255, 255, 255, 255}));
    EXPECT_EQ(SavedProfile().ReadCustomLightColors(1, 170)[kEsc.key], (LightColor{255, 0, 0, 255}));

    // Clearing every key empties the mask and saves black for all keys of the group.
    keyboard_.SetAllCustomKeys(false);
    EXPECT_EQ(Mask(1), std::vector<uint8_t>(21, 0));
    EXPECT_EQ(SavedProfile().ReadCustomLightColors(1, 170)[kA.key], (LightColor{0, 0, 0, 255}));

    // A refused mask costs a pause and is not sent again.
    board_->ConfigNode(sim::SimLink::Cable)->InjectFault(sim::Fault::StatusRefused);
    // One pause of kFailedMaskPauseMs is recorded for the refused mask. After mode 5 is set below,
    // no further WriteKeyLightMask is sent.
    EXPECT_EQ(keyboard_.SendKeyLightMask(), kResultStatusRefused);
    EXPECT_EQ(pauses_, std::vector<int>{CBrevantoKeyboardDevice::kFailedMaskPauseMs});

    // Outside custom mode nothing is sent.
    custom.mode = 5;
    keyboard_.SetLight(custom);
    Firmware().ClearRequests();
    EXPECT_EQ(keyboard_.SendKeyLightMask(), 0);
    keyboard_.PaintCustomKey(kA.key);
    EXPECT_EQ(Requests(Command::WriteKeyLightMask), 0u);
}

TEST_F(KeyboardDevice, ALastFrameOfThePreviousModeNeverGetsIntoTheCustomGroup)
{
    ASSERT_EQ(keyboard_.ReadDeviceTables(), 1);
    keyboard_.ReloadProfile();
    LightSetting custom = keyboard_.Profile().ReadLightInfo();
    custom.mode = CBrevantoKeyboardDevice::kCustomLightMode;
    custom.customGroup = 2;
    custom.red = 255;
    custom.green = custom.blue = 0;
    std::vector<LightColor> group(170, LightColor{0, 0, 0, 255});
    group[kA.key] = {255, 255, 255, 255};
    keyboard_.Profile().WriteCustomLightColors(group, 2);
    keyboard_.SetLight(custom);
    keyboard_.SaveProfile();
    keyboard_.LoadLightState(); // into custom mode: group 2 is loaded onto the picture

    // The light thread was still drawing the previous mode: its last frame lands on the picture
    // after the group was loaded, before the user paints the first key.
    for (int zone = 0; zone < 170; ++zone)
        keyboard_.SetPreviewColour(zone, {0, 0, 200, 255});
    // The group saved after this paint must come from the stored colours, not from the blue frame
    // now on the picture.
    keyboard_.PaintCustomKey(kEsc.key);

    group[kEsc.key] = {255, 0, 0, 255};
    // A stays white and every other key black; none of them turns blue, and only Esc changes to
    // red.
    EXPECT_EQ(SavedProfile().ReadCustomLightColors(2, 170), group);
    const int aLed = LedOf(kA.row, kA.column);
    std::vector<uint8_t> expected(21, 0);
    expected[aLed % 21] = static_cast<uint8_t>(1 << (aLed / 21));
    expected[0] |= 0x01; // Esc, LED 0
    // The mask must hold only A's and Esc's bits, so the blue frame lit no other key.
    EXPECT_EQ(Mask(2), expected);

    // The light thread puts the group's colours back on the picture.
    keyboard_.StartLightThread();
    // True once A shows white again (red and blue at 255) and S has no blue, that is, once the
    // group replaced the blue frame.
    const auto restored = [&] {
        const LightColor a = keyboard_.GetPreviewColour(kA.key);
        const LightColor other = keyboard_.GetPreviewColour(kS.key);
        return a.red == 255 && a.blue == 255 && other.blue == 0;
    };
    // Polls every 5 ms for up to 10 seconds, because the light thread runs on its own. The thread
    // is stopped before the final check.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!restored() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    keyboard_.StopLightThread();
    EXPECT_TRUE(restored());
}

TEST_F(KeyboardDevice, OptionsAreStoredAndOnlyTheBoardsOwnAreSent)
{
    keyboard_.ReloadProfile(); // factory: repeat 31, delay 1, all-key rollover, polling 3, no locks
    // The first word holds the repeat rate 31 in its low 16 bits and the delay 1 in its high bits.
    // The second word holds polling rate 3 in its high bits.
    EXPECT_EQ(keyboard_.GetKeyboardSettings(), (KeyboardSettingsWords{31 | 1u << 16, 3u << 16, 0}));

    Firmware().ClearRequests();
    EXPECT_EQ(keyboard_.ApplyKeyboardOption(KeyboardOption::RepeatRate, 20), 1);
    EXPECT_EQ(keyboard_.ApplyKeyboardOption(KeyboardOption::RepeatDelay, 2), 1);
    EXPECT_EQ(Requests(Command::WriteSettings), 0u) << "key repeat stays on the host";
    EXPECT_EQ(keyboard_.ApplyKeyboardOption(KeyboardOption::WinKeyLock, 1), 1);
    EXPECT_EQ(keyboard_.ApplyKeyboardOption(KeyboardOption::PollingRate, 5), 1);
    // Only the Windows key lock and the polling rate reach the board, as the two bytes starting at
    // kWinKeyFlag. All four options are saved in the profile.
    EXPECT_EQ(Settings(kbblock::kWinKeyFlag, 2), (std::vector<uint8_t>{1, 5}));
    EXPECT_EQ(SavedProfile().ReadKeyboardSystem(), (KeyboardSystemSettings{20, 2, 0, 5, 0, 1}));

    keyboard_.RefreshPanel();
    ASSERT_TRUE(page_.options.has_value());
    EXPECT_EQ(page_.options->pollingRateOption, 0) << "polling rate 5 has no option: option 0";
    // The stored repeat delay 2 is shown to the panel as 750 ms.
    EXPECT_EQ(page_.options->repeatDelayMs, 750);
    EXPECT_TRUE(page_.options->winKeyLock);
}

TEST_F(KeyboardDevice, AttachBringsTheBoardAndTheProfileOntoThePage)
{
    keyboard_.Attach();
    EXPECT_TRUE(std::filesystem::exists(home_.KeyboardFolder() / "kbtest.Json"))
        << "created from the factory";
    // Attach reads the board, and the board's slot 0 runs code 1, which maps to mode 5.
    EXPECT_EQ(keyboard_.GetLightSetting().mode, 5) << "slot 0 runs code 1";
    ASSERT_TRUE(page_.nameLists.has_value());
    ASSERT_EQ(page_.nameLists->lightEffects.size(), 47u);
    EXPECT_EQ(page_.nameLists->lightEffects[23].code, 0x03);
    EXPECT_EQ(page_.keyTips.size(), 170u);
    EXPECT_TRUE(keyboard_.LightThreadRunning());

    keyboard_.SelectKey(kA.key);
    ASSERT_TRUE(page_.keyPanel.has_value());
    // With no assignment saved yet, A shows its factory code 0x20 00 04.
    EXPECT_EQ(page_.keyPanel->current, (KeyAssignment{64, 0x20, 0x00, 0x04}));
    keyboard_.ShowFunctionPage(2);
    // On function page 2 the page disables the button of kLightingLockedKey.
    EXPECT_FALSE(page_.keyButtonsEnabled.at(CBrevantoKeyboardDevice::kLightingLockedKey));

    // Host lighting is announced to the keyboard; the picture is painted but never streamed.
    keyboard_.SetHostLighting(true);
    // Turning host lighting on sets the firmware's hostLighting flag. A painted preview still
    // sends no StreamLightData to the keyboard.
    EXPECT_TRUE(Firmware().Memory().hostLighting);
    keyboard_.PaintPreview();
    EXPECT_EQ(Requests(Command::StreamLightData), 0u);
}

} // namespace
} // namespace t47::test
