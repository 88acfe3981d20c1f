// The profile list of a device: "ProfileList.ini", the profile files and what the profile bar shows.
#include "TestFolder.h"

#include "profiles/AtomicFile.h"
#include "profiles/JsonFileIO.h"
#include "profiles/ProfileList.h"
#include "profiles/SafeFileStem.h"

#include <gtest/gtest.h>

namespace t47 {
namespace {

using test::ReadText;
using test::TestFolder;
using test::WriteText;

constexpr const char* kFactory = R"({ "Device": [ {
    "LightInfo": { "SelectItem": 1 },
    "CustomEQNameInfo": [],
    "CustomEQHzValueInfo": []
} ] })";

class ProfileListTest : public ::testing::Test
{
  protected:
    ProfileListTest()
    {
        std::filesystem::create_directories(deviceFolder);
        WriteText(factoryPath, kFactory);
    }
    ~ProfileListTest() override { SetAtomicWriteHookForTesting({}); }

    ProfileList& Load(int kind = 1)
    {
        list.SetDeviceKind(kind);
        list.SetFolders(deviceFolder, factoryPath);
        list.SetSelectionListener([this](int position) { notified.push_back(position); });
        list.LoadProfileList();
        return list;
    }
    Json::Value ListFile() const { return readjsonFile(deviceFolder / "ProfileList.ini"); }
    Json::Value ProfileFile(int position) const
    {
        const std::string uuid = ListFile()["profilelist"][position]["profileUUID"].asString();
        return readjsonFile(deviceFolder / (uuid + ".Json"));
    }
    std::vector<std::string> Items() const { return list.State().items; }
    static std::vector<std::string> Names(std::initializer_list<const char*> names)
    {
        return {names.begin(), names.end()};
    }

    TestFolder root;
    std::filesystem::path deviceFolder = root / "keyboard";
    std::filesystem::path factoryPath = root / "keyboard-factory.Json";
    ProfileList list;
    std::vector<int> notified;
};

TEST_F(ProfileListTest, FirstStartCreatesProfile1FromTheFactoryProfile)
{
    Load();
    const Json::Value file = ListFile();
    ASSERT_EQ(file["profilelist"].size(), 1u);
    const Json::Value& entry = file["profilelist"][0];
    EXPECT_EQ(entry["profilename"].asString(), "profile1");
    EXPECT_EQ(entry["profileislink"].asInt(), 0);
    EXPECT_EQ(entry["profilelinkmame"].asString(), "");
    EXPECT_EQ(file["profileselect"].asInt(), 0);

    const std::string uuid = entry["profileUUID"].asString();
    EXPECT_EQ(list.GetCurrentProfileUUID(), uuid);
    EXPECT_EQ(list.GetCurrentProfilePath(), deviceFolder / (uuid + ".Json"));
    Json::Value expected = readjsonFile(factoryPath);
    expected["profilename"] = "profile1";
    expected["profileUUID"] = uuid;
    EXPECT_EQ(readjsonFile(deviceFolder / (uuid + ".Json")), expected);

    const ProfileBarState state = list.State();
    EXPECT_EQ(state.items, Names({"profile1"}));
    EXPECT_EQ(state.selected, 0);
    EXPECT_EQ(state.nameEdit, "profile1");
    EXPECT_TRUE(notified.empty()) << "loading selects without notification";
}

TEST_F(ProfileListTest, ExistingListIsShownWithItsSelection)
{
    WriteText(deviceFolder / "ProfileList.ini", R"({ "profilelist": [
        { "profilename": "Work", "profileUUID": "a" }, { "profilename": "Game", "profileUUID": "b" } ],
        "profileselect": 1, "note": "kept" })");
    Load();
    EXPECT_EQ(Items(), Names({"Work", "Game"}));
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    EXPECT_EQ(list.GetCurrentProfileUUID(), "b");
    EXPECT_EQ(ListFile()["note"].asString(), "kept");
}

