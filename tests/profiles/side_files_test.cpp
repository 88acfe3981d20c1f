// The side files: macro list and macro files, recoil files, light tables, update date and languages.
#include "TestFolder.h"

#include "profiles/DefaultLightTable.h"
#include "profiles/JsonFileIO.h"
#include "profiles/LanguageTable.h"
#include "profiles/LightLibrary.h"
#include "profiles/MacroFile.h"
#include "profiles/MacroLibrary.h"
#include "profiles/RecoilFile.h"
#include "profiles/UpdateTimeFile.h"

#include <gtest/gtest.h>

namespace t47 {
namespace {

using test::TestFolder;
using test::WriteText;

// Each case maps the text of a delay to milliseconds. Leading whitespace is skipped, leading zeros
// are read as decimal, and text after the digits is ignored. Text with no leading digit, including
// a minus sign, gives 0. Values above 65535 are clamped to 65535, even one too large for any
// built-in integer type.
TEST(MacroDelay, ReadAsADecimalNumber)
{
    const struct
    {
        const char* text;
        int milliseconds;
    } cases[] = {
        {"0070", 70}, {"", 0},   {"15", 15},       {" 8", 8},        {"12ms", 12},
        {"x", 0},     {"-5", 0}, {"65535", 65535}, {"70000", 65535}, {"99999999999999999999", 65535},
        {"\n70", 70}, {"\r\n\t70", 70}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParseMacroDelay(c.text), c.milliseconds) << '"' << c.text << '"';
    }
}

// In the file, Delay may be a string, a number or an empty string. The event keeps it as text, and
// ParseMacroDelay gives 70, 25 and 0 for the three events. A missing file gives no events.
TEST(MacroFile, EventsReadFromTextOrNumberDelays)
{
    TestFolder folder;
    WriteText(folder / "m.mac", R"({ "Events": [
        { "Action": "down", "Button": 4, "Type": 10, "Delay": "0070" },
        { "Action": "up", "Button": 4, "Type": 10, "Delay": 25 },
        { "Action": "up", "Button": 1, "Type": 1, "Delay": "" } ] })");
    const auto events = ReadMacroEvents(folder / "m.mac");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].action, "down");
    EXPECT_EQ(events[0].button, 4);
    EXPECT_EQ(events[0].type, 10);
    EXPECT_EQ(ParseMacroDelay(events[0].delay), 70);
    EXPECT_EQ(ParseMacroDelay(events[1].delay), 25);
    EXPECT_EQ(ParseMacroDelay(events[2].delay), 0);
    EXPECT_TRUE(ReadMacroEvents(folder / "missing.mac").empty());
}

// WriteMacroFile builds the document from scratch: the name, the Guid, the events and Version 64,
// four members in all. The "Extra" member of the old file is lost. Each event's delay is written
// as a string.
TEST(MacroFile, SaveRewritesTheWholeFile)
{
    TestFolder folder;
    WriteText(folder / "m.mac",
              R"({ "MacroName": "old", "Guid": "g", "Events": [], "Version": 64, "Extra": 1 })");
    ASSERT_TRUE(WriteMacroFile(folder / "m.mac", {"new", "g", {{"down", 30, 10, "5"}}}));
    const Json::Value document = readjsonFile(folder / "m.mac");
    EXPECT_FALSE(document.isMember("Extra")) << "members of the old file are not kept";
    EXPECT_EQ(document["MacroName"].asString(), "new");
    EXPECT_EQ(document["Version"].asInt(), 64);
    EXPECT_EQ(document["Events"][0]["Delay"].asString(), "5") << "delays are stored as text";
    EXPECT_EQ(document.getMemberNames().size(), 4u);
}

