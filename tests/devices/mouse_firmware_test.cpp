// The mouse device against the emulated mouse: what the firmware holds after each write, read
// back byte for byte, and what the device makes of what it reads.

#include "DeviceFakes.h"
#include "MouseFixture.h"

namespace t47::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Packs one assignment into the single integer the profile stores: type in bits 16–23, high in
// bits 8–15, low in bits 0–7. For example type 0x70, high 1, low 0 gives 0x70 × 65536 + 256 =
// 7340288. The parameters are uint8_t, so no field can spill into the next.
void SetAssignment(Json::Value& entry, int button, uint8_t type, uint8_t high, uint8_t low)
{
    entry["KeyList"][button]["Assignment"] = type * 65536 + high * 256 + low;
}

// Builds one DPI stage in the shape the profile reader takes. separate is the StageXY flag; the
// settings block test shows its stage 3 sent with X and Y apart.
Json::Value Stage(int active, int separate, int x, int y, int red, int green, int blue)
{
    Json::Value stage;
    stage["StageActive"] = active;
    stage["StageXY"] = separate;
    stage["StageDPIX"] = x;
    stage["StageDPIY"] = y;
    stage["StageColorR"] = red;
    stage["StageColorG"] = green;
    stage["StageColorB"] = blue;
    return stage;
}

// Plain fixture for tests that pick their link themselves inside the test.
class MouseFirmware : public MouseFixture
{
};

// Parameterised fixture: each TEST_P on it runs once per link listed in the instantiation below.
class MouseOnEachLink : public MouseFixture, public ::testing::WithParamInterface<sim::SimLink>
{
};

INSTANTIATE_TEST_SUITE_P(Links, MouseOnEachLink,
                         ::testing::Values(sim::SimLink::Cable, sim::SimLink::Receiver),
                         [](const auto& info) {
                             // Gives the test-name suffix. Every value other than Cable is named
                             // Receiver, so a third link would need its own name here.
                             return info.param == sim::SimLink::Cable ? "Cable" : "Receiver";
                         });

// --- device tables -------------------------------------------------------------------------------

TEST_P(MouseOnEachLink, DeviceTablesFindTheButtonsInTheFirmwaresOrderAndSetTheDpiRanges)
{
    // The parameter chooses whether the mouse is reached by cable or through its receiver; the
    // expectations below are the same for both.
    Connect(GetParam());
    // The button slots, block size and DPI ranges checked below come only from this read.
    ASSERT_TRUE(device_.ReadDeviceTables());

    // The emulated mouse keeps back before forward and the DPI loop before up and down.
    const std::array<int, 10> slots = {0, 1, 2, 4, 3, 6, 7, 5, 9, 8};
    // slots maps a button index to its firmware slot. For example button 3 (forward) sits in slot
    // 4 and button 4 (back) in slot 3, because the emulated mouse lists back first.
    for (int button = 0; button < 10; ++button)
        EXPECT_EQ(device_.Buttons().SlotOf(button), slots[button]) << "button " << button;
    // Ten buttons of three bytes each give a block of 30.
    EXPECT_EQ(device_.Channel().BlockSize(), 30);
    // Only the first 30 bytes are compared, as that is the part the block size covers.
    const Bytes table(device_.DeviceKeyTable().begin(), device_.DeviceKeyTable().begin() + 30);
    EXPECT_EQ(table, Memory().keyTable);
    // All five stages get the same range, and 520 × 50 = 26000.
    for (int stage = 0; stage < 5; ++stage)
        EXPECT_EQ(page_.ranges[stage], std::make_pair(520, 26000)) << "520 steps of 50 DPI";
    // Every transfer opened during the read must also have been closed.
    EXPECT_EQ(device_.LowestDpi(), 100);
    EXPECT_EQ(Memory().openTransfers, 0);
}