TEST_F(ProfileListTest, DamagedListIsRebuiltFromTheProfileFiles)
{
    WriteText(deviceFolder / "2024_03_05_14_07_09_042.Json",
              R"({ "profilename": "Game", "profileUUID": "2024_03_05_14_07_09_042", "Device": [ {} ] })");
    WriteText(deviceFolder / "2023_01_01_00_00_00_000.Json",
              R"({ "profilename": "Work", "profileUUID": "2023_01_01_00_00_00_000", "Device": [ {} ] })");
    WriteText(deviceFolder / "stray.Json", R"({ "profilename": "x", "profileUUID": "other" })");
    WriteText(deviceFolder / "ProfileList.ini", "{ \"profilelist\": [ ");
    Load();
    EXPECT_EQ(Items(), Names({"Work", "Game"}));
    EXPECT_EQ(list.GetCurrentProfileUUID(), "2023_01_01_00_00_00_000");
    EXPECT_EQ(ListFile()["profilelist"][1]["profileUUID"].asString(), "2024_03_05_14_07_09_042");
}

TEST_F(ProfileListTest, StoredSelectionOutsideTheListSelectsTheFirst)
{
    WriteText(deviceFolder / "ProfileList.ini",
              R"({ "profilelist": [ { "profilename": "Work", "profileUUID": "a" } ], "profileselect": 9 })");
    Load();
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 0);
}

TEST_F(ProfileListTest, AddTakesTheFirstFreeNameCaseInsensitivelyAndKeepsTheSelection)
{
    Load();
    ASSERT_TRUE(list.RenameProfile("PROFILE2") == RenameResult::Done);
    ASSERT_TRUE(list.AddProfile());
    EXPECT_EQ(Items(), Names({"PROFILE2", "profile1"}));
    ASSERT_TRUE(list.AddProfile());
    EXPECT_EQ(Items(), Names({"PROFILE2", "profile1", "profile3"}));
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 0) << "the stored selection follows the shown one";
    EXPECT_EQ(ProfileFile(2)["profilename"].asString(), "profile3");
    EXPECT_EQ(ProfileFile(2)["Device"], readjsonFile(factoryPath)["Device"]);
}

TEST_F(ProfileListTest, AddStopsAtFiftyButCopyAndImportGoOn)
{
    Load();
    for (int i = 1; i < ProfileList::kMaxAddedProfiles; ++i) {
        ASSERT_TRUE(list.AddProfile());
    }
    EXPECT_FALSE(list.AddProfile());
    EXPECT_EQ(Items().size(), 50u);
    EXPECT_TRUE(list.CopyProfile());
    WriteText(root / "game.json", R"({ "profilename": "x", "profileUUID": "y", "Device": [ {} ] })");
    EXPECT_TRUE(list.ImportProfile(root / "game.json"));
    EXPECT_EQ(Items().size(), 52u);
    EXPECT_EQ(ListFile()["profilelist"].size(), 52u);
}

TEST_F(ProfileListTest, CopyChainsCopySuffixAndCopiesTheSourceDocument)
{
    Load();
    Json::Value source = ProfileFile(0);
    source["Device"][0]["LightInfo"]["SelectItem"] = 9;
    writejsonFile(list.GetCurrentProfilePath(), source);

    ASSERT_TRUE(list.CopyProfile());
    ASSERT_TRUE(list.CopyProfile());
    EXPECT_EQ(Items(), Names({"profile1", "profile1 copy", "profile1 copy copy"}));
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    const Json::Value copy = ProfileFile(2);
    EXPECT_EQ(copy["Device"][0]["LightInfo"]["SelectItem"].asInt(), 9);
    EXPECT_EQ(copy["profilename"].asString(), "profile1 copy copy");
    EXPECT_EQ(copy["profileUUID"].asString(), ListFile()["profilelist"][2]["profileUUID"].asString());
    EXPECT_NE(copy["profileUUID"], ProfileFile(1)["profileUUID"]);
}

