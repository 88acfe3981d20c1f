// The main window on simulated devices: hiding to the tray and back, the no-device indicator,
// tabs and pages as devices come, go, sleep and wake, the language, game lighting, the profile
// bar's rename, the light-control flag and the outside programs' messages, the windows beside it.

#include "MainWindowFixture.h"

#include "app/CAboutWnd.h"
#include "app/Autostart.h"
#include "app/CSetWnd.h"
#include "app/CSkinFrame.h"
#include "app/LightRecorderHost.h"
#include "app/MainWndMessages.h"
#include "devices/CBrevantoKeyboardDevice.h"
#include "service/SyncLightingReport.h"
#include "editors/CDeviceProfileUI.h"
#include "profiles/AppFolders.h"
#include "profiles/JsonFileIO.h"
#include "ui/CMenuWnd.h"
#include "ui/LanguageText.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>

namespace t47::test {
namespace {

// Drives the main window on simulated devices and a message bus. The window hides to the tray or
// minimises, and shows tabs and pages as devices are plugged, unplugged, put to sleep and woken.
// The tests also cover the language, game lighting, profile renames and switches, the
// light-control flag, and the settings, about and skin windows. Peer connects to the fixture's bus
// socket under a title, as an outside program would, and its QSignalSpy records every message it
// receives. Time moves only through dispatcher.Advance, so timer-driven behaviour is checked to
// the millisecond, and Pump waits for conditions that other threads or queued events bring about.
// MissingRecorderTest points the recorder at an empty folder before the window exists.
constexpr int kMouseRow = 0;
constexpr int kKeyboardRow = 1;

/// A peer of the bus as an outside program would be.
class Peer
{
  public:
    // The spy is built in the initialiser list, before Connect runs in the body, so a message sent
    // during the connection is also counted.
    Peer(const QString& socket, const QString& title) : received(&client, &MessageBusClient::MessageReceived)
    {
        // Connect's result is kept rather than asserted, so each test checks `connected` itself.
        connected = client.Connect(title, socket);
    }
    bool Send(const QString& name, qint64 w, qint64 l)
    {
        BusMessage message;
        message.name = name;
        message.wParam = w;
        message.lParam = l;
        return client.Send(message);
    }
    // The last signal's first argument is the message; callers first pump until the spy's count is
    // above zero.
    BusMessage Last() const { return received.last()[0].value<BusMessage>(); }

    // `client` is declared before `received`, so it is built first and the spy can watch its
    // signal.
    MessageBusClient client;
    QSignalSpy received;
    bool connected = false;
};

// Both rows have page records even with nothing plugged in, but neither tab shows.
TEST_F(MainWindowTest, WithoutDevicesTheWindowShowsTheNoDeviceIndicator)
{
    EXPECT_TRUE(NoDeviceShown());
    EXPECT_EQ(window->GetCurrentDevice(), nullptr);
    EXPECT_FALSE(TabShown(kMouseRow));
    EXPECT_FALSE(TabShown(kKeyboardRow));
    // Mouse and keyboard pages exist before any device arrives.
    EXPECT_NE(Record(kMouseRow), nullptr);
    EXPECT_NE(Record(kKeyboardRow), nullptr);
}

TEST_F(MainWindowTest, CloseButtonHidesTheWindowAndTheTrayTogglesIt)
{
    window->OpenAbout();
    ASSERT_NE(window->AboutWindow(), nullptr);
    // The About window closes with the main window. The workers keep running, because the window
    // is only hidden.
    Click(Find("closebtn"));
    ASSERT_TRUE(Pump([this] { return window->AboutWindow() == nullptr; }));
    EXPECT_FALSE(window->isVisible()) << "hidden to the tray, not closed";
    EXPECT_TRUE(window->WorkersRunning());

    // Each left-button-up on the tray icon toggles the window, first showing it and then hiding it
    // again.
    window->SendMessage(ui::UM_TRAY_NOTIFY, 0, ui::kMouseLeftButtonUp);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(NoDeviceShown());
    window->SendMessage(ui::UM_TRAY_NOTIFY, 0, ui::kMouseLeftButtonUp);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, WithoutATrayTheCloseButtonMinimisesAndTheMenuButtonReachesExit)
{
    // With the probe reporting no system tray, the close button minimises instead of hiding, so
    // the window stays reachable from the task bar.
    ui::CTrayIcon::SetSystemTrayProbe([] { return false; });
    Click(Find("closebtn"));
    EXPECT_TRUE(window->isVisible()) << "still reachable from the task bar";
    EXPECT_TRUE(window->isMinimized());

    QSignalSpy quit(window.get(), &CMainWnd::quitRequested);
    ASSERT_NE(Find("mainmenubtn"), nullptr) << "the window's own way to the menu";
    // The exit menu command emits quitRequested exactly once and stops the workers.
    window->SendMessage(ui::UM_MENU_CLICK, 0, 0,
                        QVariant::fromValue(ui::MenuCmd{QStringLiteral("exit"), {}, {}}));
    EXPECT_EQ(quit.count(), 1);
    EXPECT_FALSE(window->WorkersRunning());
}

TEST_F(MainWindowTest, PluggingTheKeyboardShowsItsTabAndPageAndUnpluggingHidesTheTab)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow); }));
    const DevicePageRecord* record = Record(kKeyboardRow);
    // The only plugged device gets its tab selected, its page made current and its device made
    // current. Unplugging it clears all three and brings back the no-device indicator.
    EXPECT_TRUE(record->tab->IsTabSelected());
    EXPECT_EQ(CurrentPage(), record->page);
    EXPECT_EQ(window->GetCurrentDevice(), record->device);
    EXPECT_FALSE(NoDeviceShown());

    keyboard->UnplugAll();
    ASSERT_TRUE(Pump([this] { return !TabShown(kKeyboardRow); }));
    EXPECT_EQ(window->GetCurrentDevice(), nullptr);
    EXPECT_TRUE(NoDeviceShown());
}

