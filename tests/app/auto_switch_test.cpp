// Profiles that follow the application in front, on a running window with a simulated keyboard.
// Under an Xvfb of the test's own: two applications in processes of their own, the test naming
// the active window on the root as a window manager does, the window's focus watcher reading it
// through its descriptor in the window's event loop. Without a display: a watcher the test feeds,
// for what the profile bar shows where the desktop does not tell.

#include "MainWindowFixture.h"
#include "XFocusClients.h"
#include "XvfbServer.h"

#include "app/CLinkAppWnd.h"
#include "app/MainWndMessages.h"
#include "devices/CBrevantoKeyboardDevice.h"
#include "editors/CDeviceProfileUI.h"
#include "focus/X11FocusWatcher.h"
#include "profiles/AppFolders.h"
#include "profiles/JsonFileIO.h"
#include "profiles/ProfileLinks.h"
#include "sim/SimKeyboard.h"
#include "ui/LanguageText.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <sys/eventfd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace t47::test {
namespace {

constexpr int kKeyboardRow = 1;

/// A profile write: what switching a profile sends (settings, key table and its lights, macros).
bool IsProfileWrite(const CommandPacket& request)
{
    switch (static_cast<Command>(request.CommandCode())) {
    case Command::WriteSettings:
    case Command::WriteKeyTable:
    case Command::WriteKeyLightMask:
    case Command::WriteMacroImage:
    case Command::WriteShootImage:
        return true;
    default:
        return false;
    }
}

int ProfileWrites(const sim::SimKeyboard& keyboard)
{
    int writes = 0;
    for (const CommandPacket& request : keyboard.Firmware()->Requests())
        writes += IsProfileWrite(request);
    return writes;
}

/// The brightness the keyboard's active on-board profile holds.
int Brightness(const sim::SimKeyboard& keyboard)
{
    return keyboard.Firmware()->Memory().settings[static_cast<size_t>(keyboard.ActiveSlot()) *
                                                      sim::keyboard::kSlotStride +
                                                  sim::keyboard::kBrightnessByte];
}

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// What the bar's controls show of the links.
struct LinkControls
{
    bool linkShown = false;
    bool unlinkShown = false;
    bool noteShown = false;
    QString noteKey;
};

LinkControls ShownLinkControls(CDeviceProfileUI& bar)
{
    const auto find = [&bar](const char* name) {
        return ui::CPaintManagerUI::FindSubControlByName(&bar, QLatin1String(name));
    };
    LinkControls shown;
    // The controls live in the folding menu: what counts is whether the bar hides them.
    shown.linkShown = !find(CDeviceProfileUI::kLinkButtonName)->isHidden();
    shown.unlinkShown = !find(CDeviceProfileUI::kUnlinkButtonName)->isHidden();
    QWidget* note = find(CDeviceProfileUI::kLinkNoteName);
    shown.noteShown = !note->isHidden();
    shown.noteKey = ui::GetControlTextKey(note);
    return shown;
}

std::filesystem::path ProfileFile(const CDeviceProfileUI& bar, int position)
{
    return DeviceFolder("keyboard") / (bar.List().ProfileUUIDAt(position) + ".Json");
}

/// A brightness the keyboard does not show now, so that a switch can be seen on it.
int OtherBrightness(int brightness)
{
    return brightness == 1 ? 2 : 1;
}

/// A second profile of the keyboard whose brightness is `brightness`.
void MakeGameProfile(CDeviceProfileUI& bar, int brightness)
{
    ASSERT_TRUE(bar.AddProfile());
    const std::filesystem::path path = ProfileFile(bar, bar.ProfileCount() - 1);
    Json::Value document = readjsonFile(path);
    document["Device"][0]["LightInfo"]["Light"] = brightness;
    ASSERT_TRUE(writejsonFile(path, document));
}

/// Saves what a window shows beside the test programs, to be looked at.
void SaveGrab(QWidget& widget, const char* name)
{
    const QDir out(QStringLiteral(T47_BIN_DIR "/page-grabs"));
    QDir().mkpath(out.path());
    EXPECT_TRUE(widget.grab().save(out.filePath(QLatin1String(name))));
}

/// A window of this very process (the program's own window, as far as the watcher can tell).
class OwnWindow
{
  public:
    explicit OwnWindow(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const char wmClass[] = "t47\0T47";
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wmClass, wmClass);
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 11, "_NET_WM_PID"), nullptr);
        const uint32_t pid = static_cast<uint32_t>(getpid());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        std::free(atom);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    ~OwnWindow() { xcb_disconnect(c_); }
    uint32_t Window() const { return window_; }

  private:
    xcb_connection_t* c_;
    uint32_t window_ = 0;
};

