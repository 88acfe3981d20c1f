// The profile document: loading from the user's file or the factory profile, saving, and the section
// accessors of every device kind.
#include "TestFolder.h"

#include "profiles/CHs6533Profiledata.h"
#include "profiles/CKeyboardProfiledata.h"
#include "profiles/CMouseProfiledata.h"
#include "profiles/JsonFileIO.h"

#include <gtest/gtest.h>

namespace t47 {
namespace {

using test::ReadText;
using test::TestFolder;
using test::WriteText;

// Every ProfileDocument test falls back to this factory profile. Each Assignment packs type, high
// and low bytes, with no key index: 2097193 is 0x200029, which is type 0x20, high 0 and low 0x29.
// No accessor reads FirmwareNote, so it shows whether saves keep members they don't know.
constexpr const char* kFactory = R"({ "Device": [ {
    "LightInfo": { "SelectItem": 3, "Light": 4, "Speed": 2, "Fx": 1, "MultiColor": 1,
                   "Red": 255, "Green": 10, "Blue": 20, "ZZCCLedMode": 1, "CustomGroup": 0, "OldLedmode": 1 },
    "KeyList": [ { "Assignment": 2097193, "DefaultAssignment": 2097193 },
                 { "Assignment": 2097210, "DefaultAssignment": 2097210 },
                 { "Assignment": 2097211, "DefaultAssignment": 2097211 } ],
    "FirmwareNote": "kept as it is"
} ] })";

// The factory file is written and both paths are set before any test loads, so LoadProfile can
// fall back to the factory entry.
class ProfileDocument : public ::testing::Test
{
  protected:
    ProfileDocument()
    {
        WriteText(folder / "factory.Json", kFactory);
        profile.SetDefaultProfilePath(folder / "factory.Json");
        profile.SetProfilePath(userPath);
    }

    // Reads the first Device entry straight from disk, so it shows what Save or a factory fallback
    // actually wrote, not what the document holds in memory.
    Json::Value EntryOnDisk() const { return readjsonFile(userPath)["Device"][0]; }

    TestFolder folder;
    // This path is built from folder, so it must stay declared after folder: members are
    // initialised in declaration order.
    std::filesystem::path userPath = folder / "2024_03_05_14_07_09_042.Json";
    CKeyboardProfiledata profile;
};

TEST_F(ProfileDocument, MissingOrUnusableProfileFileIsCreatedFromTheFactoryEntry)
{
    const Json::Value factoryEntry = readjsonFile(folder / "factory.Json")["Device"][0];
    const struct
    {
        const char* name;
        const char* content; ///< nullptr: no file at all
    } cases[] = {
        {"no file", nullptr},
        {"empty file", ""},
        {"not JSON", "{{{"},
        {"empty Device array", R"({ "Device": [], "profilename": "mine", "profileUUID": "u1" })"},
    };
    // Each case starts with the user file removed. Loading must return the factory entry and also
    // write it to disk.
    for (const auto& c : cases) {
        std::filesystem::remove(userPath);
        if (c.content) {
            WriteText(userPath, c.content);
        }
        EXPECT_EQ(profile.LoadProfile(userPath), factoryEntry) << c.name;
        EXPECT_EQ(EntryOnDisk(), factoryEntry) << c.name;
    }
    // Only the last case sets profilename, so this checks that filling an empty Device array keeps
    // the document's other members. Reordering the cases would break this check.
    EXPECT_EQ(readjsonFile(userPath)["profilename"].asString(), "mine") << "the file's own members stay";
}

TEST_F(ProfileDocument, ExistingEntryIsLoadedAndFactoryLeftAlone)
{
    WriteText(userPath, R"({ "Device": [ { "LightInfo": { "SelectItem": 7 } } ] })");
    const std::string before = ReadText(userPath);
    EXPECT_EQ(profile.LoadProfile(userPath)["LightInfo"]["SelectItem"].asInt(), 7);
    EXPECT_EQ(profile.ReadLightInfo().mode, 7);
    EXPECT_EQ(ReadText(userPath), before) << "loading an existing profile writes nothing";
}

