// The profile list of a device: "ProfileList.ini", the profile files and what the profile bar shows.
#include "TestFolder.h"

#include "profiles/AtomicFile.h"
#include "profiles/JsonFileIO.h"
#include "profiles/ProfileList.h"
#include "profiles/SafeFileStem.h"

#include <gtest/gtest.h>

#include <set>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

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

// Each test gets a fresh TestFolder holding an empty device folder and the factory profile. The
// destructor clears the atomic-write hook, so a hook that fails or kills writes cannot reach the
// next test.
class ProfileListTest : public ::testing::Test
{
  protected:
    ProfileListTest()
    {
        std::filesystem::create_directories(deviceFolder);
        WriteText(factoryPath, kFactory);
    }
    ~ProfileListTest() override { SetAtomicWriteHookForTesting({}); }

    // The device kind and folders are set before LoadProfileList so that loading reads the right
    // files. The listener is attached before loading so that `notified` also records any
    // notification sent during the load. Tests that need no listener or kind build their own
    // ProfileList instead.
    ProfileList& Load(int kind = 1)
    {
        list.SetDeviceKind(kind);
        list.SetFolders(deviceFolder, factoryPath);
        list.SetSelectionListener([this](int position) { notified.push_back(position); });
        list.LoadProfileList();
        return list;
    }
    // Each call reads the list file from disk again, so assertions see what was actually written
    // rather than what the object holds in memory.
    Json::Value ListFile() const { return readjsonFile(deviceFolder / "ProfileList.ini"); }
    // Finds the profile file through the list file: the entry's profileUUID at that position, plus
    // ".Json", inside the device folder.
    Json::Value ProfileFile(int position) const
    {
        const std::string uuid = ListFile()["profilelist"][position]["profileUUID"].asString();
        return readjsonFile(deviceFolder / (uuid + ".Json"));
    }
    std::vector<std::string> Items() const { return list.State().items; }
    // Turns a literal list into the vector type that State().items uses, so the two can be
    // compared with EXPECT_EQ.
    static std::vector<std::string> Names(std::initializer_list<const char*> names)
    {
        return {names.begin(), names.end()};
    }

    TestFolder root;
    std::filesystem::path deviceFolder = root / "keyboard";
    // The factory profile sits beside the device folder, not inside it.
    std::filesystem::path factoryPath = root / "keyboard-factory.Json";
    ProfileList list;
    // Positions passed to the selection listener, in call order; an empty vector means the device
    // was not told to switch.
    std::vector<int> notified;
};

// With no list file, loading builds a list with one entry from the factory document. The profile
// file is the factory document plus only two members, profilename and profileUUID, as the expected
// value below is built.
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

// Besides its two entries, the list carries a member the profile list does not use; the last check
// shows it is still in the file after loading.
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

// The list file is cut off mid-array, so it cannot be parsed and the list is rebuilt from the
// .Json files in the folder. The expected order, Work before Game, follows the UUIDs and not the
// order the files were written in. The first entry ends up selected.
TEST_F(ProfileListTest, DamagedListIsRebuiltFromTheProfileFiles)
{
    WriteText(deviceFolder / "2024_03_05_14_07_09_042.Json",
              R"({ "profilename": "Game", "profileUUID": "2024_03_05_14_07_09_042", "Device": [ {} ] })");
    WriteText(deviceFolder / "2023_01_01_00_00_00_000.Json",
              R"({ "profilename": "Work", "profileUUID": "2023_01_01_00_00_00_000", "Device": [ {} ] })");
    // This file differs from the two profiles in two ways: its profileUUID is not its file stem,
    // and it has no Device member. Either one would keep it out of the rebuilt list.
    WriteText(deviceFolder / "stray.Json", R"({ "profilename": "x", "profileUUID": "other" })");
    WriteText(deviceFolder / "ProfileList.ini", "{ \"profilelist\": [ ");
    Load();
    EXPECT_EQ(Items(), Names({"Work", "Game"}));
    EXPECT_EQ(list.GetCurrentProfileUUID(), "2023_01_01_00_00_00_000");
    EXPECT_EQ(ListFile()["profilelist"][1]["profileUUID"].asString(), "2024_03_05_14_07_09_042");
}