TEST_F(MainWindowTest, AMouseAsleepBehindItsReceiverKeepsItsTabHiddenUntilItWakes)
{
    auto mouse = sim::PlugMouse(backend, sim::PlugWith::Receiver);
    mouse->Sleep();
    const DevicePageRecord* record = Record(kMouseRow);
    // Behind a receiver, the channel connects even while the mouse sleeps, but the tab stays
    // hidden until the mouse itself answers.
    ASSERT_TRUE(Pump([record] { return record->device->Channel().IsConnected(); }));
    EXPECT_FALSE(TabShown(kMouseRow));

    dispatcher.Advance(500); // first contact finds nobody behind the receiver
    EXPECT_FALSE(TabShown(kMouseRow));
    EXPECT_TRUE(NoDeviceShown());
    dispatcher.Advance(3000); // asked again: still asleep
    EXPECT_FALSE(TabShown(kMouseRow));

    mouse->Wake();
    dispatcher.Advance(3000);
    ASSERT_TRUE(Pump([this] { return TabShown(kMouseRow); }));
    // After waking, the mouse answers within the next 3000 ms of polling, and its tab, the only
    // one linked, is selected.
    EXPECT_TRUE(record->tab->IsTabSelected()) << "the only linked tab is selected";
    EXPECT_EQ(window->GetCurrentDevice(), record->device);
    EXPECT_FALSE(NoDeviceShown());
}

TEST_F(MainWindowTest, TheCurrentMouseFallingAsleepTakesItsTabAndTheWindowsBesideIt)
{
    auto mouse = sim::PlugMouse(backend, sim::PlugWith::Receiver);
    const DevicePageRecord* record = Record(kMouseRow);
    ASSERT_TRUE(Pump([record] { return record->device->Channel().IsConnected(); }));
    dispatcher.Advance(500); // first contact: the mouse answers behind its receiver
    ASSERT_TRUE(Pump([this] { return TabShown(kMouseRow); }));
    ASSERT_EQ(window->GetCurrentDevice(), record->device);
    // The About window is opened so the test can check that it closes when the current device
    // goes.
    window->OpenAbout();
    ASSERT_NE(window->AboutWindow(), nullptr);

    mouse->Sleep();
    dispatcher.Advance(5000); // the link watch finds nobody behind the receiver
    ASSERT_TRUE(Pump([this] { return window->AboutWindow() == nullptr; }));
    EXPECT_FALSE(TabShown(kMouseRow));
    EXPECT_EQ(window->GetCurrentDevice(), nullptr);
    EXPECT_TRUE(NoDeviceShown());
}