TEST_F(MouseFirmware, ButtonMissingFromTheKeyTableIsNeverWritten)
{
    Connect(sim::SimLink::Cable);
    // Bytes 24–26 are slot 8, the slot that button 9 has in the factory table. Overwriting them
    // leaves no slot that holds button 9's factory code.
    mouse_->Firmware()->EditMemory([](sim::FirmwareMemory& m) {
        m.keyTable[8 * 3] = 0x20; // the DPI shift slot now holds the key "a"
        m.keyTable[8 * 3 + 1] = 0x00;
        m.keyTable[8 * 3 + 2] = 0x04;
    });
    Json::Value entry = FactoryEntry();
    // Gives button 9 a new assignment, so that a write would show in slot 8 if the button were
    // wrongly placed there.
    SetAssignment(entry, 9, 0x10, 0x04, 0x00);
    WriteProfile(entry);
    ASSERT_TRUE(device_.ReadDeviceTables());
    device_.ReloadProfile();
    EXPECT_FALSE(device_.Buttons().Found(9));

    // Sending still succeeds for the other buttons, and slot 8 keeps the bytes the firmware
    // already held.
    ASSERT_TRUE(device_.SendCurrentKeyTable(0));
    const Bytes table = Memory().keyTable;
    EXPECT_EQ(Bytes(table.begin() + 24, table.begin() + 27), (Bytes{0x20, 0x00, 0x04}));
}

TEST_F(MouseFirmware, ARemappedButtonKeepsItsSlotWhenTheTablesAreReadAgain)
{
    constexpr int kForward = 3; // factory 10 10 00
    constexpr int kBack = 4;    // factory 10 08 00
    Connect(sim::SimLink::Cable);
    WriteProfile(FactoryEntry());
    ASSERT_TRUE(device_.ReadDeviceTables());
    device_.ReloadProfile();
    // The slots are taken from the factory table before any remapping, so they are the reference
    // for the checks below.
    const uint8_t forwardSlot = device_.Buttons().SlotOf(kForward);
    const uint8_t backSlot = device_.Buttons().SlotOf(kBack);
    // Reads the three bytes one slot holds in the firmware's key table. For example slot 3 covers
    // bytes 9–11.
    const auto held = [&](uint8_t slot) {
        const Bytes table = Memory().keyTable;
        return Bytes(table.begin() + slot * 3, table.begin() + slot * 3 + 3);
    };

    // After this remap the firmware holds forward's code in two slots. A re-read that matched
    // codes alone could move forward into back's slot.
    std::vector<KeyAssignmentEntry> keys = device_.GetKeyList();
    keys.at(kBack).current = {kBack, 0x10, 0x10, 0x00}; // back acts as forward
    device_.SetKeyList(keys);
    ASSERT_TRUE(device_.SendCurrentKeyTable(0));
    // The re-read keeps both buttons in their learned slots, even though the table now holds the
    // same code twice.
    ASSERT_TRUE(device_.ReadDeviceTables());
    EXPECT_EQ(device_.Buttons().SlotOf(kBack), backSlot);
    EXPECT_EQ(device_.Buttons().SlotOf(kForward), forwardSlot) << "forward does not take back's slot";

    // Setting back to its defaults writes 10 08 00 into back's own slot again, and forward's slot
    // is left unchanged.
    keys.at(kBack).current = keys.at(kBack).defaults;
    device_.SetKeyList(keys);
    ASSERT_TRUE(device_.SendCurrentKeyTable(0));
    EXPECT_EQ(held(backSlot), (Bytes{0x10, 0x08, 0x00}));
    EXPECT_EQ(held(forwardSlot), (Bytes{0x10, 0x10, 0x00}));

    // Restoring the factory settings learns the slots afresh from the factory table written.
    std::filesystem::remove(folder_.Path() / "KeySlots.config");
    // With the side file removed and back remapped once more, the factory restore must still write
    // back's factory code into back's slot.
    keys.at(kBack).current = {kBack, 0x10, 0x10, 0x00};
    device_.SetKeyList(keys);
    ASSERT_TRUE(device_.SendCurrentKeyTable(0));
    EXPECT_EQ(device_.RestoreFactory(), 0);
    EXPECT_EQ(held(backSlot), (Bytes{0x10, 0x08, 0x00}));
    // The side file is written again by the restore, with one entry for each of the ten buttons,
    // and it equals the slots now in use.
    const LearnedKeySlots relearned = LearnedKeySlots::Load(folder_.Path() / "KeySlots.config");
    EXPECT_EQ(relearned.keySlots, device_.Buttons().Slots());
    EXPECT_EQ(relearned.keySlots.size(), 10u);
}