// The library file is reloaded after each save, so every step is checked against what reached the
// disk. Add returns the new macro's GUID. Rename and Remove work by position, and Remove refuses
// position 5 on a two-entry list. The unused "Owner" member stays in the file through all three
// saves. A macro's file is its GUID plus ".mac" in the folder.
TEST(MacroLibrary, ExtraMembersSurviveAddRenameAndDelete)
{
    TestFolder folder;
    const auto path = MacroLibrary::PathIn(folder.Path());
    WriteText(path,
              R"({ "MacroInfo": [ { "MacroName": "macro_1", "Guid": "2024_03_05_14_07_09_042", "Tag": 3 } ],
                         "Owner": "someone" })");
    auto library = MacroLibrary::Load(path);
    const MacroInfo added = library.Add("macro_2");
    ASSERT_TRUE(library.Save(path));
    library = MacroLibrary::Load(path);
    ASSERT_TRUE(library.Rename(1, "Reload"));
    ASSERT_TRUE(library.Save(path));
    library = MacroLibrary::Load(path);
    ASSERT_TRUE(library.Remove(0));
    EXPECT_FALSE(library.Remove(5));
    ASSERT_TRUE(library.Save(path));

    const Json::Value document = readjsonFile(path);
    EXPECT_EQ(document["Owner"].asString(), "someone");
    const auto macros = MacroLibrary::Load(path).Macros();
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].name, "Reload");
    EXPECT_EQ(macros[0].guid, added.guid);
    EXPECT_EQ(MacroLibrary::MacroFilePath(folder.Path(), added.guid), folder / (added.guid + ".mac"));
}

// A library file that cannot be parsed loads as empty. After one Add, Save writes a file that
// reloads with a single macro.
TEST(MacroLibrary, UnreadableListIsEmptyAndAddWritesANewOne)
{
    TestFolder folder;
    const auto path = MacroLibrary::PadPathIn(folder.Path());
    EXPECT_EQ(path.filename(), "zelta_macro.config");
    WriteText(path, "[ broken");
    auto library = MacroLibrary::Load(path);
    EXPECT_EQ(library.Count(), 0);
    library.Add("macro_1");
    ASSERT_TRUE(library.Save(path));
    EXPECT_EQ(MacroLibrary::Load(path).Count(), 1);
}

// Uniform({}) fills every bullet with the default RecoilBullet, and SetBullet refuses index 30.
// Six events per bullet over 180 events means 30 bullets, so bullet 3 spans events 18 to 23. Its
// fields become the buttons, types and delays of the second to fourth events, after a first
// down/up pair that uses button 1 and delays "10" and "0". Bullet 4 is left at the default.
TEST(RecoilFile, BulletLayout)
{
    RecoilFile file = RecoilFile::Uniform({});
    ASSERT_TRUE(file.SetBullet(3, {true, 12, false, 7, 40}));
    EXPECT_FALSE(file.SetBullet(30, {}));
    const auto events = file.Events();
    ASSERT_EQ(events.size(), 180u);
    const std::vector<MacroEvent> expected = {
        {"down", 1, 1, "10"}, {"up", 1, 1, "0"},   {"down", 12, 4, "5"},
        {"up", 7, 5, "40"},   {"down", 0, 4, "0"}, {"up", 0, 5, "0"},
    };
    for (int i = 0; i < 6; ++i) {
        const MacroEvent& event = events[static_cast<std::size_t>(18 + i)];
        EXPECT_EQ(event.action, expected[i].action) << "event " << 18 + i;
        EXPECT_EQ(event.button, expected[i].button) << "event " << 18 + i;
        EXPECT_EQ(event.type, expected[i].type) << "event " << 18 + i;
        EXPECT_EQ(event.delay, expected[i].delay) << "event " << 18 + i;
    }
    EXPECT_EQ(file.Bullet(3), (RecoilBullet{true, 12, false, 7, 40}));
    EXPECT_EQ(file.Bullet(4), RecoilBullet{});
}

// PathIn names the file after its index, here ShootData_2.Shoot. Load returns no value both for a
// missing file and for one that cannot be parsed. Uniform sets every bullet, as the check on
// bullet 29 shows. Changing bullet 0 and saving keeps the unused "Weapon" member.
TEST(RecoilFile, UnreadableFileIsReportedAndBulletChangesKeepOtherMembers)
{
    TestFolder folder;
    const auto path = RecoilFile::PathIn(folder.Path(), 2);
    EXPECT_EQ(path.filename(), "ShootData_2.Shoot");
    EXPECT_FALSE(RecoilFile::Load(path).has_value());
    WriteText(path, "{ broken");
    EXPECT_FALSE(RecoilFile::Load(path).has_value());

    Json::Value document = RecoilFile::Uniform({false, 1, false, 2, 90}).Document();
    document["Weapon"] = "AR";
    writejsonFile(path, document);
    auto file = RecoilFile::Load(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Bullet(29), (RecoilBullet{false, 1, false, 2, 90}));
    file->SetBullet(0, {true, 3, true, 4, 100});
    ASSERT_TRUE(file->Save(path));
    EXPECT_EQ(readjsonFile(path)["Weapon"].asString(), "AR");
    EXPECT_EQ(RecoilFile::Load(path)->Bullet(0), (RecoilBullet{true, 3, true, 4, 100}));
}