TEST_F(MainWindowTest, TheLanguageAppliedAlreadyChangesNothing)
{
    // Re-applying the current language must neither rebuild the fonts nor save; the counters are
    // read before and after to check this.
    const int applied = window->GetLanguageIndex();
    ASSERT_GE(applied, 0);
    const int rebuilds = window->Language().Fonts().RebuildCount();
    const int saves = window->Language().SaveCount();
    window->SendMessage(UM_LANGUAGE_CHANGED, applied);
    EXPECT_EQ(window->Language().Fonts().RebuildCount(), rebuilds);
    EXPECT_EQ(window->Language().SaveCount(), saves);

    // Another language is applied, saved and told to the settings window.
    window->OpenSettings(true);
    ASSERT_NE(window->SettingsWindow(), nullptr);
    auto* combo = window->SettingsWindow()->FindControl<QComboBox>(QStringLiteral("Language_combox_info"));
    ASSERT_TRUE(Pump([combo] { return combo != nullptr && combo->count() >= 2; }));
    // Picks index 1 if 0 is applied, and 0 otherwise. Choosing it in the combo must apply it, save
    // it once and store that table entry's id.
    const int other = applied == 0 ? 1 : 0;
    combo->setCurrentIndex(other); // as the user chooses it
    EXPECT_EQ(window->GetLanguageIndex(), other);
    EXPECT_EQ(window->Language().SaveCount(), saves + 1);
    EXPECT_EQ(LanguageStore::ReadId(), window->Language().Table().Entries()[static_cast<size_t>(other)].id);
}

TEST_F(MainWindowTest, AGameMessageWithinFiveSecondsOfAnotherRestoresFiveSecondsAfterTheLast)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return window->GetCurrentDevice() != nullptr; }));
    CBrevantoUSBDevice* device = window->GetCurrentDevice();
    dispatcher.Advance(600); // first contact: the keyboard's own light is read
    LightSetting light = device->CurrentLight();
    light.mode = 3;
    device->SetLight(light);
    // The keyboard's own mode is set to 3 before the game messages arrive, so the restore can be
    // told apart from both game modes.
    const uint8_t own = 3;
    const uint8_t first = 4;
    const uint8_t second = 7;

    Peer game(socket, QStringLiteral("game"));
    ASSERT_TRUE(game.connected);
    ASSERT_TRUE(game.Send(busname::kGameStart, 0, first));
    ASSERT_TRUE(Pump([&] { return device->CurrentLight().mode == first; }));
    // The death message arrives 4000 ms after the start, within five seconds of it, so the restore
    // timer restarts from this later message.
    dispatcher.Advance(4000);
    ASSERT_TRUE(game.Send(busname::kGameDeath, 0, second));
    ASSERT_TRUE(Pump([&] { return device->CurrentLight().mode == second; }));
    // Worked through: 4999 ms after the death message the mode is still 7. One more millisecond,
    // 5000 in all, brings back the own mode 3.
    dispatcher.Advance(4999);
    EXPECT_EQ(device->CurrentLight().mode, second);
    dispatcher.Advance(1);
    EXPECT_EQ(device->CurrentLight().mode, own);
}