TEST_F(MouseFirmware, KeyTableIsRefusedBeforeTheDeviceTablesWereRead)
{
    Connect(sim::SimLink::Cable);
    // Snapshot used to show that the refused send leaves the firmware's key table untouched.
    const Bytes before = Memory().keyTable;
    device_.ReloadProfile();
    EXPECT_FALSE(device_.SendCurrentKeyTable(0)) << "every button would be unknown";
    EXPECT_EQ(Memory().keyTable, before);
    EXPECT_EQ(Requests(Command::WriteKeyTable), 0u);

    // A read that fails half-way leaves no tables behind, not the old ones with a new block size.
    ASSERT_TRUE(device_.ReadDeviceTables());
    // Raising info[5] to 12, past what the emulated table holds, makes the next read fail partway
    // through.
    mouse_->Firmware()->EditMemory([](sim::FirmwareMemory& m) { m.info[5] = 12; }); // beyond its table
    EXPECT_FALSE(device_.ReadDeviceTables());
    // After the failed read even button 0 is unknown, which shows the earlier tables were dropped
    // rather than kept.
    EXPECT_FALSE(device_.Buttons().Found(0));
    EXPECT_FALSE(device_.SendCurrentKeyTable(0));
    EXPECT_EQ(Requests(Command::WriteKeyTable), 0u);

    // A mouse that reports another key count than the tables were read with gets no key table.
    mouse_->Firmware()->EditMemory([](sim::FirmwareMemory& m) { m.info[5] = 10; });
    // With info[5] at 10 again the read succeeds and one key table is written.
    ASSERT_TRUE(device_.ReadDeviceTables());
    ASSERT_TRUE(device_.SendCurrentKeyTable(0));
    // The count is changed after the read. The send compares it with the count the tables were
    // read with and refuses, so the write count stays at 1.
    mouse_->Firmware()->EditMemory([](sim::FirmwareMemory& m) { m.info[5] = 12; });
    EXPECT_FALSE(device_.SendCurrentKeyTable(0));
    EXPECT_EQ(Requests(Command::WriteKeyTable), 1u);
}

TEST_F(MouseFirmware, ProfileNameThatIsNoSafeFileNameWritesNoFile)
{
    // The parent of the profile folder, where an escaping name would land.
    const std::filesystem::path outside = folder_.Path().parent_path();
    const std::string longName(300, 'x');
    // The names cover a relative escape, an absolute path, a subfolder, an empty name and a
    // 300-character name.
    const std::vector<std::string> names = {"../escaped", (outside / "absolute").string(), "a/b", "", longName};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        device_.SetProfileName(name);
        // Each unsafe name gives result 1 and an empty file path, and the factory profile is kept
        // in memory.
        EXPECT_EQ(device_.ReloadProfile(), 1);
        EXPECT_TRUE(device_.GetProfileFilePath().empty());
        EXPECT_EQ(device_.GetStages().size(), 5u) << "the factory profile, in memory";
        // Saving with no path must write nothing, inside the folder or outside it.
        device_.SaveProfile();
    }
    EXPECT_FALSE(std::filesystem::exists(outside / "escaped.Json"));
    EXPECT_FALSE(std::filesystem::exists(outside / "absolute.Json"));
    EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));

    // A valid name gets its file path back, and reloading creates the file.
    device_.SetProfileName(kProfileName); // a sound name has its file again
    device_.ReloadProfile();
    EXPECT_EQ(device_.GetProfileFilePath(), ProfilePath());
    EXPECT_TRUE(std::filesystem::exists(ProfilePath()));
}

// --- settings block --------------------------------------------------------------------------------