TEST_F(ProfileDocument, NothingToLoadGivesNullAndWritesNothing)
{
    // With the factory path pointing at nothing and no user file, there is no entry to load. Save
    // must then refuse rather than write an empty profile.
    profile.SetDefaultProfilePath(folder / "missing-factory.Json");
    EXPECT_TRUE(profile.LoadProfile(userPath).isNull());
    EXPECT_FALSE(std::filesystem::exists(userPath));
    EXPECT_FALSE(profile.Save()) << "an unloaded document must not overwrite a profile";
    EXPECT_FALSE(std::filesystem::exists(userPath));
}

TEST_F(ProfileDocument, KeyedReadAddsNullMemberThatSaveWritesOut)
{
    profile.LoadProfile(userPath);
    // Reading a missing section through a non-const Json::Value operator[] adds the key with a
    // null value, so after Save the file holds "AudioLightInfo": null.
    EXPECT_EQ(profile.ReadAudioLightInfo(), AudioLightSetting{});
    ASSERT_TRUE(profile.Save());
    const Json::Value entry = EntryOnDisk();
    ASSERT_TRUE(entry.isMember("AudioLightInfo"));
    EXPECT_TRUE(entry["AudioLightInfo"].isNull());
    EXPECT_EQ(entry["FirmwareNote"].asString(), "kept as it is") << "members nobody reads survive a save";
}

TEST_F(ProfileDocument, SaveReplacesOnlyTheEntryOfTheDocument)
{
    // The file brings its own top-level members and an empty entry. Save must put the edited
    // LightInfo into Device[0] and leave profilename as it was.
    WriteText(userPath,
              R"({ "Device": [ {} ], "profilename": "Game", "profileUUID": "2024_03_05_14_07_09_042" })");
    profile.LoadProfile(userPath);
    LightSetting setting;
    setting.mode = 6;
    setting.red = 200;
    profile.WriteLightInfo(setting);
    ASSERT_TRUE(profile.Save());
    const Json::Value document = readjsonFile(userPath);
    EXPECT_EQ(document["profilename"].asString(), "Game");
    EXPECT_EQ(document["Device"][0]["LightInfo"]["SelectItem"].asInt(), 6);
    EXPECT_EQ(document["Device"][0]["LightInfo"]["Red"].asInt(), 200);
}

TEST_F(ProfileDocument, LightInfoKeepsLowBytesAndReadsFlagsAsBooleans)
{
    // Worked values: 262 is 0x106, whose low byte is 6. 511 is 0x1FF, giving 0xFF, and -1 wraps to
    // 0xFF. 3.9 truncates to 3. The text "fast" reads as 0, and MultiColor 2 reads as the flag 1.
    WriteText(userPath, R"({ "Device": [ { "LightInfo": {
        "SelectItem": 262, "Light": 3.9, "Speed": "fast", "Fx": -1, "MultiColor": 2,
        "Red": 511, "Green": 0, "Blue": 1, "ZZCCLedMode": 2, "CustomGroup": 1, "OldLedmode": 5 } } ] })");
    profile.LoadProfile(userPath);
    const LightSetting setting = profile.ReadLightInfo();
    EXPECT_EQ(setting.mode, 6) << "262 keeps its low byte";
    EXPECT_EQ(setting.brightness, 3);
    EXPECT_EQ(setting.speed, 0) << "a text is no number";
    EXPECT_EQ(setting.direction, 0xFF);
    EXPECT_EQ(setting.multiColor, 1) << "MultiColor 2 reads back as 1";
    EXPECT_EQ(setting.red, 0xFF);
    EXPECT_EQ(setting.zoneMode, 2);
    EXPECT_EQ(setting.customGroup, 1);
    EXPECT_EQ(setting.previousMode, 5);
    // ReadLightInfo leaves present at 0 even though the section exists.
    EXPECT_EQ(setting.present, 0);
}