// A stored selection of 9 on a one-entry list is brought back to 0, and the corrected value is
// written to the list file as well as shown.
TEST_F(ProfileListTest, StoredSelectionOutsideTheListSelectsTheFirst)
{
    WriteText(deviceFolder / "ProfileList.ini",
              R"({ "profilelist": [ { "profilename": "Work", "profileUUID": "a" } ], "profileselect": 9 })");
    Load();
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 0);
}

// A new profile takes the first name "profile<n>" that no entry holds, compared without regard to
// case, and is appended at the end. Trace: after the rename only "PROFILE2" exists, so the first
// add gets "profile1". The second add finds profile1 taken and profile2 taken (as "PROFILE2"), so
// it gets "profile3".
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

// The loop adds kMaxAddedProfiles minus one profiles on top of the first. The size check shows
// that this makes 50 entries, and the next Add is refused. Copy and Import ignore that cap and
// bring the count to 52, in both the bar and the list file.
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

// The selected file is edited on disk first, so the check on SelectItem shows that Copy reads the
// source document from its file. A copy is named after the selected profile plus " copy". Because
// the selection stays on profile1, the second copy finds "profile1 copy" already taken and appends
// " copy" once more. Each copy gets a new UUID, which is written both in its list entry and inside
// its file.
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

// An import is named after the imported file's stem. Trace over three imports of game.json: "game"
// is free; then "game" is taken, giving "game(1)"; then "game" and "game(1)" are both taken,
// giving "game(1)(2)". The imported content is kept, but its profilename and profileUUID are
// replaced.
TEST_F(ProfileListTest, ImportNamesAfterTheFileWithCountedSuffixes)
{
    Load();
    WriteText(root / "game.json",
              R"({ "profilename": "theirs", "profileUUID": "theirs", "Device": [ { "X": 1 } ] })");
    // A file with an empty stem, planted to show that importing removes it.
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

// a.json parses but has no profileUUID, b.json is not JSON, and missing.json does not exist. Each
// one is refused without adding an entry.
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

// Deleting the selected profile removes its file and moves the selection to the entry before it.
// When the first entry is deleted, the selection stays at 0. A delete that would empty the list is
// refused.
TEST_F(ProfileListTest, DeleteRefusesTheLastProfileAndSelectsThePreviousOne)
{
    Load();
    EXPECT_FALSE(list.DeleteProfile()) << "the only profile cannot go";
    ASSERT_TRUE(list.AddProfile());
    ASSERT_TRUE(list.AddProfile());
    // SelectProfile with true selects position 2; `notified` is cleared afterwards, so only the
    // notification sent by the delete is counted.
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

// Deleting an entry other than the selected one leaves the selected profile in place and sends no
// notification. A file is removed only when no remaining entry names it.
TEST_F(ProfileListTest, DeletingAnotherProfileKeepsTheSelectionAndAFileAnotherEntryNames)
{
    // A damaged list whose second and third entries name one file, the first selected.
    WriteText(deviceFolder / "a.Json", R"({"profilename": "a", "profileUUID": "a"})");
    WriteText(deviceFolder / "shared.Json", R"({"profilename": "b", "profileUUID": "shared"})");
    WriteText(deviceFolder / "ProfileList.ini", R"({ "profilelist": [
        { "profilename": "a", "profileUUID": "a" }, { "profilename": "b", "profileUUID": "shared" },
        { "profilename": "c", "profileUUID": "shared" } ], "profileselect": 0 })");
    Load();
    notified.clear();
    ASSERT_TRUE(list.DeleteProfileAt(2));
    EXPECT_EQ(Items(), Names({"a", "b"}));
    EXPECT_TRUE(std::filesystem::exists(deviceFolder / "shared.Json")) << "the file \"b\" still names stays";
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    EXPECT_EQ(list.GetCurrentProfileUUID(), "a");
    EXPECT_TRUE(notified.empty()) << "the device keeps its profile";

    // The selection after the deleted entry moves up with it, in the list file too.
    ASSERT_TRUE(list.SelectProfile(1, false));
    // The selected entry moves from position 1 to 0, and the list file's profileselect follows it.
    // a.Json has no other entry naming it, so it is removed.
    ASSERT_TRUE(list.DeleteProfileAt(0));
    EXPECT_EQ(Items(), Names({"b"}));
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 0);
    EXPECT_FALSE(std::filesystem::exists(deviceFolder / "a.Json"));
    EXPECT_FALSE(list.DeleteProfileAt(0)) << "never the last";
}