TEST_F(MouseFirmware, SettingsBlockCarriesTheFirstFiveStagesLightingAndSelectedCorrection)
{
    Connect(sim::SimLink::Cable);
    Json::Value entry = FactoryEntry();
    Json::Value& light = entry["LightInfo"];
    // The custom effect goes out as the code of mode 0, which is 0x20 in the expected block below.
    light["SelectItem"] = 10; // a custom effect: the mouse plays mode 0 for it
    light["Light"] = 3;
    light["Speed"] = 1;
    light["Fx"] = 1;
    light["MultiColor"] = 0;
    light["Red"] = 0x12;
    light["Green"] = 0x34;
    light["Blue"] = 0x56;
    Json::Value& stages = entry["DPIStages"];
    stages["StageActive"] = 2;
    stages["StageDPIs"] = Json::Value(Json::arrayValue);
    // Seven stages are written. Stage 1 is inactive and stage 3 has X and Y apart. X is 0x100 + i
    // and Y is 0x200 + i, so stage 2 is sent as 02 01 02 02, both values little-endian, followed
    // by the colour 2, 4, 6.
    for (int i = 0; i < 7; ++i)
        stages["StageDPIs"].append(
            Stage(i == 1 ? 0 : 1, i == 3 ? 1 : 0, 0x100 + i, 0x200 + i, i, 2 * i, 3 * i));
    WriteProfile(entry); // factory: report rate 3, correction "Standard" (9, 4) selected
    device_.ReloadProfile();

    // 1920 and 1080 appear in the block as 80 07 and 38 04, which are 0x0780 and 0x0438 in
    // little-endian order.
    ASSERT_TRUE(device_.SendSettings(0, 0, 1, 1920, 1080));

    // Each stage takes nine bytes, starting at offset 14: active, XY, X low, X high, Y low, Y
    // high, red, green, blue. Speed 1 is sent as 4 − 1 = 3.
    const Bytes expected = {
        0x00,                                                 // value
        0x20,                                                 // code of mode 0
        0x03, 0x03, 0x01, 0x00, 0x12, 0x34, 0x56,             // brightness, 4 − speed, Fx, multi, colour
        0x00, 0x00,                                           //
        0x03, 0x02, 0x00,                                     // report rate, active stage
        0x01, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, // stage 0
        0x00, 0x00, 0x01, 0x01, 0x01, 0x02, 0x01, 0x02, 0x03, // stage 1 (off)
        0x01, 0x00, 0x02, 0x01, 0x02, 0x02, 0x02, 0x04, 0x06, // stage 2
        0x01, 0x01, 0x03, 0x01, 0x03, 0x02, 0x03, 0x06, 0x09, // stage 3 (X and Y apart)
        0x01, 0x00, 0x04, 0x01, 0x04, 0x02, 0x04, 0x08, 0x0C, // stage 4; stages 5 and 6 are not sent
        0x01,                                                 // flag
        0x80, 0x07, 0x38, 0x04,                               // 1920 × 1080
        0x09, 0x04,                                           // correction: min square, pixel threshold
    };
    // The first 66 bytes are the part the device writes.
    EXPECT_EQ(SettingsAt(0, 66), expected);
    // Bytes 66 to 70 belong to the firmware, so the write must leave them as they were.
    EXPECT_EQ(SettingsAt(66, 5), (Bytes{1, 4, 0, 1, 60})) << "the firmware's own bytes stay";
    EXPECT_EQ(Memory().openTransfers, 0);
}

TEST_P(MouseOnEachLink, FewStagesAreZeroFilledAndSpeedRoundTrips)
{
    Connect(GetParam());
    // The five-stage profile is loaded first, so that leftover stages 3 and 4 would show up as
    // non-zero bytes if the send did not clear them.
    WriteProfile(FactoryEntry()); // five stages first: the shorter profile must not inherit two
    device_.ReloadProfile();
    ASSERT_EQ(device_.GetStages().size(), 5u);
    Json::Value entry = FactoryEntry();
    entry["LightInfo"]["Speed"] = 1;
    entry["DPIStages"]["StageDPIs"].resize(3);
    // Clearing every correction's selection makes the two correction bytes 64 and 65 zero.
    for (Json::Value& correction : entry["CorrectInfo"])
        correction["CorrectSelect"] = 0;
    WriteProfile(entry);
    device_.ReloadProfile();

    ASSERT_TRUE(device_.SendSettings(0, 0, 1, 1920, 1080));
    const Bytes block = SettingsAt(0, 66);
    EXPECT_EQ(block[3], 3) << "the firmware holds 4 − speed";
    // Stages 3 and 4 fill 14 + 27 = 41 up to 59, which is 18 bytes of zeros.
    EXPECT_EQ(Bytes(block.begin() + 14 + 27, block.begin() + 59), Bytes(18, 0)) << "stages 3 and 4";
    // Offset 34 is stage 2's X low byte, so a non-zero value there shows that the third stage was
    // sent.
    EXPECT_EQ(block[14 + 18 + 2], 48) << "stage 2 is sent";
    EXPECT_EQ(block[64], 0);
    EXPECT_EQ(block[65], 0);
    EXPECT_EQ(device_.GetStages().size(), 3u);

    // Reading the state back turns the firmware's 3 into speed 4 − 3 = 1, and it is saved into the
    // profile file.
    ASSERT_TRUE(device_.ReadState());
    EXPECT_EQ(device_.State().speed, 1);
    EXPECT_EQ(SavedEntry()["LightInfo"]["Speed"].asInt(), 1);
}

// --- reading the state back --------------------------------------------------------------------------