TEST_F(ProfileDocument, LightInfoWritesTheElevenKeysAndDropsReservedBytes)
{
    profile.LoadProfile(userPath);
    // The setting carries non-zero reserved bytes and a set present flag. Only the eleven named
    // keys are stored, so reading it back gives the same setting with those three fields zeroed.
    // getMemberNames returns keys sorted, which is why the expected list is alphabetical.
    const LightSetting setting{21, 4, 3, 1, 1, 9, 8, 7, 0xAA, 0xBB, 1, 2, 3, 6};
    profile.WriteLightInfo(setting);
    const Json::Value& section = profile.Entry()["LightInfo"];
    const std::vector<std::string> expectedKeys = {"Blue",       "CustomGroup", "Fx",         "Green",
                                                   "Light",      "MultiColor",  "OldLedmode", "Red",
                                                   "SelectItem", "Speed",       "ZZCCLedMode"};
    EXPECT_EQ(section.getMemberNames(), expectedKeys);
    LightSetting expected = setting;
    expected.reserved1 = expected.reserved2 = expected.present = 0;
    EXPECT_EQ(profile.ReadLightInfo(), expected);
}

TEST_F(ProfileDocument, ShorterKeyListWriteLeavesTrailingKeysAndDefaults)
{
    profile.LoadProfile(userPath);
    // Each Assignment unpacks into current and each DefaultAssignment into defaults. Key 1 holds
    // 2097210, which is 0x20003A and gives {1, 0x20, 0x00, 0x3A}; the key index comes from the
    // position in the list.
    auto keys = profile.ReadKeyList();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[1].current, (KeyAssignment{1, 0x20, 0x00, 0x3A}));
    EXPECT_EQ(keys[1].defaults, keys[1].current);

    keys.resize(2);
    keys[0].current = {0, 0x70, 2, 0};
    keys[0].defaults = {0, 0x10, 1, 0}; // defaults are never written
    // Writing two entries over three changes only the first two Assignment values. The third keeps
    // 0x20003B, and every DefaultAssignment stays as loaded.
    profile.WriteKeyList(keys);
    ASSERT_TRUE(profile.Save());

    const Json::Value list = EntryOnDisk()["KeyList"];
    ASSERT_EQ(list.size(), 3u);
    // {0, 0x70, 2, 0} packs as 0x70 << 16 | 2 << 8 | 0, which is 0x700200.
    EXPECT_EQ(list[0]["Assignment"].asInt(), 0x700200);
    EXPECT_EQ(list[0]["DefaultAssignment"].asInt(), 0x200029);
    EXPECT_EQ(list[2]["Assignment"].asInt(), 0x20003B) << "keys beyond the list stay as they were";
}

TEST_F(ProfileDocument, LightListMarksExistingEntriesPresent)
{
    // The first element, an object, is read field by field and marked present, with LEDMultiColor
    // 5 reading as 1. The null second element reads as a default setting.
    WriteText(userPath, R"({ "Device": [ { "LightList": [
        { "LEDREGMode": 2, "LEDBrightness": 4, "LEDSpeed": 1, "LEDMultiColor": 5, "LEDDirection": 0,
          "red": 1, "green": 2, "blue": 3 },
        null ] } ] })");
    profile.LoadProfile(userPath);
    const auto list = profile.ReadLightList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (LightSetting{2, 4, 1, 0, 1, 1, 2, 3, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(list[1], LightSetting{});
}

TEST_F(ProfileDocument, CustomEffectComesFromTheLightLibraryOfTheCurrentMode)
{
    // effect.light holds one step, whose Time and Cyle become the step's two extra fields. The
    // library lists one name per mode, so SelectItem 1 picks "B", and its Guid "effect" leads to
    // effect.light beside the config.
    WriteText(folder / "effect.light", R"({ "LEDEffectList": [
        { "LEDREGMode": 5, "LEDDirection": 1, "LEDBrightness": 3, "LEDSpeed": 2, "LEDMultiColor": 0,
          "red": 255, "green": 0, "blue": 9, "Time": 1500, "Cyle": 2 } ] })");
    WriteText(
        folder / "zelta_light.config",
        R"({ "LightInfo": [ [ { "LightName": "A", "Guid": "none" }, { "LightName": "B", "Guid": "effect" } ] ] })");
    WriteText(userPath, R"({ "Device": [ { "LightInfo": { "SelectItem": 1 } } ] })");
    profile.LoadProfile(userPath);
    // Reading the light info first gives the document the mode that the effect lookup follows.
    profile.ReadLightInfo();
    EXPECT_TRUE(profile.ReadCustomEffect().empty()) << "no library loaded yet";

    profile.SetLightLibraryPath(folder / "zelta_light.config");
    profile.LoadLightLibrary(folder / "zelta_light.config");
    const auto steps = profile.ReadCustomEffect();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0], (LedEffectStep{{5, 3, 2, 1, 0, 255, 0, 9}, 1500, 2}));

    // Mode 0 picks the entry whose Guid names no file in the folder, so the effect reads empty.
    profile.WriteLightInfo({0});
    EXPECT_TRUE(profile.ReadCustomEffect().empty()) << "mode 0's step file does not exist";
}