// --- under an X server ---------------------------------------------------------------------------

class AutoSwitchTest : public MainWindowTest
{
  protected:
    void BeforeWindow() override
    {
        std::filesystem::remove_all(DeviceFolder("keyboard"));
        if (!HaveProgram("Xvfb"))
            return;
        server = std::make_unique<XvfbServer>();
        if (server->Display().empty())
            return;
        // A loaded machine may need a moment between the display's number and its first client.
        for (int attempt = 0; attempt < 100; ++attempt) {
            watcher = std::make_unique<focus::X11FocusWatcher>(server->Display().c_str());
            if (watcher->Connected())
                break;
            usleep(50000);
        }
        if (!watcher->Connected())
            return;
        manager = std::make_unique<StandInWindowManager>(server->Display());
        manager->Announce();
        focusWatcher = watcher.get();
    }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (focusWatcher == nullptr)
            GTEST_SKIP() << "no Xvfb that takes clients";
        keyboard = sim::PlugKeyboard(backend);
        ASSERT_TRUE(Pump([this] { return window->GetCurrentDevice() != nullptr; }));
        dispatcher.Advance(600); // first contact reads the keyboard's tables and loads the profile
        auto* device = dynamic_cast<CBrevantoKeyboardDevice*>(window->GetCurrentDevice());
        ASSERT_TRUE(device != nullptr && device->DeviceTablesRead());
        bar = Record(kKeyboardRow)->profileBar;
        ASSERT_NE(bar, nullptr);
        // The first profile took the keyboard's own state at first contact.
        desktopBrightness = Brightness(*keyboard);
        gameBrightness = OtherBrightness(desktopBrightness);
        MakeGameProfile(*bar, gameBrightness);

        programs = std::filesystem::temp_directory_path() / ("t47-switch-" + std::to_string(getpid()));
        std::filesystem::create_directories(programs);
        for (const char* name : {"editor", "game"})
            std::filesystem::copy_file(FocusClientProgram(), programs / name,
                                       std::filesystem::copy_options::overwrite_existing);
        editor = std::make_unique<TestApplication>(server->Display(), programs / "editor", "editor", "Editor",
                                                   "Notes");
        game = std::make_unique<TestApplication>(server->Display(), programs / "game", "game.exe", "Game.exe",
                                                 "The Game");
        ASSERT_NE(editor->Window(), 0u);
        ASSERT_NE(game->Window(), 0u);
        manager->SetClients({editor->Window(), game->Window()});
    }

    void TearDown() override
    {
        CLinkAppWnd::SetChooser({});
        MainWindowTest::TearDown();
        std::error_code error;
        std::filesystem::remove_all(programs, error);
    }

    /// The user picks a profile in the combo; the profile switch follows 400 ms later.
    void ChooseProfile(int position)
    {
        ASSERT_TRUE(bar->SelectProfile(position, true));
        ASSERT_TRUE(Pump([this] { return dispatcher.TimerRunning(window.get(), kTimerProfileSwitch); }));
        dispatcher.Advance(kTimerProfileSwitchMs);
        ASSERT_TRUE(Pump([this] { return DeviceWritesDone(); })); // the keyboard's strand writes it
    }

    void Press(const char* name)
    {
        QWidget* control = ui::CPaintManagerUI::FindSubControlByName(bar, QLatin1String(name));
        ASSERT_NE(control, nullptr) << name;
        Click(control);
    }

    /// Names `window` active and waits until the window's watcher has read it.
    void Activate(uint32_t window)
    {
        manager->Activate(window);
        ASSERT_TRUE(Pump([this, window] { return watcher->Front().window == window; }, 10000));
        // Whatever a switch sends is sent on the UI thread right after the read.
        Pump([] { return false; }, 50);
    }

    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<focus::X11FocusWatcher> watcher;
    std::unique_ptr<StandInWindowManager> manager;
    std::shared_ptr<sim::SimKeyboard> keyboard;
    CDeviceProfileUI* bar = nullptr;
    std::filesystem::path programs;
    std::unique_ptr<TestApplication> editor;
    std::unique_ptr<TestApplication> game;
    int desktopBrightness = 0;
    int gameBrightness = 0;
};