TEST_F(MouseFirmware, StateReadTakesTheActiveSlotsLightingAndStageIntoTheProfile)
{
    Connect(sim::SimLink::Cable);
    WriteProfile(FactoryEntry()); // Fx 1
    device_.ReloadProfile();
    // settings[0] chooses slot 2, and each slot takes 128 bytes, so the slot starts at 256. Its
    // byte 1 holds the effect code and byte 12 the active stage.
    mouse_->Firmware()->EditMemory([](sim::FirmwareMemory& m) {
        m.settings[0] = 2; // on-board profile 2 is active
        m.settings[2 * 128 + 1] = kCodeBase + 3;
        m.settings[2 * 128 + 12] = 4;
    });
    // The sync must release this hold, as the check after the call shows.
    device_.Channel().SetPreviewHold(true);

    device_.SyncFromDevice();

    // Slot 2 of the emulated mouse: brightness 3, speed byte 1, direction 0, blue.
    EXPECT_EQ(device_.State(), (MouseStateRecord{2, 3, 3, 3, 0, 0x00, 0x00, 0xFF}));
    EXPECT_FALSE(device_.Channel().PreviewHold());
    const Json::Value saved = SavedEntry();
    // Code kCodeBase + 3 is translated back to effect 3.
    EXPECT_EQ(saved["LightInfo"]["SelectItem"].asInt(), 3);
    // The device's speed byte 1 is stored as 4 − 1 = 3.
    EXPECT_EQ(saved["LightInfo"]["Speed"].asInt(), 3);
    EXPECT_EQ(saved["LightInfo"]["Fx"].asInt(), 1) << "the direction is not taken from the device";
    EXPECT_EQ(saved["DPIStages"]["StageActive"].asInt(), 4);
    EXPECT_EQ(page_.ActiveStageShown(), 4);

    // A code the effect table does not know stays as the device sent it.
    mouse_->Firmware()->EditMemory([](sim::FirmwareMemory& m) { m.settings[2 * 128 + 1] = 0x7E; });
    ASSERT_TRUE(device_.ReadState());
    EXPECT_EQ(device_.State().mode, 0x7E);
    EXPECT_EQ(device_.PreviousState().mode, 3);
}

// No Connect here: the read fails, and the saved profile must equal the factory entry it started
// as.
TEST_F(MouseFirmware, ClosedChannelNeverTurnsAnUnreadBlockIntoTheProfile)
{
    WriteProfile(FactoryEntry());
    device_.ReloadProfile();
    EXPECT_FALSE(device_.ReadState());
    EXPECT_EQ(SavedEntry(), FactoryEntry());
}

// --- key table and macros ---------------------------------------------------------------------------

TEST_F(MouseFirmware, KeyTableNumbersMacrosByFirstUseAndTheMacroImageMatches)
{
    Connect(sim::SimLink::Cable);
    // Each number is one macro's event count by index: macro 0 has two events, macro 1 three,
    // macro 2 one.
    WriteMacros({2, 3, 1});
    Json::Value entry = FactoryEntry();
    SetAssignment(entry, 0, 0x70, 1, 0); // left: macro 1
    SetAssignment(entry, 1, 0x71, 2, 5); // right: macro 2, repeated
    SetAssignment(entry, 3, 0x70, 1, 0); // forward: macro 1 again
    // Macro 7 does not exist, so back falls back to its default code.
    SetAssignment(entry, 4, 0x70, 7, 0); // back: a macro deleted since
    WriteProfile(entry);
    ASSERT_TRUE(device_.ReadDeviceTables());
    device_.ReloadProfile();

    // Macros are numbered in order of first use by button. Macro 7 is dropped and the unused macro
    // 0 is left out.
    EXPECT_EQ(device_.CollectUsedMacroIndices(), (std::vector<int>{1, 2}));
    EXPECT_EQ(device_.CollectUsedMacros(), (std::vector<std::string>{"macro_1", "macro_2"}));
    ASSERT_EQ(device_.SendCurrentKeyTable(), kResultSuccess);
    // A macro slot holds its type, the macro's position in the used list, then the third byte as
    // given. For example right gets 71 01 05.
    const Bytes expectedTable = {
        0x70, 0x00, 0x00, // slot 0: left, macro at position 0
        0x71, 0x01, 0x05, // slot 1: right, macro at position 1
        0x10, 0x04, 0x00, // slot 2: middle
        0x10, 0x08, 0x00, // slot 3: back, its default in place of the missing macro
        0x70, 0x00, 0x00, // slot 4: forward, the same macro position as left
        0x13, 0x03, 0x00, 0x13, 0x01, 0x00, 0x13, 0x02, 0x00, 0x16, 0x90, 0x01, 0xA0, 0x1B, 0x00,
    };
    EXPECT_EQ(Memory().keyTable, expectedTable);

    ASSERT_EQ(device_.SendMacros(), 0);
    // The header gives length 44 and two macros, then record offsets 20 and 36. The first record
    // takes 4 + 3 × 4 = 16 bytes and the second 4 + 4 = 8, so 36 + 8 = 44. Each event is a
    // two-byte delay followed by two code bytes; 300 ms is 0x012C.
    const Bytes expectedImage = {
        0xAA, 0x55, 44,   0,    2,   0, 0,    0,    0,   0, 0,    0,
        0,    0,    0,    0,                                            // header: 44 bytes, two macros
        20,   0,    36,   0,                                            // record offsets
        3,    0,    0,    0,                                            // macro 1: three events
        200,  0,    0x8A, 0x05, 201, 0, 0x0A, 0x05, 202, 0, 0x8A, 0x05, //
        1,    0,    0,    0,                                            // macro 2: one event
        0x2C, 0x01, 0x8A, 0x06,                                         // 300 ms
    };
    const Bytes image = Memory().macroImage;
    ASSERT_GE(image.size(), expectedImage.size());
    // Only the 44 bytes the image uses are compared; the rest of the firmware's buffer is not
    // checked.
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 44), expectedImage);
    EXPECT_EQ(Memory().openTransfers, 0);
}