TEST_F(ProfileDocument, KeyboardCustomColoursMissingAreWrittenBackAsZeros)
{
    WriteText(userPath, R"({ "Device": [ { "CustomLightMode": { "CustomLightModeGroupIndex": 2,
        "LightColorInfo": [ [ { "Red": 255, "Green": 255, "Blue": 255, "Alpha": 255 } ] ] } } ] })");
    profile.LoadProfile(userPath);
    EXPECT_EQ(profile.ReadCustomLightGroupIndex(), 2);

    // Asking for three colours of group 0 pads the two missing ones with zero colours, and asking
    // for group 1 adds the whole group. Both changes land in the document, which Save then writes.
    const auto group0 = profile.ReadCustomLightColors(0, 3);
    ASSERT_EQ(group0.size(), 3u);
    EXPECT_EQ(group0[0], (LightColor{255, 255, 255, 255}));
    EXPECT_EQ(group0[2], LightColor{});
    EXPECT_EQ(profile.ReadCustomLightColors(1, 2), std::vector<LightColor>(2));
    ASSERT_TRUE(profile.Save());

    const Json::Value info = EntryOnDisk()["CustomLightMode"]["LightColorInfo"];
    ASSERT_EQ(info.size(), 2u);
    ASSERT_EQ(info[0].size(), 3u);
    EXPECT_EQ(info[0][2]["Alpha"].asInt(), 0);
    // Group 1 was filled with two zero colours, each carrying all four colour keys.
    EXPECT_TRUE(info[1][1].isMember("Red")) << "a missing group is filled with zero colours";

    profile.WriteCustomLightColors({{1, 2, 3, 4}}, 1);
    profile.WriteCustomLightGroupIndex(1);
    EXPECT_EQ(profile.ReadCustomLightColors(1, 1)[0], (LightColor{1, 2, 3, 4}));
    EXPECT_EQ(profile.ReadCustomLightGroupIndex(), 1);
    // A negative group index returns an empty list rather than reaching into the array.
    EXPECT_TRUE(profile.ReadCustomLightColors(-1, 5).empty());
}

TEST_F(ProfileDocument, KeyboardSystemSettingsRoundTrip)
{
    profile.LoadProfile(userPath);
    EXPECT_EQ(profile.ReadKeyboardSystem(), KeyboardSystemSettings{}) << "missing section reads as zeros";
    const KeyboardSystemSettings settings{31, 1, 1, 3, 1, 0};
    profile.WriteKeyboardSystem(settings);
    ASSERT_TRUE(profile.Save());
    // A fresh object loads from disk, so equality shows that the settings survived Save and are
    // not just held in memory.
    CKeyboardProfiledata reloaded;
    reloaded.LoadProfile(userPath);
    EXPECT_EQ(reloaded.ReadKeyboardSystem(), settings);
    EXPECT_EQ(EntryOnDisk()["SystemStages"]["Key6Flag"].asInt(), 1);
}

// Load writes a document whose only Device entry is the given text and then loads it. Stages
// builds a DPIStages section of count stages with dpiX 100 + i and dpiY 65636, marking stage count
// - 1 as active.
class MouseDocument : public ::testing::Test
{
  protected:
    void Load(const std::string& entry)
    {
        WriteText(folder / "p.Json", R"({ "Device": [ )" + entry + " ] }");
        profile.SetProfilePath(folder / "p.Json");
        profile.LoadProfile(folder / "p.Json");
    }
    static std::string Stages(int count)
    {
        std::string stages;
        for (int i = 0; i < count; ++i) {
            stages += (i ? "," : "") + std::string(R"({ "StageActive": 1, "StageXY": 0, "StageDPIX": )") +
                      std::to_string(100 + i) +
                      R"(, "StageDPIY": 65636, "StageColorR": 1, "StageColorG": 2, "StageColorB": 3 })";
        }
        return R"({ "DPIStages": { "StageActive": )" + std::to_string(count - 1) + R"(, "StageDPIs": [ )" +
               stages + " ] } }";
    }
    TestFolder folder;
    CMouseProfiledata profile;
};