TEST_F(MainWindowTest, RenamingAProfileToATakenNameShowsTheMessage)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return window->GetCurrentDevice() != nullptr; }));
    CDeviceProfileUI* bar = Record(kKeyboardRow)->profileBar;
    ASSERT_NE(bar, nullptr);
    bar->AddProfile();
    const ProfileBarState state = bar->List().State();
    ASSERT_GE(state.items.size(), 2u);
    const int selected = bar->GetSelectedIndex();
    // Takes the name of a profile other than the selected one, so the rename collides with an
    // existing name.
    const QString taken = QString::fromStdString(state.items[selected == 0 ? 1 : 0]);
    bar->SetProfileNameEdit(taken.toUpper()); // names compare without regard to case

    QWidget* save =
        ui::CPaintManagerUI::FindSubControlByName(bar, QStringLiteral("device_profile_edit_save_btn"));
    ASSERT_NE(save, nullptr);
    Click(save);
    ASSERT_TRUE(Pump([] { return OpenMessageBox() != nullptr; }));
    QWidget* text = OpenMessageBox()->FindControl(QStringLiteral("MessageText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ui::GetControlTextKey(text), QStringLiteral("message_text_5"));
}

TEST_F(MainWindowTest, AProfileSwitchPrunesLostMacrosAndSendsTheMacroImageBeforeTheKeyTable)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return window->GetCurrentDevice() != nullptr; }));
    auto* device = dynamic_cast<CBrevantoKeyboardDevice*>(window->GetCurrentDevice());
    ASSERT_NE(device, nullptr);
    dispatcher.Advance(600); // first contact reads the keyboard's tables
    ASSERT_TRUE(device->DeviceTablesRead());

    const std::filesystem::path folder = DeviceFolder("keyboard");
    Json::Value macros;
    macros["MacroInfo"][0]["MacroName"] = "one";
    macros["MacroInfo"][0]["Guid"] = "m0";
    // Writes a library with one macro, "one" with GUID m0, and its one-event file straight into
    // the keyboard folder, without the editor.
    ASSERT_TRUE(writejsonFile(folder / "macro.config", macros));
    Json::Value events;
    events["Events"][0]["Action"] = "down";
    events["Events"][0]["Button"] = 4;
    events["Events"][0]["Type"] = 10;
    events["Events"][0]["Delay"] = "5";
    ASSERT_TRUE(writejsonFile(folder / "m0.mac", events));

    CDeviceProfileUI* bar = Record(kKeyboardRow)->profileBar;
    ASSERT_TRUE(bar->AddProfile());
    const int added = static_cast<int>(bar->List().State().items.size()) - 1;
    ASSERT_TRUE(bar->SelectProfile(added, true));
    // Selecting the new profile starts the switch timer. The test edits the profile file before
    // that timer fires, so the switch loads the edited key list.
    ASSERT_TRUE(Pump([this] { return dispatcher.TimerRunning(window.get(), kTimerProfileSwitch); }));
    constexpr int kKeyA = 64;
    constexpr int kKeyS = 65;
    Json::Value document = readjsonFile(bar->GetCurrentProfilePath());
    Json::Value& keys = document["Device"][0]["KeyList"];
    keys[kKeyA]["Assignment"] = 0x700001; // macro 0
    // Key A plays macro 0, which exists. Key S plays macro 5, which does not, so the switch must
    // prune key S.
    keys[kKeyS]["Assignment"] = 0x700501; // macro 5: there is one macro only
    ASSERT_TRUE(writejsonFile(bar->GetCurrentProfilePath(), document));
    // Clearing the recorded requests leaves only the commands sent by the switch to inspect.
    keyboard->Firmware()->ClearRequests();

    dispatcher.Advance(kTimerProfileSwitchMs);
    ASSERT_TRUE(Pump([this] { return DeviceWritesDone(); })); // the keyboard's strand writes it
    EXPECT_EQ(device->KeyList().at(kKeyS).current, device->KeyList().at(kKeyS).defaults)
        << "the key on the lost macro is pruned";
    EXPECT_EQ(device->KeyList().at(kKeyA).current.type, 0x70);
    std::vector<uint8_t> commands;
    for (const CommandPacket& request : keyboard->Firmware()->Requests())
        commands.push_back(request.CommandCode());
    // std::find returns the first command of each kind, so the check is that the macro image is
    // sent before the key table.
    const auto image = std::find(commands.begin(), commands.end(), static_cast<uint8_t>(Command::WriteMacroImage));
    const auto table = std::find(commands.begin(), commands.end(), static_cast<uint8_t>(Command::WriteKeyTable));
    ASSERT_NE(image, commands.end());
    ASSERT_NE(table, commands.end());
    EXPECT_LT(image - commands.begin(), table - commands.begin());
}