TEST_F(ProfileListTest, ImportNamesAfterTheFileWithCountedSuffixes)
{
    Load();
    WriteText(root / "game.json",
              R"({ "profilename": "theirs", "profileUUID": "theirs", "Device": [ { "X": 1 } ] })");
    WriteText(deviceFolder / ".Json", "{}");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(list.ImportProfile(root / "game.json"));
    }
    EXPECT_EQ(Items(), Names({"profile1", "game", "game(1)", "game(1)(2)"}));
    EXPECT_FALSE(std::filesystem::exists(deviceFolder / ".Json")) << "the stray empty-UUID file goes";
    const Json::Value imported = ProfileFile(3);
    EXPECT_EQ(imported["profilename"].asString(), "game(1)(2)");
    EXPECT_EQ(imported["Device"][0]["X"].asInt(), 1);
    EXPECT_NE(imported["profileUUID"].asString(), "theirs");
}

TEST_F(ProfileListTest, ImportRefusesFilesThatAreNoProfiles)
{
    Load();
    WriteText(root / "a.json", R"({ "profilename": "a", "Device": [] })");
    WriteText(root / "b.json", "not json");
    EXPECT_FALSE(ProfileList::IsImportableProfile(root / "a.json"));
    EXPECT_FALSE(list.ImportProfile(root / "a.json"));
    EXPECT_FALSE(list.ImportProfile(root / "b.json"));
    EXPECT_FALSE(list.ImportProfile(root / "missing.json"));
    EXPECT_EQ(Items().size(), 1u);
}

TEST_F(ProfileListTest, DeleteRefusesTheLastProfileAndSelectsThePreviousOne)
{
    Load();
    EXPECT_FALSE(list.DeleteProfile()) << "the only profile cannot go";
    ASSERT_TRUE(list.AddProfile());
    ASSERT_TRUE(list.AddProfile());
    ASSERT_TRUE(list.SelectProfile(2, true));
    const auto deletedFile = list.GetCurrentProfilePath();
    notified.clear();

    ASSERT_TRUE(list.DeleteProfile());
    EXPECT_FALSE(std::filesystem::exists(deletedFile));
    EXPECT_EQ(Items(), Names({"profile1", "profile2"}));
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 1);
    EXPECT_EQ(notified, std::vector<int>{1}) << "the device switches to the newly selected profile";
    EXPECT_EQ(list.GetCurrentProfileUUID(), ListFile()["profilelist"][1]["profileUUID"].asString());

    ASSERT_TRUE(list.SelectProfile(0, false));
    ASSERT_TRUE(list.DeleteProfile());
    EXPECT_EQ(Items(), Names({"profile2"}));
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 0) << "deleting the first leaves the selection at 0";
    EXPECT_FALSE(list.DeleteProfile());
}

TEST_F(ProfileListTest, RenameResults)
{
    Load();
    ASSERT_TRUE(list.AddProfile());
    ASSERT_TRUE(list.SelectProfile(1, false));
    EXPECT_EQ(list.RenameProfile("  \t"), RenameResult::Blank);
    EXPECT_EQ(list.RenameProfile("PROFILE1"), RenameResult::NameTaken) << "another profile, other letters";
    EXPECT_EQ(list.RenameProfile("Profile2"), RenameResult::Done) << "its own name in other letters";
    EXPECT_EQ(list.RenameProfile("\xE6\xB8\xB8\xE6\x88\x8F"), RenameResult::Done);
    EXPECT_EQ(Items()[1], "\xE6\xB8\xB8\xE6\x88\x8F");
    EXPECT_EQ(list.GetProfileNameEdit(), "\xE6\xB8\xB8\xE6\x88\x8F");
    EXPECT_EQ(ListFile()["profilelist"][1]["profilename"].asString(), "\xE6\xB8\xB8\xE6\x88\x8F");
    EXPECT_EQ(ProfileFile(1)["profilename"].asString(), "\xE6\xB8\xB8\xE6\x88\x8F");
}