// The tables are indexed by device. A null element, or an index past the array, gives no effects.
// ModeOfCode returns the position of the device's effect whose value equals the code, here 1 for
// value 9, and -1 when none matches. A missing file gives empty tables.
TEST(DefaultLightTable, EffectsAndAreasPerDeviceIndex)
{
    TestFolder folder;
    WriteText(DefaultLightTable::PathIn(folder.Path()), R"({
        "DefaultLightName": [ [ { "LightName": "a", "visible": true, "value": 4 },
                                { "LightName": "b", "visible": false, "value": 9 } ], null ],
        "AreaLightName": [ [ { "LightName": "keys" } ] ] })");
    const auto table = DefaultLightTable::Load(DefaultLightTable::PathIn(folder.Path()));
    EXPECT_EQ(table.Effects(0), (std::vector<LightEffectName>{{"a", true, 4}, {"b", false, 9}}));
    EXPECT_TRUE(table.HasEffects(0));
    EXPECT_FALSE(table.HasEffects(1)) << "a null element leaves the device without effects";
    EXPECT_FALSE(table.HasEffects(3));
    EXPECT_EQ(table.AreaNames(0), std::vector<std::string>{"keys"});
    EXPECT_EQ(table.ModeOfCode(0, 9), 1);
    EXPECT_EQ(table.ModeOfCode(0, 5), -1);
    EXPECT_TRUE(DefaultLightTable::Load(folder / "missing").Effects(0).empty());
}

// The library holds one effect list per device index. A relative Guid resolves against the library
// file's folder with ".light" added; an absolute one only gets the extension. A missing effect
// file reads as empty.
TEST(LightLibrary, NamesAndRelativeEffectFiles)
{
    TestFolder folder;
    const auto path = LightLibrary::PathIn(folder.Path());
    EXPECT_EQ(path.filename(), "zelta_light.config");
    WriteText(path, R"({ "LightInfo": [ [], [ { "LightName": "Fire", "Guid": "fx/fire" } ] ] })");
    const auto effects = LightLibrary::Load(path).Effects(1);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].name, "Fire");
    EXPECT_EQ(LightEffectFilePath(effects[0].guid, path), folder / "fx" / "fire.light");
    EXPECT_EQ(LightEffectFilePath("/abs/fire", path), "/abs/fire.light");
    EXPECT_TRUE(ReadLightEffectFile(folder / "none.light").empty());
}

// Months and days are written without leading zeros. A missing file gives no date. Writing a date
// replaces the whole document, so "other" is dropped.
TEST(UpdateTimeFile, DateWithoutLeadingZerosInANewDocument)
{
    TestFolder folder;
    const auto path = UpdateTimePathIn(folder.Path());
    EXPECT_EQ(FormatUpdateDate(2024, 3, 5), "2024-3-5");
    EXPECT_FALSE(ReadLastUpdateDate(path).has_value());
    WriteText(path, R"({ "updatelasttime": { "value": "2020-1-1" }, "other": 1 })");
    ASSERT_TRUE(WriteLastUpdateDate(path, "2024-3-5"));
    EXPECT_EQ(ReadLastUpdateDate(path), "2024-3-5");
    EXPECT_FALSE(readjsonFile(path).isMember("other"));
}

// IndexOfId returns the position of the entry with that Language_ID. An ID not in the table falls
// back to 0, and a missing file gives no entries.
TEST(LanguageTable, EntriesAndIndexOfTheSavedId)
{
    TestFolder folder;
    const auto path = LanguageTable::PathIn(folder.Path());
    WriteText(path, R"({ "Language": [
        { "Language_ID": 2052, "Language_name": "cn", "Language_file": "lan_cn.xml", "Language_text": "A" },
        { "Language_ID": 1033, "Language_name": "en", "Language_file": "lan_en.xml", "Language_text": "English" } ] })");
    const auto table = LanguageTable::Load(path);
    ASSERT_EQ(table.Entries().size(), 2u);
    EXPECT_EQ(table.Entries()[1], (LanguageEntry{1033, "en", "lan_en.xml", "English"}));
    EXPECT_EQ(table.IndexOfId(1033), 1);
    EXPECT_EQ(table.IndexOfId(520), 0) << "an unknown saved language falls back to the first";
    EXPECT_TRUE(LanguageTable::Load(folder / "missing").Entries().empty());
}

} // namespace
} // namespace t47