TEST_F(MouseDocument, DpiStagesOfAShorterProfileReplaceTheCache)
{
    Load(Stages(5));
    // 65636 is 65536 + 100, so keeping the low 16 bits gives 100; the fifth stage's dpiX is 100 +
    // 4.
    auto five = profile.ReadDpiStages();
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five[4].dpiX, 104);
    EXPECT_EQ(five[4].dpiY, 100) << "65636 keeps its low 16 bits";
    EXPECT_EQ(profile.GetActiveDpiStage(), 4);

    // ReadDpiStages keeps a cache, which reading three stages after five must replace as a whole
    // rather than overwrite in its first three places.
    Load(Stages(3));
    const auto three = profile.ReadDpiStages();
    ASSERT_EQ(three.size(), 3u) << "three stages read after five: nothing of the longer profile stays";
    EXPECT_EQ(three[2].dpiX, 102);
    EXPECT_EQ(profile.GetActiveDpiStage(), 2);

    Load("{}");
    EXPECT_EQ(profile.ReadDpiStages(), three) << "a missing section returns the cache unchanged";
}

TEST_F(MouseDocument, DpiStagesAndActiveStageWrite)
{
    Load("{}");
    // Writing both stages and the active index, saving, and reloading into a new object checks the
    // DPIStages layout in both directions.
    const std::vector<DpiStage> stages = {{1, 0, 16, 16, 255, 0, 0}, {0, 1, 700, 800, 0, 0, 255}};
    profile.WriteDpiStages(stages);
    profile.WriteActiveDpiStage(1);
    ASSERT_TRUE(profile.Save());
    CMouseProfiledata reloaded;
    reloaded.LoadProfile(folder / "p.Json");
    EXPECT_EQ(reloaded.ReadDpiStages(), stages);
    EXPECT_EQ(reloaded.GetActiveDpiStage(), 1);
}

TEST_F(MouseDocument, MouseSystemReadsReportRateOnlyWithItsSection)
{
    Load(R"({ "SystemStages": { "DoubleClickTime": 500, "MouseSpeed": 10, "PointerPrecision": 1,
              "ScorllPage": 0, "WheelScorlllinse": 3 } })");
    // There is no ReportStages section, so the last field reads 0. The write below puts the value
    // 2 of that field into ReportStages.StageActive and the wheel value into WheelScorlllinse.
    EXPECT_EQ(profile.ReadMouseSystem(), (MouseSystemSettings{500, 10, 1, 0, 3, 0}));
    const MouseSystemSettings settings{400, 12, 0, 1, 5, 2};
    profile.WriteMouseSystem(settings);
    EXPECT_EQ(profile.Entry()["ReportStages"]["StageActive"].asInt(), 2);
    EXPECT_EQ(profile.Entry()["SystemStages"]["WheelScorlllinse"].asInt(), 5);
    EXPECT_EQ(profile.ReadMouseSystem(), settings);
}

TEST_F(MouseDocument, CorrectInfoIsReadWithUtf8Names)
{
    Load(R"({ "CorrectInfo": [ { "CorrectPixThresh": 4, "CorrectMinSq": 9, "CorrectSelect": 1,
              "CorrectName": "\u6807\u51c6" }, 7 ] })");
    const auto entries = profile.ReadCorrectInfo();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (CorrectEntry{4, 9, 1, "\xE6\xA0\x87\xE5\x87\x86"}));
    EXPECT_EQ(entries[1], CorrectEntry{});
}