// Names are compared against the other entries without regard to case, so another profile's name
// in different capitals is taken, while the profile's own name in different capitals is accepted.
// A name made only of whitespace is Blank. The byte string used below must reach the bar items,
// the name edit, the list file and the profile file unchanged.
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

// Reset replaces the Device sections with the factory's, even an array the user has grown, but
// keeps the profile's name and UUID.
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

// For device kind 7, reset restores LightInfo from the factory but keeps the two custom equaliser
// sections as edited. Ten band values are written into the first equaliser so there is something
// to lose.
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

// Once the factory file is gone, ResetProfile fails and the profile file stays byte for byte the
// same.
TEST_F(ProfileListTest, ResetWithoutFactoryProfileChangesNothing)
{
    Load();
    const std::string before = ReadText(list.GetCurrentProfilePath());
    std::filesystem::remove(factoryPath);
    EXPECT_FALSE(list.ResetProfile());
    EXPECT_EQ(ReadText(list.GetCurrentProfilePath()), before);
}

// The exported document equals the selected profile file. If that file is missing, export fails
// and creates no output file.
TEST_F(ProfileListTest, ExportWritesTheSelectedDocumentUnchanged)
{
    Load();
    ASSERT_TRUE(list.ExportProfile(root / "out.json"));
    EXPECT_EQ(readjsonFile(root / "out.json"), ProfileFile(0));
    std::filesystem::remove(list.GetCurrentProfilePath());
    EXPECT_FALSE(list.ExportProfile(root / "out2.json")) << "nothing to export";
    EXPECT_FALSE(std::filesystem::exists(root / "out2.json"));
}

// The hook lets every write through except those whose target is the list file, which fail. Add,
// Copy and Rename must then report failure, leave the bar and the list file untouched, and leave
// the folder with the same number of entries. So any profile file written before the failing list
// write does not stay behind.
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

// After someone else overwrites the list file with garbage, the next Add writes out the list the
// object holds, and the file has all three entries again.
TEST_F(ProfileListTest, ListFileRewrittenBehindOurBackGivesWayToTheShownList)
{
    Load();
    ASSERT_TRUE(list.AddProfile());
    WriteText(deviceFolder / "ProfileList.ini", "garbage");
    ASSERT_TRUE(list.AddProfile());
    EXPECT_EQ(ListFile()["profilelist"].size(), 3u);
    EXPECT_EQ(ListFile()["profilelist"][0]["profilename"].asString(), "profile1");
}

// An entry whose UUID would name a file outside the device folder gets an empty current path.
// Deleting that entry succeeds and leaves the file above the folder as it was.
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

// IsSafeFileStem and FileInFolder must agree. A stem is accepted only when it is a plain name of
// at most kMaxFileStemBytes bytes. The empty stem, "." and "..", either slash, an embedded NUL and
// a line break are all refused. FileInFolder returns an empty path for a refused stem, and
// otherwise a path whose parent is the folder itself.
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
    // This folder is not created; only the paths built from it are checked.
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

// A kill between writing the list and writing the profile file leaves them with different names;
// the list is what the bar shows, so the file takes the list's name (and UUID) at the next start.
TEST_F(ProfileListTest, ProfileFileTakesTheNameItsListEntryShows)
{
    // Where a profile file and its list entry disagree, loading rewrites the file to match the
    // entry. a.Json gets the name "Game" and b.Json gets the UUID "b", and the Device content is
    // kept.
    WriteText(deviceFolder / "ProfileList.ini", R"({ "profilelist": [
        { "profilename": "Game", "profileUUID": "a" }, { "profilename": "Work", "profileUUID": "b" } ],
        "profileselect": 0 })");
    WriteText(deviceFolder / "a.Json", R"({ "profilename": "Old name", "profileUUID": "a", "Device": [ { "x": 1 } ] })");
    WriteText(deviceFolder / "b.Json", R"({ "profilename": "Work", "profileUUID": "z", "Device": [] })");
    Load();
    EXPECT_EQ(readjsonFile(deviceFolder / "a.Json")["profilename"].asString(), "Game");
    EXPECT_EQ(readjsonFile(deviceFolder / "a.Json")["Device"][0]["x"].asInt(), 1) << "the content stays";
    EXPECT_EQ(readjsonFile(deviceFolder / "b.Json")["profileUUID"].asString(), "b");
    EXPECT_EQ(Items(), Names({"Game", "Work"}));
}