TEST_F(AutoSwitchTest, TheLinkedApplicationInFrontSwitchesTheKeyboardAndLeavingSwitchesBack)
{
    // The user links the game to the second profile, picked from the open applications.
    ChooseProfile(1);
    ASSERT_EQ(Brightness(*keyboard), gameBrightness);
    std::vector<std::string> offered;
    CLinkAppWnd::SetChooser([&](const std::vector<focus::FrontApplication>& open) {
        for (const focus::FrontApplication& application : open)
            offered.push_back(application.windowClass);
        return LinkFor(open.at(1));
    });
    Press("device_link_btn");
    EXPECT_EQ(offered, (std::vector<std::string>{"Editor", "Game.exe"}));
    EXPECT_EQ(bar->LinkLabel(1), QStringLiteral("Game.exe"));
    EXPECT_TRUE(ShownLinkControls(*bar).unlinkShown);
    // The combo shows the link beside the name.
    auto* combo = ui::CPaintManagerUI::FindSubControlByName(bar, QLatin1String(CDeviceProfileUI::kComboName));
    EXPECT_TRUE(qobject_cast<QComboBox*>(combo)->itemText(1).contains(QStringLiteral("Game.exe")));
    if (!bar->IsProfileMenuShown())
        bar->ToggleProfileMenu();
    window->resize(kMainWidth, kMainHeight);
    QApplication::processEvents();
    SaveGrab(*window, "profile-bar-linked.png");

    // ... and goes back to the first profile for everything else.
    ChooseProfile(0);
    ASSERT_EQ(Brightness(*keyboard), desktopBrightness);
    const std::filesystem::path listFile = DeviceFolder("keyboard") / "ProfileList.ini";
    const std::string storedList = FileText(listFile);

    // An application without a link in front: the keyboard keeps its profile, nothing is written.
    keyboard->Firmware()->ClearRequests();
    Activate(editor->Window());
    EXPECT_EQ(ProfileWrites(*keyboard), 0);

    // The game in front: its profile reaches the keyboard.
    const auto focusChanged = std::chrono::steady_clock::now();
    manager->Activate(game->Window());
    ASSERT_TRUE(Pump([this] { return Brightness(*keyboard) == gameBrightness; }, 10000));
    const auto reached = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                               focusChanged);
    std::printf("focus change to the keyboard's new profile: %lld ms\n", static_cast<long long>(reached.count()));
    EXPECT_LT(reached.count(), 500) << "a generous bound: the switch is one property read and one profile write";
    EXPECT_EQ(bar->GetSelectedIndex(), 1);
    EXPECT_EQ(bar->List().StoredSelection(), 0) << "the user's choice stays";
    EXPECT_EQ(FileText(listFile), storedList) << "an automatic switch writes no list";

    // The game named again, or our own window in front: no change, nothing written.
    Pump([] { return false; }, 100);
    keyboard->Firmware()->ClearRequests();
    Activate(game->Window());
    EXPECT_EQ(ProfileWrites(*keyboard), 0);
    OwnWindow own(server->Display());
    ASSERT_NE(own.Window(), 0u);
    Activate(own.Window());
    EXPECT_EQ(ProfileWrites(*keyboard), 0);
    EXPECT_EQ(bar->GetSelectedIndex(), 1) << "the user sees the profile the keyboard runs";
    EXPECT_EQ(Brightness(*keyboard), gameBrightness);

    // The game leaves the front: the user's profile comes back.
    Activate(editor->Window());
    ASSERT_TRUE(Pump([this] { return Brightness(*keyboard) == desktopBrightness; }, 10000));
    EXPECT_EQ(bar->GetSelectedIndex(), 0);
    Pump([] { return false; }, 100);
    keyboard->Firmware()->ClearRequests();
    Activate(0); // the desktop itself
    EXPECT_EQ(ProfileWrites(*keyboard), 0);
}

TEST_F(AutoSwitchTest, AProgramFileLinkFollowsTheProcessAndUnlinkingEndsIt)
{
    // Linked by its program file (the window of the link offers the file dialog for it).
    ASSERT_TRUE(bar->ShowRunningProfile(1)); // the bar's current profile is the one linked
    CLinkAppWnd::SetChooser([&](const std::vector<focus::FrontApplication>&) {
        return LinkedApplication{LinkedApplication::By::Executable,
                                 std::filesystem::canonical(programs / "editor").string()};
    });
    Press("device_link_btn");
    EXPECT_EQ(bar->LinkLabel(1), QStringLiteral("editor"));

    Activate(editor->Window());
    ASSERT_TRUE(Pump([this] { return Brightness(*keyboard) == gameBrightness; }, 10000));

    // Unlinked while it is in front: the device goes back to the user's profile at once.
    Press("device_unlink_btn");
    ASSERT_TRUE(Pump([this] { return Brightness(*keyboard) == desktopBrightness; }, 10000));
    EXPECT_TRUE(bar->LinkLabel(1).isEmpty());
    ProfileLinks links(DeviceFolder("keyboard"));
    links.Load();
    EXPECT_TRUE(links.LinksOf(bar->List().ProfileUUIDAt(1)).empty());
}