class HeadsetDocument : public ::testing::Test
{
  protected:
    // Preset 0 is an empty array and preset 1 holds ten band values; presets 2 to 4 are absent.
    HeadsetDocument()
    {
        WriteText(folder / "p.Json", R"({ "Device": [ { "EQHzValueInfo": [ [], [
            {"value": 7}, {"value": 11}, {"value": 2}, {"value": -3}, {"value": -1},
            {"value": 4}, {"value": 9}, {"value": 12}, {"value": 9}, {"value": 5} ] ] } ] })");
        profile.SetProfilePath(folder / "p.Json");
        profile.LoadProfile(folder / "p.Json");
    }
    TestFolder folder;
    CHs6533Profiledata profile;
};

TEST_F(HeadsetDocument, EqualiserTypesMapToPresetPositions)
{
    const std::vector<int> preset1 = {7, 11, 2, -3, -1, 4, 9, 12, 9, 5};
    EXPECT_EQ(profile.ReadEqValues(1), preset1);
    // Type 0 and the out-of-range types -4 and 99 all fall back to preset 1, while type 13 reads
    // empty and writes nothing.
    EXPECT_EQ(profile.ReadEqValues(0), preset1) << "type 0 addresses preset 1";
    EXPECT_EQ(profile.ReadEqValues(-4), preset1);
    EXPECT_EQ(profile.ReadEqValues(99), preset1);

    const Json::Value before = profile.Entry()["EQHzValueInfo"];
    EXPECT_TRUE(profile.ReadEqValues(13).empty());
    profile.WriteEqValues(13, std::vector<int>(10, 3));
    EXPECT_EQ(profile.Entry()["EQHzValueInfo"], before) << "type 13 never changes the presets";

    profile.WriteEqValues(0, std::vector<int>(10, -2));
    EXPECT_EQ(profile.ReadEqValues(1), std::vector<int>(10, -2));
    profile.WriteEqValues(1, {1, 2, 3});
    EXPECT_EQ(profile.ReadEqValues(1), std::vector<int>(10, -2)) << "fewer than ten values change nothing";
}

TEST_F(HeadsetDocument, MissingBandsReadAsZeroAndAreWritten)
{
    // Reading preset 4 grows EQHzValueInfo to five presets in the document and fills preset 4 with
    // ten zero bands. Save then writes all of them, as the disk checks below confirm.
    EXPECT_EQ(profile.ReadEqValues(4), std::vector<int>(10, 0));
    ASSERT_TRUE(profile.Save());
    const Json::Value presets = readjsonFile(folder / "p.Json")["Device"][0]["EQHzValueInfo"];
    ASSERT_EQ(presets.size(), 5u);
    ASSERT_EQ(presets[4].size(), 10u);
    EXPECT_EQ(presets[4][9]["value"].asInt(), 0);
}

TEST_F(HeadsetDocument, CustomEqualisersAndSettings)
{
    // The names include non-ASCII bytes that must round trip. Custom index 0 was never written and
    // reads as ten zeros, while -1 reads empty.
    profile.WriteCustomEqNames({"Mine", "\xE9\x9F\xB3\xE4\xB9\x90"});
    profile.WriteCustomEqValues(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(profile.ReadCustomEqNames(), (std::vector<std::string>{"Mine", "\xE9\x9F\xB3\xE4\xB9\x90"}));
    EXPECT_EQ(profile.ReadCustomEqValues(1), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(profile.ReadCustomEqValues(0), std::vector<int>(10, 0));
    EXPECT_TRUE(profile.ReadCustomEqValues(-1).empty()) << "no custom equaliser selected";

    EXPECT_EQ(profile.ReadHeadsetSystem(), HeadsetSystemSettings{});
    // The fourth field, -1, is stored as CustomEqSeletIndex, and the last, 50, as MicMoniterValue,
    // as the two Entry checks read back.
    const HeadsetSystemSettings settings{1, 3, 13, -1, 1, 80, 0, 50};
    profile.WriteHeadsetSystem(settings);
    EXPECT_EQ(profile.Entry()["SystemSetStages"]["CustomEqSeletIndex"].asInt(), -1);
    EXPECT_EQ(profile.Entry()["SystemSetStages"]["MicMoniterValue"].asInt(), 50);
    EXPECT_EQ(profile.ReadHeadsetSystem(), settings);
}

} // namespace
} // namespace t47