TEST_F(MouseFirmware, MacroImageBeyondTheMacroMemoryIsRefusedWithTheEventsToRemove)
{
    Connect(sim::SimLink::Cable);
    // One macro with 600 events, far beyond the macro memory.
    WriteMacros({600});
    Json::Value entry = FactoryEntry();
    SetAssignment(entry, 0, 0x70, 0, 0);
    WriteProfile(entry);
    ASSERT_TRUE(device_.ReadDeviceTables());
    device_.ReloadProfile();

    // 16 + 6 + 2400 bytes against 16 × 128: (2422 − 2048) ÷ 4 + 1.
    EXPECT_EQ(device_.SendMacros(), 94);
    EXPECT_EQ(Requests(Command::WriteMacroImage), 0u);

    // With no macros the send returns 0 and writes no image.
    WriteMacros({});
    EXPECT_EQ(device_.SendMacros(), 0) << "no macros: nothing to send";
    EXPECT_EQ(Requests(Command::WriteMacroImage), 0u);
}

// --- shoot image ---------------------------------------------------------------------------------------

TEST_F(MouseFirmware, ShootImageHoldsTheFourRecoilFilesAndFactoryCopiesForUnreadableOnes)
{
    Connect(sim::SimLink::Receiver);
    Json::Value weapon0(Json::objectValue);
    for (int e = 0; e < 2; ++e) {
        Json::Value event;
        event["Action"] = e == 0 ? "down" : "up";
        event["Button"] = 9;
        event["Type"] = 4;
        // The delay is stored as a string; "0070" becomes 70, which appears as 70 00 in the image.
        event["Delay"] = "0070";
        weapon0["Events"].append(event);
    }
    ASSERT_TRUE(writejsonFile(folder_.Path() / "ShootData_0.Shoot", weapon0));
    // An unreadable file and a missing one both take the factory file's events, 180 for each.
    WriteText(folder_.Path() / "ShootData_1.Shoot", "{ not json");
    Json::Value weapon2(Json::objectValue);
    weapon2["Events"] = Json::Value(Json::arrayValue);
    ASSERT_TRUE(writejsonFile(folder_.Path() / "ShootData_2.Shoot", weapon2));
    // ShootData_3 is missing.

    ASSERT_TRUE(device_.SendShootImage());

    const Bytes image = Memory().shootImage;
    // The header is 16 bytes, then 8 bytes of offsets and four 4-byte counts, then 4 bytes per
    // event. That is 16 + 24 + 4 × 362 = 1488.
    const size_t length = 16 + 6 * 4 + 4 * (2 + 180 + 0 + 180);
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 6), (Bytes{0xAA, 0x55, static_cast<uint8_t>(length & 0xFF),
                                                              static_cast<uint8_t>(length >> 8), 4, 0}));
    // The offsets are 24, 24 + 4 + 8 = 36, 36 + 4 + 720 = 760 (0x2F8) and 760 + 4 = 764 (0x2FC).
    EXPECT_EQ(Bytes(image.begin() + 16, image.begin() + 24), (Bytes{24, 0, 36, 0, 0xF8, 0x02, 0xFC, 0x02}));
    // The down and up events differ only in the high bit of the third byte: 0x84 against 0x04.
    EXPECT_EQ(Bytes(image.begin() + 24, image.begin() + 36),
              (Bytes{2, 0, 0, 0, 70, 0, 0x84, 9, 70, 0, 0x04, 9}));
    EXPECT_EQ(Bytes(image.begin() + 36, image.begin() + 48),
              (Bytes{180, 0, 0, 0, 10, 0, 0x81, 1, 0, 0, 0x01, 1}))
        << "weapon 1: the factory file's first bullet";
    // The first byte of weapon 2's count is 0, since its file has an empty event list.
    EXPECT_EQ(image[0x2F8], 0) << "weapon 2 has no events";
    EXPECT_EQ(image[0x2FC], 180);
    EXPECT_EQ(Memory().openTransfers, 0);
}