TEST_F(ProfileListTest, ResetReplacesEverySectionButKeepsTheNames)
{
    Load();
    Json::Value edited = ProfileFile(0);
    edited["Device"][0]["LightInfo"]["SelectItem"] = 30;
    edited["Device"][0]["CustomEQNameInfo"].append(Json::Value());
    writejsonFile(list.GetCurrentProfilePath(), edited);
    ASSERT_TRUE(list.ResetProfile());
    const Json::Value reset = ProfileFile(0);
    EXPECT_EQ(reset["Device"], readjsonFile(factoryPath)["Device"]);
    EXPECT_EQ(reset["profilename"].asString(), "profile1");
    EXPECT_EQ(reset["profileUUID"].asString(), list.GetCurrentProfileUUID());
}

TEST_F(ProfileListTest, HeadsetResetKeepsItsCustomEqualisers)
{
    Load(7);
    Json::Value edited = ProfileFile(0);
    edited["Device"][0]["LightInfo"]["SelectItem"] = 3;
    edited["Device"][0]["CustomEQNameInfo"][0]["Name"] = "Mine";
    for (int band = 0; band < 10; ++band) {
        edited["Device"][0]["CustomEQHzValueInfo"][0][band]["value"] = band;
    }
    writejsonFile(list.GetCurrentProfilePath(), edited);
    ASSERT_TRUE(list.ResetProfile());
    const Json::Value entry = ProfileFile(0)["Device"][0];
    EXPECT_EQ(entry["LightInfo"]["SelectItem"].asInt(), 1);
    EXPECT_EQ(entry["CustomEQNameInfo"], edited["Device"][0]["CustomEQNameInfo"]);
    EXPECT_EQ(entry["CustomEQHzValueInfo"], edited["Device"][0]["CustomEQHzValueInfo"]);
}

TEST_F(ProfileListTest, ResetWithoutFactoryProfileChangesNothing)
{
    Load();
    const std::string before = ReadText(list.GetCurrentProfilePath());
    std::filesystem::remove(factoryPath);
    EXPECT_FALSE(list.ResetProfile());
    EXPECT_EQ(ReadText(list.GetCurrentProfilePath()), before);
}

TEST_F(ProfileListTest, ExportWritesTheSelectedDocumentUnchanged)
{
    Load();
    ASSERT_TRUE(list.ExportProfile(root / "out.json"));
    EXPECT_EQ(readjsonFile(root / "out.json"), ProfileFile(0));
    std::filesystem::remove(list.GetCurrentProfilePath());
    EXPECT_FALSE(list.ExportProfile(root / "out2.json")) << "nothing to export";
    EXPECT_FALSE(std::filesystem::exists(root / "out2.json"));
}

TEST_F(ProfileListTest, FailedListWriteLeavesListAndBarUnchanged)
{
    Load();
    const std::string before = ReadText(deviceFolder / "ProfileList.ini");
    const int filesBefore = test::CountEntries(deviceFolder);
    // Profile files can be written, the list cannot.
    SetAtomicWriteHookForTesting([](const std::filesystem::path& target, std::size_t) {
        return target.filename() != "ProfileList.ini";
    });
    EXPECT_FALSE(list.AddProfile());
    EXPECT_FALSE(list.CopyProfile());
    EXPECT_EQ(list.RenameProfile("other"), RenameResult::WriteFailed);
    EXPECT_EQ(Items(), Names({"profile1"}));
    EXPECT_EQ(ReadText(deviceFolder / "ProfileList.ini"), before);
    EXPECT_EQ(test::CountEntries(deviceFolder), filesBefore) << "no orphaned profile file";
}