// Profile files carry their own name only while the list names them: what a kill leaves half
// done is finished (listed) or undone (not listed) at the next start, and never returns when the
// list is lost and rebuilt from the files.
TEST_F(ProfileListTest, HalfDoneAddsAndDeletesAreSettledAtLoad)
{
    // Builds a list file that selects position 0 and has one entry per UUID, named "n" followed by
    // the UUID. The comma goes in only once something is already in `entries`.
    const auto listWith = [](std::initializer_list<const char*> uuids) {
        std::string entries;
        for (const char* uuid : uuids)
            entries += std::string(entries.empty() ? "" : ",") + R"({ "profilename": "n)" + uuid +
                       R"(", "profileUUID": ")" + uuid + "\" }";
        return R"({ "profileselect": 0, "profilelist": [ )" + entries + " ] }";
    };
    // Builds a minimal profile document whose name and UUID follow the same pattern as listWith.
    const auto profile = [](const char* uuid) {
        return R"({ "profilename": "n)" + std::string(uuid) + R"(", "profileUUID": ")" + uuid + "\" }";
    };
    // The list names a, added and deleting. Each leftover file below stands for a kill at a
    // different point. At load, a listed ".pending" or ".deleted" file becomes its plain ".Json"
    // file again, an unlisted one is removed, and so is the leftover temporary list file. The
    // folder must end up holding exactly four files.
    WriteText(deviceFolder / "ProfileList.ini", listWith({"a", "added", "deleting"}));
    WriteText(deviceFolder / "a.Json", profile("a"));
    WriteText(deviceFolder / "added.Json.pending", profile("added"));       // killed before the rename
    WriteText(deviceFolder / "deleting.Json.deleted", profile("deleting")); // killed before the list write
    WriteText(deviceFolder / "unlisted.Json.pending", profile("unlisted")); // killed before the list write
    WriteText(deviceFolder / "gone.Json.deleted", profile("gone"));         // killed before the removal
    WriteText(deviceFolder / ".ProfileList.ini.tmp-q1W2e3", "{ \"profilel");
    Load();
    EXPECT_EQ(Items(), Names({"na", "nadded", "ndeleting"}));
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(deviceFolder))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"ProfileList.ini", "a.Json", "added.Json", "deleting.Json"}));
}

