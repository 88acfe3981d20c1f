// The side file that links profiles to applications: what matches, where an application belongs,
// and that a damaged or unwritable file loses nothing.
#include "TestFolder.h"

#include "profiles/JsonFileIO.h"
#include "profiles/ProfileLinks.h"

#include <gtest/gtest.h>

namespace t47 {
namespace {

using test::ReadText;
using test::TestFolder;
using test::WriteText;
using By = LinkedApplication::By;

const std::vector<std::string> kProfiles = {"p1", "p2", "p3"};

TEST(ProfileLinksTest, ApplicationsMatchByEitherClassPartInAnyCaseOrByTheExactProgramFile)
{
    const ApplicationIdentity game{"game.exe", "Game.exe", "/usr/bin/wine64-preloader"};
    const ApplicationIdentity browser{"navigator", "firefox", "/usr/lib/firefox/firefox"};
    struct Case
    {
        LinkedApplication link;
        ApplicationIdentity application;
        bool matches;
    };
    const Case cases[] = {
        {{By::WindowClass, "GAME.EXE"}, game, true},
        {{By::WindowClass, "Navigator"}, browser, true}, // the instance part
        {{By::WindowClass, "firefox"}, game, false},
        {{By::WindowClass, "fire"}, browser, false}, // whole names only
        {{By::Executable, "/usr/lib/firefox/firefox"}, browser, true},
        {{By::Executable, "/usr/lib/firefox/FIREFOX"}, browser, false}, // paths keep their case
        {{By::Executable, "/usr/lib/firefox/firefox"}, {"x", "y", ""}, false},
        {{By::WindowClass, ""}, {"", "", ""}, false}, // an empty link names nothing
        {{By::Executable, ""}, {"", "", ""}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Matches(c.link, c.application), c.matches) << c.link.value;
}

TEST(ProfileLinksTest, AnApplicationBelongsToOneProfileAndTheFileKeepsTheLinks)
{
    TestFolder folder;
    ProfileLinks links(folder.Path());
    links.Load();
    const LinkedApplication game{By::WindowClass, "steam_app_42"};
    const LinkedApplication editor{By::Executable, "/opt/editor/bin/editor"};
    ASSERT_TRUE(links.Link("p2", game, kProfiles));
    ASSERT_TRUE(links.Link("p2", editor, kProfiles));
    EXPECT_EQ(links.LabelOf("p2"), "steam_app_42, editor");
    EXPECT_EQ(links.ProfileFor({"steam_app_42", "steam_app_42", ""}, kProfiles), "p2");

    // Linking it to another profile takes it from the first.
    ASSERT_TRUE(links.Link("p3", game, kProfiles));
    EXPECT_EQ(links.LinksOf("p2"), (std::vector<LinkedApplication>{editor}));
    EXPECT_EQ(links.ProfileFor({"", "steam_app_42", ""}, kProfiles), "p3");
    // Only the profiles the list has count, in its order.
    EXPECT_EQ(links.ProfileFor({"", "steam_app_42", ""}, {"p1", "p2"}), "");

    ProfileLinks reread(folder.Path());
    reread.Load();
    EXPECT_EQ(reread.LinksOf("p3"), (std::vector<LinkedApplication>{game}));
    EXPECT_EQ(reread.LinksOf("p2"), (std::vector<LinkedApplication>{editor}));

    ASSERT_TRUE(reread.Unlink("p2", kProfiles));
    EXPECT_TRUE(reread.LinksOf("p2").empty());
    EXPECT_EQ(reread.ProfileFor({"", "", "/opt/editor/bin/editor"}, kProfiles), "");
    // A profile deleted since loses its links at the next write.
    ASSERT_TRUE(reread.Link("p1", editor, {"p1", "p2"}));
    ProfileLinks last(folder.Path());
    last.Load();
    EXPECT_TRUE(last.LinksOf("p3").empty());
    EXPECT_EQ(last.LinksOf("p1"), (std::vector<LinkedApplication>{editor}));
    // The profile list itself is not ours to touch.
    EXPECT_FALSE(std::filesystem::exists(folder / "ProfileList.ini"));
}

TEST(ProfileLinksTest, DamagedFilesReadAsNoLinksAndFailedWritesChangeNothing)
{
    TestFolder folder;
    const std::filesystem::path file = folder / "ProfileLinks.config";
    for (const char* text : {"", "{", "[]", R"({"ProfileLinks": 3})",
                             R"({"ProfileLinks": [{"profileUUID": 7, "Applications": [{"WindowClass": "a"}]},
                                                  {"profileUUID": "p1", "Applications": [{"WindowClass": 5}, {}]}]})"}) {
        WriteText(file, text);
        ProfileLinks links(folder.Path());
        links.Load();
        EXPECT_TRUE(links.LinksOf("p1").empty()) << text;
        EXPECT_EQ(links.ProfileFor({"a", "a", ""}, kProfiles), "") << text;
    }

    // A folder that cannot take the file: the refusal is reported and the links stay.
    WriteText(folder / "blocked", "a file where the device folder should be");
    ProfileLinks blocked(folder / "blocked");
    blocked.Load();
    EXPECT_FALSE(blocked.Link("p1", {By::WindowClass, "a"}, kProfiles));
    EXPECT_TRUE(blocked.LinksOf("p1").empty());
    EXPECT_FALSE(blocked.Link("unknown", {By::WindowClass, "a"}, kProfiles));
    EXPECT_FALSE(blocked.Link("p1", {By::WindowClass, ""}, kProfiles));
}

} // namespace
} // namespace t47