TEST_F(MainWindowTest, LightControlIsToggledBroadcastAndPassedToTheDevices)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return window->GetCurrentDevice() != nullptr; }));
    CBrevantoUSBDevice* device = window->GetCurrentDevice();
    Peer listener(socket, QStringLiteral("listener"));
    ASSERT_TRUE(listener.connected);
    ASSERT_TRUE(Pump([this] { return bus.HasPeer(QStringLiteral("listener")); }));

    // Clicking the status control turns light control off (0). The device stops host lighting, the
    // label shows the matching key, and every bus peer is told with lParam 0.
    Click(Find("control_light_status"));
    EXPECT_EQ(window->LightControl(), 0);
    EXPECT_FALSE(device->HostLighting());
    EXPECT_EQ(ui::GetControlTextKey(Find("control_light_status")), QStringLiteral("不控制灯光"));
    ASSERT_TRUE(Pump([&] { return listener.received.count() > 0; }));
    EXPECT_EQ(listener.Last().name, busname::kLightControlChanged);
    EXPECT_EQ(listener.Last().lParam, 0);

    // Another program hands lighting back.
    ASSERT_TRUE(listener.Send(busname::kLightControlRequest, 1, 1));
    ASSERT_TRUE(Pump([this] { return window->LightControl() == 1; }));
    EXPECT_TRUE(device->HostLighting());

    // Asleep, the devices are left alone; awake again, they get the flag back.
    window->OnPowerEvent(true);
    EXPECT_FALSE(device->HostLighting());
    window->OnPowerEvent(false);
    EXPECT_TRUE(device->HostLighting());
}

TEST_F(MainWindowTest, TheServiceToolGetsTheDeviceReport)
{
    Peer tool(socket, QStringLiteral("DareDuza"));
    ASSERT_TRUE(tool.connected);
    ASSERT_TRUE(Pump([this] { return bus.HasPeer(QStringLiteral("DareDuza")); }));
    // The reply's payload must equal, byte for byte, the report the test builds itself, and carry
    // the device-report data kind.
    ASSERT_TRUE(tool.Send(busname::kDeviceListRequest, 0, 0));
    ASSERT_TRUE(Pump([&] { return tool.received.count() > 0; }));
    const BusMessage report = tool.Last();
    EXPECT_EQ(report.dataKind, static_cast<quint32>(kDeviceReportKind));
    const DeviceReport expected = BuildDeviceReport();
    EXPECT_EQ(report.payload, QByteArray(reinterpret_cast<const char*>(expected.data()), expected.size()));
}

TEST_F(MainWindowTest, OneSettingsAndOneAboutWindowAtATime)
{
    window->OpenSettings(false);
    CSetWnd* settings = window->SettingsWindow();
    ASSERT_NE(settings, nullptr);
    // Three more ways of opening settings (message, button, menu) all reuse the open window rather
    // than making another. The loop then counts the visible CSetWnd top-level windows.
    window->SendMessage(UM_OPEN_SETTINGS);
    Click(Find("setbtn"));
    window->SendMessage(ui::UM_MENU_CLICK, 0, 0,
                        QVariant::fromValue(ui::MenuCmd{QStringLiteral("setwnd_menu"), {}, {}}));
    EXPECT_EQ(window->SettingsWindow(), settings);
    int open = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        open += (qobject_cast<CSetWnd*>(top) != nullptr && top->isVisible()) ? 1 : 0;
    EXPECT_EQ(open, 1);

    window->SendMessage(ui::UM_MENU_CLICK, 0, 0,
                        QVariant::fromValue(ui::MenuCmd{QStringLiteral("about_menu"), {}, {}}));
    CAboutWnd* about = window->AboutWindow();
    ASSERT_NE(about, nullptr);
    window->OpenAbout();
    EXPECT_EQ(window->AboutWindow(), about);
    auto* version = about->FindControl(QStringLiteral("software_ver_label"));
    ASSERT_NE(version, nullptr);
    // The version label must end with the program's version text.
    EXPECT_TRUE(ui::GetControlText(version).endsWith(ProgramVersionText()));

    // Both windows may close asynchronously, so the test pumps until both pointers are null before
    // it checks that settings can open again.
    window->CloseSecondaryWindows();
    ASSERT_TRUE(
        Pump([this] { return window->SettingsWindow() == nullptr && window->AboutWindow() == nullptr; }));
    window->OpenSettings(true);
    EXPECT_NE(window->SettingsWindow(), nullptr) << "opens again once closed";
}