// --- the receiver link ----------------------------------------------------------------------------------

TEST_F(MouseFirmware, SleepingMouseBehindItsReceiverGetsNoWrite)
{
    Connect(sim::SimLink::Receiver);
    WriteMacros({2});
    Json::Value entry = FactoryEntry();
    SetAssignment(entry, 0, 0x70, 0, 0);
    WriteProfile(entry);
    ASSERT_TRUE(device_.ReadDeviceTables());
    device_.ReloadProfile();
    // Clearing the log means the empty-request check below covers only the calls made while the
    // mouse sleeps.
    mouse_->Firmware()->ClearRequests();
    const sim::FirmwareMemory before = Memory();

    const std::shared_ptr<sim::SimNode> receiver = mouse_->ConfigNode(sim::SimLink::Receiver);
    const int packetsBefore = receiver->WriteCount();
    // Each of the seven calls below costs exactly one packet to the receiver, which asks whether
    // the mouse is awake, and then stops.
    mouse_->Sleep();
    EXPECT_FALSE(device_.IsWirelessReady());
    EXPECT_FALSE(device_.SendSettings(0, 0, 1, 1920, 1080));
    EXPECT_FALSE(device_.SendCurrentKeyTable(0));
    // The macro send reports failure with its own constant rather than returning 0.
    EXPECT_EQ(device_.SendMacros(), CBrevantoMouseDevice::kMacrosFailed);
    EXPECT_FALSE(device_.SendShootImage());
    EXPECT_FALSE(device_.ReadState());
    EXPECT_FALSE(device_.ReadDeviceTables());
    EXPECT_EQ(receiver->WriteCount() - packetsBefore, 7) << "each operation asked the link and stopped";
    EXPECT_TRUE(mouse_->Firmware()->Requests().empty()) << "nothing reached the mouse";
    EXPECT_EQ(Memory().settings, before.settings);
    EXPECT_EQ(Memory().keyTable, before.keyTable);

    // After waking, writes go through again, and no transfer is left open.
    mouse_->Wake();
    EXPECT_TRUE(device_.IsWirelessReady());
    EXPECT_TRUE(device_.SendSettings(0, 0, 1, 1920, 1080));
    EXPECT_EQ(device_.SendMacros(), 0);
    EXPECT_EQ(Memory().openTransfers, 0);
}

// --- the mouse's own reports ------------------------------------------------------------------------------

TEST_F(MouseFirmware, StageReportThroughTheReceiverUpdatesSlotStageAndPage)
{
    Connect(sim::SimLink::Receiver);
    // Reports reach the device through this dispatcher, so the checks below have to pump it.
    device_.SetDispatcher(&dispatcher_);
    WriteProfile(FactoryEntry());
    device_.ReloadProfile();
    // The link is opened with id 6 and closed with the same id at the end.
    ASSERT_TRUE(device_.OpenNotificationLink(mouse_->NotificationPath(sim::SimLink::Receiver), 6));

    EXPECT_EQ(mouse_->PressProfileButton(), 1); // 0x1001
    ASSERT_TRUE(dispatcher_.PumpUntil([&] { return device_.State().slot == 1; }, std::chrono::seconds(5)));
    // A profile report changes only the slot, so raw byte 12, the stage, keeps its old value.
    EXPECT_EQ(device_.RawSettings()[12], 0) << "a profile report leaves the stage";

    // The stage report updates the raw settings, the profile, the page and the saved file, all
    // together.
    EXPECT_EQ(mouse_->PressDpiButton(), 2); // 0x1121: stage 2 in slot 1
    ASSERT_TRUE(dispatcher_.PumpUntil([&] { return device_.Profile().GetActiveDpiStage() == 2; },
                                      std::chrono::seconds(5)));
    EXPECT_EQ(device_.State().slot, 1);
    EXPECT_EQ(device_.RawSettings()[12], 2);
    EXPECT_EQ(page_.ActiveStageShown(), 2);
    EXPECT_EQ(SavedEntry()["DPIStages"]["StageActive"].asInt(), 2);
    device_.CloseNotificationLink(6);
}