TEST_F(ProfileListTest, ListFileRewrittenBehindOurBackGivesWayToTheShownList)
{
    Load();
    ASSERT_TRUE(list.AddProfile());
    WriteText(deviceFolder / "ProfileList.ini", "garbage");
    ASSERT_TRUE(list.AddProfile());
    EXPECT_EQ(ListFile()["profilelist"].size(), 3u);
    EXPECT_EQ(ListFile()["profilelist"][0]["profilename"].asString(), "profile1");
}

TEST_F(ProfileListTest, UuidsThatLeaveTheDeviceFolderAreNotUsedAsFiles)
{
    WriteText(root / "victim.Json", "precious");
    WriteText(deviceFolder / "ProfileList.ini", R"({ "profilelist": [
        { "profilename": "a", "profileUUID": "../victim" }, { "profilename": "b", "profileUUID": "b" } ],
        "profileselect": 0 })");
    Load();
    EXPECT_TRUE(list.GetCurrentProfilePath().empty());
    EXPECT_TRUE(list.DeleteProfile());
    EXPECT_EQ(ReadText(root / "victim.Json"), "precious");
}

TEST(SafeFileStem, OnlyNamesOfAFileOfTheirOwnInTheFolder)
{
    const std::string longest(kMaxFileStemBytes, 'u');
    const std::vector<std::pair<std::string, bool>> cases = {
        {"2024_03_05_14_07_09_042", true},
        {"profile 1 (copy)", true},
        {"h\xc3\xa9", true},
        {longest, true},
        {longest + "u", false},
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"/etc/passwd", false},
        {"a/b", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
        {"line\nbreak", false},
    };
    const std::filesystem::path folder = "/data/keyboard";
    for (const auto& [stem, safe] : cases) {
        SCOPED_TRACE(stem);
        EXPECT_EQ(IsSafeFileStem(stem), safe);
        const std::filesystem::path path = FileInFolder(folder, stem, ".Json");
        EXPECT_EQ(path.empty(), !safe);
        if (safe)
            EXPECT_EQ(path.parent_path(), folder);
    }
}

TEST_F(ProfileListTest, TabButtonsFollowTheDeviceKind)
{
    using V = TabVisibility;
    const struct
    {
        int kind;
        std::array<V, 8> expected;
    } cases[] = {
        {1, {V::Layout, V::Layout, V::Layout, V::Layout, V::Hidden, V::Layout, V::Layout, V::Layout}},
        {9, {V::Layout, V::Layout, V::Layout, V::Layout, V::Hidden, V::Layout, V::Layout, V::Layout}},
        {2, {V::Layout, V::Layout, V::Layout, V::Layout, V::Layout, V::Layout, V::Layout, V::Layout}},
        {3, {V::Layout, V::Hidden, V::Hidden, V::Hidden, V::Hidden, V::Layout, V::Layout, V::Layout}},
        {7, {V::Layout, V::Hidden, V::Hidden, V::Hidden, V::Hidden, V::Shown, V::Shown, V::Shown}},
    };
    for (const auto& c : cases) {
        ProfileList kindList;
        kindList.SetDeviceKind(c.kind);
        kindList.SetFolders(deviceFolder, factoryPath);
        kindList.LoadProfileList();
        const auto tabs = kindList.State().tabs;
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            EXPECT_EQ(tabs[i].visibility, c.expected[i]) << "kind " << c.kind << " tab " << tabs[i].name;
        }
    }
}

TEST_F(ProfileListTest, SelectTabMarksExactlyOne)
{
    Load();
    list.SelectTab(8);
    list.SelectTab(3);
    auto tabs = list.State().tabs;
    EXPECT_EQ(tabs[2].name, "macro_Op_tab");
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(tabs[i].selected, i == 2);
    }
    list.SelectTab(8);
    list.SelectTab(0);
    tabs = list.State().tabs;
    EXPECT_TRUE(tabs[7].selected) << "an unknown tab clears only the first seven";
    EXPECT_FALSE(tabs[0].selected);
}

} // namespace
} // namespace t47
