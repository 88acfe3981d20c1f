// The X11 focus watcher on a real X server: an Xvfb of the test's own, two applications in
// processes of their own (each its own class and program file), and the test naming the active
// window on the root as a window manager does. Every change must arrive through the watcher's
// descriptor: the test waits on it, never on a clock.

#include "XFocusClients.h"
#include "XvfbServer.h"

#include "focus/FocusSession.h"
#include "focus/X11FocusWatcher.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <filesystem>
#include <memory>

namespace t47::focus {
namespace {

using test::HaveProgram;
using test::StandInWindowManager;
using test::TestApplication;
using test::XvfbServer;

/// A watcher on the test's display, once the server takes clients (a loaded machine may need a
/// moment between the display's number and its first client).
std::unique_ptr<X11FocusWatcher> ConnectWatcher(const std::string& display, bool wayland)
{
    auto watcher = std::make_unique<X11FocusWatcher>(display.c_str(), wayland);
    for (int attempt = 0; attempt < 100 && !watcher->Connected(); ++attempt) {
        usleep(50000);
        watcher = std::make_unique<X11FocusWatcher>(display.c_str(), wayland);
    }
    return watcher;
}

/// Waits on the descriptor as the program's event loop does, then pumps: true when the watcher
/// reported a change within a generous bound.
bool ChangeArrives(FocusWatcher& watcher)
{
    for (int round = 0; round < 50; ++round) {
        pollfd p{watcher.Descriptor(), POLLIN, 0};
        if (poll(&p, 1, 200) > 0 && watcher.Pump())
            return true;
    }
    return false;
}

class X11FocusWatcherTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!HaveProgram("Xvfb"))
            GTEST_SKIP() << "Xvfb missing";
        server = std::make_unique<XvfbServer>();
        if (server->Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
        watcher = ConnectWatcher(server->Display(), false);
        if (!watcher->Connected())
            GTEST_SKIP() << "the test's X server did not accept a connection";
        manager = std::make_unique<StandInWindowManager>(server->Display());
        ASSERT_TRUE(manager->Connected());
        // Two program files: copies of the test application under the names of two programs.
        programs = std::filesystem::temp_directory_path() / ("t47-focus-" + std::to_string(getpid()));
        std::filesystem::create_directories(programs);
        for (const char* name : {"editor", "game"})
            std::filesystem::copy_file(test::FocusClientProgram(), programs / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(programs, error);
    }

    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<X11FocusWatcher> watcher;
    std::unique_ptr<StandInWindowManager> manager;
    std::filesystem::path programs;
};

TEST_F(X11FocusWatcherTest, FollowsTheActiveWindowWithItsClassAndProgramFile)
{
    EXPECT_EQ(watcher->Support(), FocusSupport::NoWindowManager);
    EXPECT_TRUE(watcher->Front().Empty());

    TestApplication editor(server->Display(), programs / "editor", "editor", "Editor", "Notes - Editor");
    TestApplication game(server->Display(), programs / "game", "game.exe", "Game.exe", "The Game");
    ASSERT_NE(editor.Window(), 0u);
    ASSERT_NE(game.Window(), 0u);

    // A window manager that starts after us announces what it names.
    manager->Announce();
    ASSERT_TRUE(ChangeArrives(*watcher));
    EXPECT_EQ(watcher->Support(), FocusSupport::Full);

    manager->Activate(editor.Window());
    ASSERT_TRUE(ChangeArrives(*watcher));
    const FrontApplication& front = watcher->Front();
    EXPECT_EQ(front.window, editor.Window());
    EXPECT_EQ(front.instance, "editor");
    EXPECT_EQ(front.windowClass, "Editor");
    EXPECT_EQ(front.title, "Notes - Editor");
    EXPECT_EQ(front.pid, editor.Pid());
    EXPECT_EQ(front.executable, std::filesystem::canonical(programs / "editor").string());

    manager->Activate(game.Window());
    ASSERT_TRUE(ChangeArrives(*watcher));
    EXPECT_EQ(watcher->Front().windowClass, "Game.exe");
    EXPECT_EQ(watcher->Front().executable, std::filesystem::canonical(programs / "game").string());

    // The same window named again is no change.
    manager->Activate(game.Window());
    pollfd p{watcher->Descriptor(), POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 5000), 0);
    EXPECT_FALSE(watcher->Pump());

    // The desktop itself in front: no application.
    manager->Activate(0);
    ASSERT_TRUE(ChangeArrives(*watcher));
    EXPECT_TRUE(watcher->Front().Empty());

    manager->SetClients({editor.Window(), game.Window()});
    const std::vector<FrontApplication> open = watcher->OpenApplications();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].windowClass, "Editor");
    EXPECT_EQ(open[1].windowClass, "Game.exe");
}

TEST_F(X11FocusWatcherTest, UnderWaylandOnlyXWaylandsNamingCountsAndALostServerIsReported)
{
    auto wayland = ConnectWatcher(server->Display(), true);
    ASSERT_TRUE(wayland->Connected());
    // A compositor whose X server names no active window tells nothing.
    EXPECT_EQ(wayland->Support(), FocusSupport::Wayland);
    manager->Announce();
    ASSERT_TRUE(ChangeArrives(*wayland));
    EXPECT_EQ(wayland->Support(), FocusSupport::X11ApplicationsOnly);
    EXPECT_TRUE(Follows(wayland->Support()));

    TestApplication game(server->Display(), programs / "game", "game.exe", "Game.exe", "The Game");
    manager->Activate(game.Window());
    ASSERT_TRUE(ChangeArrives(*wayland));
    EXPECT_EQ(wayland->Front().windowClass, "Game.exe");

    manager.reset();
    server.reset(); // the display goes away
    ASSERT_TRUE(ChangeArrives(*wayland));
    EXPECT_EQ(wayland->Support(), FocusSupport::Wayland);
    EXPECT_EQ(wayland->Descriptor(), -1);
    EXPECT_TRUE(wayland->Front().Empty());
    EXPECT_FALSE(Follows(wayland->Support()));
}

TEST(FocusSessionTest, TheEnvironmentDecidesWhatIsAskedAndWhy)
{
    struct Case
    {
        SessionEnvironment environment;
        FocusSupport support;
    };
    const Case cases[] = {
        {{"wayland", "wayland-0", ""}, FocusSupport::Wayland},
        {{"", "wayland-0", ""}, FocusSupport::Wayland},
        {{"x11", "", ""}, FocusSupport::NoDisplay},
        {{"tty", "", ""}, FocusSupport::NoDisplay},
        {{"wayland", "wayland-0", ":9999"}, FocusSupport::Wayland}, // XWayland not reachable
        {{"x11", "", ":9999"}, FocusSupport::NoDisplay},
    };
    for (const Case& c : cases) {
        const auto watcher = OpenFocusWatcher(c.environment);
        EXPECT_EQ(watcher->Support(), c.support) << c.environment.sessionType << " " << c.environment.display;
        EXPECT_EQ(watcher->Descriptor(), -1);
        EXPECT_FALSE(watcher->Pump());
    }
}

} // namespace
} // namespace t47::focus