TEST_F(MainWindowTest, TheCloseButtonOfASecondaryWindowClosesThatWindowOnly)
{
    const std::function<ui::WindowImplBase*()> opens[] = {
        [this]() -> ui::WindowImplBase* {
            window->OpenSettings(true);
            return window->SettingsWindow();
        },
        [this]() -> ui::WindowImplBase* {
            window->OpenAbout();
            return window->AboutWindow();
        },
    };
    for (const auto& open : opens) {
        ui::WindowImplBase* secondary = open();
        ASSERT_NE(secondary, nullptr);
        // QPointer becomes null if the window is deleted, so the wait covers both a closed window
        // that is deleted and one that is only hidden.
        const QPointer<QWidget> alive(secondary);
        auto* close = qobject_cast<QAbstractButton*>(secondary->FindControl(QStringLiteral("closebtn")));
        ASSERT_NE(close, nullptr);
        close->click();
        ASSERT_TRUE(Pump([&] { return alive.isNull() || !alive->isVisible(); }));
        // Unlike the main window's own close button, this one must neither hide nor minimise the
        // main window.
        EXPECT_TRUE(window->isVisible()) << secondary->GetWindowClassName().toStdString();
        EXPECT_FALSE(window->isMinimized()) << secondary->GetWindowClassName().toStdString();
    }
}

TEST_F(MainWindowTest, WindowTitlesAreWordsInTheLanguageShown)
{
    // The main window's title is the program's name in every language; the others are words.
    window->OpenSettings(true);
    window->OpenAbout();
    ASSERT_NE(window->SettingsWindow(), nullptr);
    ASSERT_NE(window->AboutWindow(), nullptr);
    // An asynchronous box stays open, so the language switches below retitle it along with the
    // other windows.
    ui::CMsgWnd::MessageBoxAsync(window.get(), QString(), QStringLiteral("message_text_25"), false, 96,
                                 ui::CMsgWnd::kButtonsConfirm, {});
    ASSERT_NE(OpenMessageBox(), nullptr);
    const struct
    {
        int language;
        const char* main;
        const char* settings;
        const char* about;
        const char* box;
    } cases[] = {{0, "T-47 Mechanical keyboard", "设置", "关于", "提示"},
                 {1, "T-47 Mechanical keyboard", "Settings", "About", "Notice"}};
    // Language 0 gives Chinese titles and 1 gives English ones; the main window's title is the
    // same in both.
    for (const auto& c : cases) {
        window->ApplyLanguage(c.language);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.main));
        EXPECT_EQ(window->SettingsWindow()->windowTitle(), QString::fromUtf8(c.settings));
        EXPECT_EQ(window->AboutWindow()->windowTitle(), QString::fromUtf8(c.about));
        EXPECT_EQ(OpenMessageBox()->windowTitle(), QString::fromUtf8(c.box));
    }
    CloseMessageBoxes();
}