// --- without a display ----------------------------------------------------------------------------

/// A focus watcher the test feeds; its descriptor turns readable on every change, as a real one's.
class FedFocusWatcher final : public focus::FocusWatcher
{
  public:
    explicit FedFocusWatcher(focus::FocusSupport support) : support_(support) {}
    ~FedFocusWatcher() override { close(event_); }

    void Set(focus::FocusSupport support, focus::FrontApplication front)
    {
        support_ = support;
        front_ = std::move(front);
        changed_ = true;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(event_, &one, sizeof one);
    }

    focus::FocusSupport Support() const override { return support_; }
    int Descriptor() const override { return event_; }
    bool Pump() override
    {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(event_, &count, sizeof count);
        return std::exchange(changed_, false);
    }
    const focus::FrontApplication& Front() const override { return front_; }
    std::vector<focus::FrontApplication> OpenApplications() override { return {}; }

  private:
    int event_ = eventfd(0, EFD_NONBLOCK);
    focus::FocusSupport support_;
    focus::FrontApplication front_;
    bool changed_ = false;
};

focus::FrontApplication GameInFront()
{
    focus::FrontApplication game;
    game.window = 0x400001;
    game.instance = "game.exe";
    game.windowClass = "Game.exe";
    return game;
}

class AutoSwitchWithoutDisplayTest : public MainWindowTest
{
  protected:
    void BeforeWindow() override
    {
        std::filesystem::remove_all(DeviceFolder("keyboard"));
        focusWatcher = &fed;
    }
    FedFocusWatcher fed{focus::FocusSupport::Wayland};
};

TEST_F(AutoSwitchWithoutDisplayTest, WhereTheDesktopDoesNotTellTheBarSaysSoAndOffersOnlyUnlinking)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return window->GetCurrentDevice() != nullptr; }));
    CDeviceProfileUI* bar = Record(kKeyboardRow)->profileBar;
    ASSERT_NE(bar, nullptr);
    LinkControls shown = ShownLinkControls(*bar);
    EXPECT_FALSE(shown.linkShown);
    EXPECT_FALSE(shown.unlinkShown);
    EXPECT_TRUE(shown.noteShown);
    EXPECT_EQ(shown.noteKey, QStringLiteral("profile_link_note_wayland"));
    if (!bar->IsProfileMenuShown())
        bar->ToggleProfileMenu();
    window->resize(kMainWidth, kMainHeight);
    QApplication::processEvents();
    SaveGrab(*window, "profile-bar-wayland.png");

    // A link made on an X11 desktop before: shown, and it can be removed.
    ProfileLinks links(DeviceFolder("keyboard"));
    links.Load();
    ASSERT_TRUE(links.Link(bar->GetCurrentProfileUUID(), {LinkedApplication::By::WindowClass, "Game.exe"},
                           bar->List().ProfileUUIDs()));
    fed.Set(focus::FocusSupport::X11ApplicationsOnly, {});
    ASSERT_TRUE(Pump([bar] { return ShownLinkControls(*bar).linkShown; }));
    shown = ShownLinkControls(*bar);
    EXPECT_TRUE(shown.unlinkShown);
    EXPECT_EQ(shown.noteKey, QStringLiteral("profile_link_note_xwayland"));
    EXPECT_EQ(bar->LinkLabel(0), QStringLiteral("Game.exe"));

    fed.Set(focus::FocusSupport::Full, {});
    ASSERT_TRUE(Pump([bar] { return !ShownLinkControls(*bar).noteShown; }));
    EXPECT_TRUE(ShownLinkControls(*bar).linkShown);
}