// The kill comes in the middle of an operation, just as the named file is about to be written.
// The next start shows a consistent state, and a list lost and rebuilt from the files then holds
// only profiles the list had.
TEST_F(ProfileListTest, KillsInsideOperationsLeaveNothingARebuiltListWouldBringBack)
{
    // Each case runs one operation on profile2 in a forked child that kills itself just as it is
    // about to write the named file. The expected bar afterwards shows the order of writes: Add,
    // Copy and Delete stop before the list changes, so the old two names remain. Rename has
    // already written the list when the profile file write is cut off, so "renamed" shows.
    enum class Op { Add, Copy, Delete, Rename };
    const struct
    {
        Op op;
        const char* killedWriting; ///< file name, or "" for a profile file
        std::vector<std::string> shownAfter;
    } cases[] = {
        {Op::Add, "ProfileList.ini", {"profile1", "profile2"}},
        {Op::Copy, "ProfileList.ini", {"profile1", "profile2"}},
        {Op::Delete, "ProfileList.ini", {"profile1", "profile2"}},
        {Op::Rename, "", {"profile1", "renamed"}},
    };
    for (const auto& c : cases) {
        // Every case starts from an empty device folder. The setup object creates profile1, adds
        // profile2 and selects it, so each operation acts on profile2.
        std::filesystem::remove_all(deviceFolder);
        std::filesystem::create_directories(deviceFolder);
        ProfileList setup;
        setup.SetFolders(deviceFolder, factoryPath);
        setup.LoadProfileList();
        ASSERT_TRUE(setup.AddProfile());
        ASSERT_TRUE(setup.SelectProfile(1, false));

        // The child loads its own ProfileList from the files the setup wrote. It ends through
        // SIGKILL raised in the hook. It reaches _exit(0) only if the hook never fired, which the
        // WIFSIGNALED check then reports as a failure.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ProfileList working;
            working.SetFolders(deviceFolder, factoryPath);
            working.LoadProfileList();
            const std::string target = c.killedWriting;
            // An empty target matches any write whose extension is ".Json", that is, a profile
            // file. Otherwise only the file with exactly that name matches. Every other write is
            // let through.
            SetAtomicWriteHookForTesting([target](const std::filesystem::path& path, std::size_t) {
                if (target.empty() ? path.extension() == ".Json" : path.filename() == target)
                    ::raise(SIGKILL);
                return true;
            });
            switch (c.op) {
            case Op::Add: working.AddProfile(); break;
            case Op::Copy: working.CopyProfile(); break;
            case Op::Delete: working.DeleteProfile(); break;
            case Op::Rename: working.RenameProfile("renamed"); break;
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "case " << static_cast<int>(c.op) << ": the child was not killed";

        // A copy of the killed folder without its list file is loaded, forcing a rebuild from the
        // files. Whatever a kill left must not bring back a profile under any name other than the
        // two the list had.
        const auto rebuild = root / "rebuild";
        std::filesystem::remove_all(rebuild);
        std::filesystem::copy(deviceFolder, rebuild);
        std::filesystem::remove(rebuild / "ProfileList.ini");
        ProfileList rebuilt;
        rebuilt.SetFolders(rebuild, factoryPath);
        rebuilt.LoadProfileList();
        for (const std::string& name : rebuilt.State().items)
            EXPECT_TRUE(name == "profile1" || name == "profile2") << "case " << static_cast<int>(c.op) << ": " << name;

        // Loading the real folder again settles what the kill left. Afterwards each of the two
        // entries' files must carry its entry's name, and the folder must hold just three entries:
        // the list and two profile files.
        ProfileList next;
        next.SetFolders(deviceFolder, factoryPath);
        next.LoadProfileList();
        EXPECT_EQ(next.State().items, c.shownAfter) << "case " << static_cast<int>(c.op);
        for (int i = 0; i < 2; ++i) {
            const Json::Value entry = ListFile()["profilelist"][i];
            const Json::Value file = readjsonFile(deviceFolder / (entry["profileUUID"].asString() + ".Json"));
            EXPECT_EQ(file["profilename"], entry["profilename"]) << "case " << static_cast<int>(c.op);
        }
        EXPECT_EQ(test::CountEntries(deviceFolder), 3) << "case " << static_cast<int>(c.op);
    }
}

// ShowRunningProfile points the bar and the current profile at another position. It leaves
// StoredSelection, the list file and the listener alone, and it fails for a position past the end.
// PositionOf returns -1 for a UUID the list does not hold.
TEST_F(ProfileListTest, ARunningProfileIsShownWithoutTouchingTheUsersStoredChoice)
{
    Load();
    ASSERT_TRUE(list.AddProfile());
    ASSERT_TRUE(list.SelectProfile(0, false));
    const std::string before = ReadText(deviceFolder / "ProfileList.ini");
    const std::string second = list.ProfileUUIDAt(1);

    ASSERT_TRUE(list.ShowRunningProfile(1));
    EXPECT_EQ(list.GetCurrentProfileUUID(), second);
    EXPECT_EQ(list.State().selected, 1);
    EXPECT_EQ(list.State().nameEdit, "profile2");
    EXPECT_EQ(list.StoredSelection(), 0);
    EXPECT_EQ(ReadText(deviceFolder / "ProfileList.ini"), before) << "nothing written";
    EXPECT_TRUE(notified.empty());
    EXPECT_FALSE(list.ShowRunningProfile(2));
    EXPECT_EQ(list.PositionOf(second), 1);
    EXPECT_EQ(list.PositionOf("none"), -1);
    EXPECT_EQ(list.ProfileUUIDs(), (std::vector<std::string>{list.ProfileUUIDAt(0), second}));

    // The user's own choice is stored again as always.
    ASSERT_TRUE(list.SelectProfile(1, false));
    EXPECT_EQ(list.StoredSelection(), 1);
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 1);
}

// Each row gives the visibility of the eight profile-bar tabs for one device kind. Kinds 1 and 9
// hide the fifth tab. Kind 2 lays out all eight. Kinds 3 and 7 hide the second to fifth. Kind 7
// alone marks the last three Shown rather than Layout. Each iteration loads a fresh ProfileList
// from the same folder.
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

// SelectTab counts from 1, so SelectTab(3) marks tabs[2]. The second half selects tab 8 (tabs[7])
// and then passes 0, which matches no tab. tabs[7] keeps its mark and tabs[0] gets none.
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