TEST_F(MainWindowTest, TheSettingsWindowsLogInOptionWritesAndRemovesTheAutostartEntry)
{
    QTemporaryDir config;
    // Pointing the config home at a temporary folder makes the autostart entry go there; the last
    // line restores the user config folder.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    window->OpenSettings(false);
    CSetWnd* settings = window->SettingsWindow();
    ASSERT_NE(settings, nullptr);
    auto* option = settings->FindControl<QCheckBox>(QStringLiteral("autostart_check"));
    ASSERT_NE(option, nullptr);
    ASSERT_TRUE(Pump([option] { return option->isVisible(); }));
    EXPECT_FALSE(option->isChecked());

    option->click();
    ASSERT_TRUE(IsAutostartEnabled());
    QFile entry(AutostartEntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The entry must start the program with the --hidden option.
    EXPECT_TRUE(entry.readAll().contains(" --hidden\n"));
    entry.close();
    option->click();
    EXPECT_FALSE(QFile::exists(AutostartEntryPath()));

    // A folder that cannot hold the entry: the box goes back to what the session will do.
    ASSERT_TRUE(QDir(config.path()).rmdir(QStringLiteral("autostart")));
    QFile blocker(config.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    option->click();
    // When the write fails, the check box must go back to what the session really does, unchecked.
    EXPECT_FALSE(option->isChecked());
    EXPECT_FALSE(IsAutostartEnabled());

    window->CloseSecondaryWindows();
    qputenv("XDG_CONFIG_HOME", UserFolder("config").toUtf8());
}

TEST_F(MainWindowTest, TheSkinChooserSetsTheBackgroundAndWritesTheSkinFile)
{
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath(QStringLiteral("main.ini")).toStdString();
    // Redirects the skin file to the temporary folder; the last line removes the redirect.
    CSkinFrame::SetSkinFileForTesting(file);
    CSkinFrame* frame = CSkinFrame::Open(Find("skinbtn"));
    ASSERT_NE(frame, nullptr);
    QWidget* root = Find("root");

    QWidget* colour = frame->FindControl(QStringLiteral("skin_color_btn"));
    ASSERT_NE(colour, nullptr);
    // Choosing a colour sets a nonzero background colour and clears the background image.
    frame->PaintManager().SendNotify(colour, QStringLiteral("click"));
    EXPECT_NE(root->property("bkcolor").toUInt(), 0u);
    EXPECT_TRUE(root->property("bkimage").toString().isEmpty());

    // Resetting restores a zero colour and the default image, and writes both to the INI file with
    // FLAGS set to 0.
    frame->PaintManager().SendNotify(frame->FindControl(QStringLiteral("skin_reset")),
                                     QStringLiteral("click"));
    EXPECT_EQ(root->property("bkcolor").toUInt(), 0u);
    EXPECT_EQ(root->property("bkimage").toString(), QStringLiteral("common/background.png"));
    QSettings ini(QString::fromStdString(file.string()), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("SKINIMAGE/FLAGS")).toString(), QStringLiteral("0"));
    EXPECT_EQ(ini.value(QStringLiteral("SKINIMAGE/IMAGE")).toString(),
              QStringLiteral("common/background.png"));
    frame->close();
    CSkinFrame::SetSkinFileForTesting({});
}

TEST_F(MainWindowTest, DpiFieldsOfThePageClampAndFollowTheirSlider)
{
    // "zelta_DPI_" edits and sliders work by name wherever a page has them.
    auto* edit = new QLineEdit(Find("main_footer"));
    edit->setObjectName(QStringLiteral("zelta_DPI_edit_2"));
    auto* slider = new QSlider(Find("main_footer"));
    slider->setObjectName(QStringLiteral("zelta_DPI_slider_2"));
    slider->setRange(0, 10000);
    const struct
    {
        const char* typed;
        int shown;
    } cases[] = {{"50", 200}, {"7000", 6500}, {"1600", 1600}, {"", 200}, {"abc", 200}};
    for (const auto& c : cases) {
        edit->setText(QLatin1String(c.typed));
        window->PaintManager().SendNotify(edit, QStringLiteral("killfocus"));
        EXPECT_EQ(edit->text(), QString::number(c.shown)) << c.typed;
        EXPECT_EQ(slider->value(), c.shown) << c.typed;
    }
    // Moving the slider writes its value back to the edit; 900 is within the range, so it is shown
    // unchanged.
    slider->setValue(900);
    window->PaintManager().SendNotify(slider, QStringLiteral("movevaluechanged"));
    EXPECT_EQ(edit->text(), QStringLiteral("900"));
}

class MissingRecorderTest : public MainWindowTest
{
  protected:
    // Runs before the window is built, so the window looks for the recorder program in an empty
    // temporary folder.
    void BeforeWindow() override
    {
        ASSERT_TRUE(programFolder.isValid());
        recorderProgram = LightRecorderHost::ProgramIn(programFolder.path()); // nothing there
    }

    QTemporaryDir programFolder;
};

TEST_F(MissingRecorderTest, TheWindowSaysTheRecorderCouldNotBeStarted)
{
    // Starting the recorder fails, and the failure is reported in a box with this text, within
    // 5000 ms.
    ASSERT_TRUE(Pump([] { return OpenMessageBox() != nullptr; }, 5000));
    EXPECT_EQ(ui::GetControlText(OpenMessageBox()->FindControl(QStringLiteral("MessageText"))),
              QStringLiteral("Record open failed!"));
    // Once: the watchdog's later tries say nothing more.
    CloseMessageBoxes();
    // Pump's result is ignored here. The check is that no second box appears within 2500 ms, while
    // the watchdog keeps trying to start the recorder.
    Pump([] { return OpenMessageBox() != nullptr; }, 2500);
    EXPECT_EQ(OpenMessageBox(), nullptr);
}

} // namespace
} // namespace t47::test