TEST_F(AutoSwitchWithoutDisplayTest, AKeyboardPluggedInWhileItsGameIsInFrontTakesTheGamesProfile)
{
    CDeviceProfileUI* bar = Record(kKeyboardRow)->profileBar;
    fed.Set(focus::FocusSupport::Full, GameInFront());
    auto keyboard = sim::PlugKeyboard(backend);
    const int gameBrightness = OtherBrightness(Brightness(*keyboard));
    MakeGameProfile(*bar, gameBrightness);
    ProfileLinks links(DeviceFolder("keyboard"));
    links.Load();
    ASSERT_TRUE(links.Link(bar->List().ProfileUUIDAt(1), {LinkedApplication::By::WindowClass, "game.exe"},
                           bar->List().ProfileUUIDs()));
    ASSERT_TRUE(Pump([this] { return window->GetCurrentDevice() != nullptr; }));
    keyboard->Firmware()->ClearRequests();
    Pump([] { return false; }, 100);
    EXPECT_EQ(bar->GetSelectedIndex(), 0) << "nothing changes before the first contact";
    EXPECT_EQ(ProfileWrites(*keyboard), 0);

    dispatcher.Advance(600); // first contact, then the game's profile
    ASSERT_TRUE(Pump([&] { return Brightness(*keyboard) == gameBrightness; }));
    EXPECT_EQ(bar->GetSelectedIndex(), 1);
    EXPECT_EQ(bar->List().StoredSelection(), 0);
    EXPECT_EQ(readjsonFile(ProfileFile(*bar, 1))["Device"][0]["LightInfo"]["Light"].asInt(), gameBrightness)
        << "the game's profile did not take the keyboard's state";

    // The user's profile took the keyboard's state at the first contact; it comes back.
    const int desktopBrightness = readjsonFile(ProfileFile(*bar, 0))["Device"][0]["LightInfo"]["Light"].asInt();
    ASSERT_NE(desktopBrightness, gameBrightness);
    fed.Set(focus::FocusSupport::Full, {});
    ASSERT_TRUE(Pump([&] { return Brightness(*keyboard) == desktopBrightness; }));
    EXPECT_EQ(bar->GetSelectedIndex(), 0);
}

TEST_F(AutoSwitchWithoutDisplayTest, TheLinkWindowOffersTheOpenApplicationsByClassOrProgramFile)
{
    focus::FrontApplication browser;
    browser.window = 1;
    browser.instance = "navigator";
    browser.windowClass = "firefox";
    browser.title = "Release notes - Mozilla Firefox";
    browser.executable = "/usr/lib/firefox/firefox";
    focus::FrontApplication game = GameInFront();
    game.title = "The Game";
    game.executable = "/usr/bin/wine64-preloader";
    focus::FrontApplication bare; // no class: its program file names it
    bare.window = 3;
    bare.title = "xterm";
    bare.executable = "/usr/bin/xterm";
    focus::FrontApplication nameless; // nothing a link could hold: not offered
    nameless.window = 4;

    CLinkAppWnd picker(window.get(), {browser, game, bare, nameless}, QStringLiteral("profile_link_note_xwayland"));
    ASSERT_TRUE(picker.Create());
    picker.resize(520, 440);
    picker.show();
    QApplication::processEvents();
    auto* list = picker.FindControl<QListWidget>(QStringLiteral("linkapp_list"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Release notes - Mozilla Firefox"));
    EXPECT_TRUE(list->item(0)->toolTip().contains(QStringLiteral("/usr/lib/firefox/firefox")));
    EXPECT_TRUE(picker.FindControl(QStringLiteral("linkapp_note"))->isVisibleTo(&picker));
    SaveGrab(picker, "link-app-window.png");

    list->setCurrentRow(1);
    picker.PaintManager().SendNotify(picker.FindControl(QStringLiteral("linkapp_ok_btn")), QStringLiteral("click"));
    ASSERT_TRUE(picker.Choice().has_value());
    EXPECT_EQ(*picker.Choice(), (LinkedApplication{LinkedApplication::By::WindowClass, "Game.exe"}));
    EXPECT_EQ(LinkFor(bare), (LinkedApplication{LinkedApplication::By::Executable, "/usr/bin/xterm"}));
    EXPECT_FALSE(LinkFor(nameless).has_value());

    // Nothing open: the program file is the way, and no dead "Link" button is shown.
    CLinkAppWnd empty(window.get(), {}, QString());
    ASSERT_TRUE(empty.Create());
    EXPECT_FALSE(empty.FindControl(QStringLiteral("linkapp_list"))->isVisibleTo(&empty));
    EXPECT_FALSE(empty.FindControl(QStringLiteral("linkapp_ok_btn"))->isVisibleTo(&empty));
    EXPECT_TRUE(empty.FindControl(QStringLiteral("linkapp_empty"))->isVisibleTo(&empty));
    EXPECT_FALSE(empty.FindControl(QStringLiteral("linkapp_note"))->isVisibleTo(&empty));
    EXPECT_TRUE(empty.FindControl(QStringLiteral("linkapp_browse_btn"))->isVisibleTo(&empty));
}

} // namespace
} // namespace t47::test