TEST_F(MouseFirmware, SyncRequestReadsTheStateOnTheUiThread)
{
    Connect(sim::SimLink::Cable);
    FakeTab tab;
    DeviceTabTimers timers(dispatcher_, device_, tab);
    WriteProfile(FactoryEntry());
    device_.ReloadProfile();
    ASSERT_TRUE(device_.OpenNotificationLink(mouse_->NotificationPath(sim::SimLink::Cable), 2));

    // The notification only starts the state-read timer with a 50 ms delay; the read itself runs
    // later, from the dispatcher.
    ASSERT_TRUE(mouse_->SendNotification(CBrevantoMouseDevice::kSyncRequest));
    ASSERT_TRUE(
        dispatcher_.PumpUntil([&] { return dispatcher_.TimerRunning(&timers, DeviceTabTimers::kStateRead); },
                              std::chrono::seconds(5)));
    EXPECT_EQ(dispatcher_.TimerDelay(&timers, DeviceTabTimers::kStateRead), 50);
    EXPECT_EQ(Requests(Command::ReadSettings), 0u) << "nothing is read on the notification thread";
    // Advancing by 50 fires the timer. It sends three read requests: one for the slot and two
    // chunks for the 71 bytes.
    dispatcher_.Advance(50);
    EXPECT_EQ(Requests(Command::ReadSettings), 3u) << "the slot, then 71 bytes in two chunks";
    EXPECT_EQ(device_.State().mode, 1) << "factory code 1 of the emulated mouse, unknown to the table";
    device_.CloseNotificationLink(2);
}

// --- light thread -----------------------------------------------------------------------------------------

TEST_F(MouseFirmware, CustomEffectsAreTheMousesOwnRowFromMode9)
{
    // The mouse's row of custom effects has two entries, while the keyboard's row 0 is longer, so
    // mixing the rows up would show.
    WriteLightLibrary(folder_.Path(), {12, 2}); // the keyboard's row 0 is longer than the mouse's
    Json::Value entry = FactoryEntry();
    // Modes 9 and 10 pick the mouse's two entries. Mode 11 falls past the row and mode 3 is no
    // custom effect, so both give −1.
    const std::vector<std::pair<int, int>> modeToRed = {{9, 16}, {10, 17}, {11, -1}, {3, -1}};
    for (const auto& [mode, red] : modeToRed) {
        SCOPED_TRACE(mode);
        entry["LightInfo"]["SelectItem"] = mode;
        WriteProfile(entry);
        device_.ReloadProfile();
        EXPECT_EQ(CustomEffectRed(device_), red);
    }
}

TEST_F(MouseFirmware, AttachStartsThePreviewOfTheProfilesLighting)
{
    Connect(sim::SimLink::Cable);
    Json::Value entry = FactoryEntry();
    entry["LightInfo"]["SelectItem"] = 3; // static
    entry["LightInfo"]["Light"] = 4;
    entry["LightInfo"]["Speed"] = 4;
    entry["LightInfo"]["Red"] = 10;
    entry["LightInfo"]["Green"] = 20;
    entry["LightInfo"]["Blue"] = 30;
    WriteProfile(entry);

    // Attach starts the light thread, which sets the preview colour on its own; WaitFor polls for
    // it for up to five seconds.
    device_.Attach();
    EXPECT_TRUE(device_.LightThreadRunning());
    const LightColor lit{10, 20, 30, 255};
    ASSERT_TRUE(WaitFor([&] { return device_.GetPreviewColour(0) == lit; }, std::chrono::seconds(5)));
    // Painting gives three LEDs, and the last one shows the static colour too.
    device_.PaintPreview();
    EXPECT_EQ(page_.paintedLeds.size(), 3u);
    EXPECT_EQ(page_.paintedLeds[2], lit);
}

} // namespace
} // namespace t47::test
