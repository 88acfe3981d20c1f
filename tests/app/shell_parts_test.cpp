// The shell's parts that stand on their own: fonts, the skin observer and skin file, window
// placement, the language rule and store, the command line and game lighting on a device.

#include "AppTestSupport.h"

#include "app/Autostart.h"
#include "app/FontLoader.h"
#include "app/GameLighting.h"
#include "app/LanguageSettings.h"
#include "app/ProgramOptions.h"
#include "app/SkinFile.h"
#include "app/SkinObserver.h"
#include "app/WindowPlacement.h"
#include "devices/CBrevantoUSBDevice.h"
#include "sim/SimHidBackend.h"
#include "ui/CMenuWnd.h"

#include <QFile>
#include <QFontDatabase>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace t47::test {
namespace {

// Path to a system font that the first test copies under a program font's file name. Where the
// file is absent the test skips instead of failing.
constexpr char kSystemFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Fixture with nothing of its own: every test here runs with AppTest's SetUp and TearDown around
// it.
class ShellParts : public AppTest
{
};

// --- fonts ----------------------------------------------------------------------------------------

TEST_F(ShellParts, FontsThatCannotBeReadAreSkippedAndTheOthersReleasedAtTheEnd)
{
    // The load counts below need one readable font, so a machine without this file cannot run the
    // test.
    if (!QFile::exists(QLatin1String(kSystemFont)))
        GTEST_SKIP() << "no system font to stand in for a program font";
    // QTemporaryDir removes the folder and everything in it when it leaves scope at the end of the
    // test.
    QTemporaryDir folder;
    // One real font, one file that is not a font, two missing.
    ASSERT_TRUE(
        QFile::copy(QLatin1String(kSystemFont), folder.filePath(QStringLiteral("NotoSansThai-Regular.ttf"))));
    // Plain text under a font extension gives the loader a file that exists but cannot be read as
    // a font. The count of 1 below shows it is skipped without stopping the real font.
    QFile broken(folder.filePath(QStringLiteral("Kalvoran-Regular.otf")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    broken.close();

    // The families are copied out of the inner block so they can still be compared after
    // ProgramFonts has been destroyed.
    QStringList families;
    {
        // ProgramFonts lives in its own block so that its destructor runs before the second load
        // of the same file.
        ProgramFonts fonts(folder.path());
        EXPECT_EQ(fonts.LoadedCount(), 1);
        families = fonts.Families();
        ASSERT_FALSE(families.isEmpty());
    }
    // Released: a second load gets the same family back, with nothing left over from the first.
    FontLoader again(folder.path());
    // A fresh FontLoader on the same file must load it again and report the very families
    // ProgramFonts reported before it went.
    ASSERT_TRUE(again.Load(QStringLiteral("NotoSansThai-Regular.ttf")));
    EXPECT_EQ(again.Families(), families);
    // After Release the loader must report neither a load nor any family, so Families reflects the
    // current load only.
    again.Release();
    EXPECT_FALSE(again.Loaded());
    EXPECT_TRUE(again.Families().isEmpty());
}

TEST_F(ShellParts, AMissingFontFolderLoadsNothing)
{
    // A folder that does not exist must give a count of zero. Throwing or crashing would fail the
    // test.
    ProgramFonts fonts(QStringLiteral("/nonexistent/Font"));
    EXPECT_EQ(fonts.LoadedCount(), 0);
}

// --- skin observer and skin file ---------------------------------------------------------------------

class RecordingReceiver : public ReceiverImpl<SkinChangedParam>
{
  public:
    // Holds a reference to the caller's log, so the vector must outlive the receiver. The name
    // prefixes each entry so the delivery order can be read from the log.
    RecordingReceiver(std::vector<QString>& log, QString name) : log_(log), name_(std::move(name)) {}
    void Receive(SkinChangedParam param) override
    {
        // Each delivery appends "name:bgimage", for example "a:x.png" for receiver a and
        // background x.png.
        log_.push_back(name_ + QLatin1Char(':') + param.bgimage);
    }

  private:
    // A reference, not a copy: every receiver in a test writes into the one vector the test
    // checks.
    std::vector<QString>& log_;
    QString name_;
};

TEST_F(ShellParts, SkinChangesReachReceiversInOrderUntilTheyGo)
{
    ObserverImpl<SkinChangedParam> observer;
    std::vector<QString> log;
    RecordingReceiver first(log, QStringLiteral("a"));
    // The second receiver is owned by a unique_ptr so the test can destroy it while the observer
    // still holds its pointer.
    auto second = std::make_unique<RecordingReceiver>(log, QStringLiteral("b"));
    observer.AddReceiver(&first);
    observer.AddReceiver(second.get());
    // Adding a receiver already present must not make it receive twice. The log below expects one
    // "a" entry per broadcast.
    observer.AddReceiver(&first); // once only

    SkinChangedParam param;
    param.bgimage = QStringLiteral("x.png");
    observer.Broadcast(param);
    // Receivers are called in the order they were added: a before b.
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("a:x.png"), QStringLiteral("b:x.png")}));

    // Destroying the receiver must take it out of the observer by itself, with no explicit
    // removal. The count drops from 2 to 1 and the next broadcast reaches only a.
    second.reset(); // a receiver that goes leaves its observers
    EXPECT_EQ(observer.ReceiverCount(), 1u);
    log.clear();
    observer.Broadcast(param);
    EXPECT_EQ(log, std::vector<QString>{QStringLiteral("a:x.png")});
}

TEST_F(ShellParts, SkinFileHoldsTheChoiceOnOneLineEach)
{
    QTemporaryDir folder;
    const std::filesystem::path path = folder.filePath(QStringLiteral("main.ini")).toStdString();
    // The flag true is expected back as FLAGS=1, and the image name as IMAGE, both under the
    // SKINIMAGE group.
    ASSERT_TRUE(WriteSkinChoice(path, true, QStringLiteral("common/bg_carbon.png")));
    {
        // This QSettings lives in its own block so it is gone before the file is written a second
        // time.
        QSettings ini(QString::fromStdString(path.string()), QSettings::IniFormat);
        EXPECT_EQ(ini.value(QStringLiteral("SKINIMAGE/FLAGS")).toString(), QStringLiteral("1"));
        EXPECT_EQ(ini.value(QStringLiteral("SKINIMAGE/IMAGE")).toString(),
                  QStringLiteral("common/bg_carbon.png"));
    }
    // A name with a line break cannot add keys of its own.
    ASSERT_TRUE(WriteSkinChoice(path, false, QStringLiteral("a.png\n[SKINIMAGE]\nFLAGS=1")));
    // The second write passed false with a name holding "\n[SKINIMAGE]\nFLAGS=1". FLAGS must read
    // 0 and SKINIMAGE must be the only group, so the line breaks in the name opened no new keys or
    // sections.
    QSettings ini(QString::fromStdString(path.string()), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("SKINIMAGE/FLAGS")).toString(), QStringLiteral("0"));
    EXPECT_EQ(ini.childGroups(), QStringList{QStringLiteral("SKINIMAGE")});
}

TEST_F(ShellParts, SkinFileThatCannotBeWrittenReportsIt)
{
    // A path under a folder that does not exist must make WriteSkinChoice return false.
    EXPECT_FALSE(WriteSkinChoice("/nonexistent/folder/main.ini", true, QStringLiteral("a.png")));
}

// --- placement ------------------------------------------------------------------------------------------

TEST_F(ShellParts, MonitorSizeChoosesTheDpi)
{
    // Monitor sizes and the DPI that DpiForMonitor is expected to return for each.
    const struct
    {
        QSize monitor;
        int dpi;
    } cases[] = {
        {{1920, 1080}, 144}, {{1366, 768}, 96}, {{1500, 1080}, 96}, {{1920, 960}, 96}, {{2560, 1440}, 144},
    };
    // The table expects 144 when both width and height reach 1920x1080 (1920x1080, 2560x1440). It
    // expects 96 when either falls short: 1500x1080 is too narrow and 1920x960 too low. The
    // streamed size names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(DpiForMonitor(c.monitor), c.dpi) << c.monitor.width() << "x" << c.monitor.height();
}

TEST_F(ShellParts, TrayMenuOpensAwayFromTheDesktopPanel)
{
    // The whole screen. The cursor sits near its bottom-right corner at (1800, 1050).
    const QRect screen(0, 0, 1920, 1080);
    const QPoint cursor(1800, 1050);
    // Each case takes 40 or 60 pixels off one screen edge as the available area and gives the
    // point and alignment PlaceTrayMenu must return. Top panel ending at y=40: the point moves to
    // y=41 and keeps x=1800. Left panel ending at x=60: x becomes 61. Right panel: x becomes 1859,
    // the last column left of it (1860-1). With no panel the cursor point is kept.
    const struct
    {
        const char* panel;
        QRect available;
        QPoint point;
        int alignment;
    } cases[] = {
        {"top", {0, 40, 1920, 1040}, {1800, 41}, 12},     {"left", {60, 0, 1860, 1080}, {61, 1050}, 18},
        {"bottom", {0, 0, 1920, 1040}, {1800, 1020}, 24}, {"right", {0, 0, 1860, 1080}, {1859, 1050}, 24},
        {"none", {0, 0, 1920, 1080}, {1800, 1050}, 6},
    };
    for (const auto& c : cases) {
        const MenuPlacement placement = PlaceTrayMenu(screen, c.available, cursor);
        EXPECT_EQ(placement.point, c.point) << c.panel;
        EXPECT_EQ(placement.alignment, c.alignment) << c.panel;
    }
}

// --- language ----------------------------------------------------------------------------------------------

TEST_F(ShellParts, FontsAreRebuiltOnlyWhenTheScriptChanges)
{
    const struct
    {
        // next and current are passed to NeedsFontRebuild in that order. Of the eight pairs, the
        // table expects no rebuild only for 1 after 3 and 4 after 1.
        int next, current;
        bool rebuild;
    } cases[] = {
        {1, -1, true}, {0, 1, true},  {1, 0, true},  {2, 3, true},
        {3, 15, true}, {15, 4, true}, {1, 3, false}, {4, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NeedsFontRebuild(c.next, c.current), c.rebuild) << c.next << " after " << c.current;
}

TEST_F(ShellParts, SavedLanguageIsFoundByItsIdAndDefaultsToTheFirst)
{
    // Built from the default language data. At least two entries are required so that index 1
    // exists for Apply.
    LanguageSettings language = LanguageSettings::FromDefaultData();
    ASSERT_GE(language.Table().Entries().size(), 2u);
    // Clears every key stored under this organisation name. The test then starts with no saved
    // language: ReadId returns kUnsavedLanguageId and SavedIndex falls back to 0.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("T-47 Mechanical keyboard"))
        .clear();
    EXPECT_EQ(LanguageStore::ReadId(), kUnsavedLanguageId);
    EXPECT_EQ(language.SavedIndex(), 0);

    // One Apply(1) must store entry 1's id, make SavedIndex return 1 and set the resource
    // manager's language to entry 1's name.
    ASSERT_TRUE(language.Apply(1));
    EXPECT_EQ(LanguageStore::ReadId(), language.Table().Entries()[1].id);
    EXPECT_EQ(language.SavedIndex(), 1);
    EXPECT_EQ(ui::CResourceManager::Instance().GetLanguage(),
              QString::fromStdString(language.Table().Entries()[1].name));

    // Outside the list nothing changes.
    EXPECT_FALSE(language.Apply(static_cast<int>(language.Table().Entries().size())));
    // One past the end and -3 both return false, and CurrentIndex stays at 1 from the earlier
    // Apply.
    EXPECT_FALSE(language.Apply(-3));
    EXPECT_EQ(language.CurrentIndex(), 1);
}

// --- command line ------------------------------------------------------------------------------------------

TEST_F(ShellParts, CommandLineOptions)
{
    // Flags are independent: --demo alone sets demo and not list, and --list before --demo sets
    // both.
    const ProgramOptions demo = ParseProgramOptions({QStringLiteral("--demo")});
    EXPECT_TRUE(demo.demo);
    EXPECT_FALSE(demo.list);
    const ProgramOptions list = ParseProgramOptions({QStringLiteral("--list"), QStringLiteral("--demo")});
    EXPECT_TRUE(list.list && list.demo);
    // An unknown option is returned as the error text. The valid --demo before it does not hide
    // it.
    const ProgramOptions wrong = ParseProgramOptions({QStringLiteral("--demo"), QStringLiteral("--bogus")});
    EXPECT_EQ(wrong.error, QStringLiteral("--bogus"));
    EXPECT_TRUE(ParseProgramOptions({QStringLiteral("--hidden")}).hidden);
    EXPECT_TRUE(ParseProgramOptions({QStringLiteral("--read-only")}).readOnly);
}

TEST_F(ShellParts, ReportOptions)
{
    // Each case gives the arguments and the expected report, file, probe, serials and error
    // values. For "--demo --report --probe" the file stays empty because an option after --report
    // is not taken as its file. --probe or --with-serials without --report sets its own flag but
    // also returns that option as the error. For "--report a b" the file is "a" and the extra "b"
    // is the error.
    struct Case
    {
        QStringList arguments;
        bool report;
        QString file;
        bool probe;
        bool serials;
        QString error;
    };
    const Case cases[] = {
        {{"--report"}, true, {}, false, false, {}},
        {{"--report", "out.txt"}, true, "out.txt", false, false, {}},
        {{"--demo", "--report", "--probe"}, true, {}, true, false, {}}, // an option is no file name
        {{"--report", "r.json", "--probe", "--with-serials"}, true, "r.json", true, true, {}},
        {{"--probe", "--report", "r.txt"}, true, "r.txt", true, false, {}},
        {{"--probe"}, false, {}, true, false, "--probe"}, // needs --report
        {{"--with-serials"}, false, {}, false, true, "--with-serials"},
        {{"--report", "a", "b"}, true, "a", false, false, "b"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the joined arguments to every failure reported in this iteration.
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramOptions options = ParseProgramOptions(c.arguments);
        EXPECT_EQ(options.report, c.report);
        EXPECT_EQ(options.reportFile, c.file);
        EXPECT_EQ(options.probe, c.probe);
        EXPECT_EQ(options.withSerials, c.serials);
        EXPECT_EQ(options.error, c.error);
    }
}

// --- start at log-in ---------------------------------------------------------------------------------------

TEST_F(ShellParts, AutostartEntryStartsTheProgramHiddenAndGoesAway)
{
    // Pointing XDG_CONFIG_HOME at an empty temporary folder keeps the test away from the user's
    // real autostart folder and makes the entry path predictable.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // A path with a space checks that the Exec line quotes the program.
    const QString program = QStringLiteral("/opt/my tools/t47");
    EXPECT_FALSE(IsAutostartEnabled());
    // Turning autostart off when no entry exists must still return true.
    EXPECT_TRUE(SetAutostart(false, program)) << "switching off what is off is no error";

    ASSERT_TRUE(SetAutostart(true, program));
    // The entry lies in the autostart folder under XDG_CONFIG_HOME, with the desktop file name
    // shown.
    EXPECT_EQ(AutostartEntryPath(), config.path() + QStringLiteral("/autostart/org.t47.Configurator.desktop"));
    QFile entry(AutostartEntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // The Exec line holds the quoted program path followed by --hidden, the option
    // ParseProgramOptions turns into hidden.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/my tools/t47\" --hidden\n"))) << qPrintable(text);
    EXPECT_TRUE(IsAutostartEnabled());

    // Turning it off must delete the file, and IsAutostartEnabled must follow the file's presence.
    ASSERT_TRUE(SetAutostart(false, program));
    EXPECT_FALSE(QFile::exists(AutostartEntryPath()));
    EXPECT_FALSE(IsAutostartEnabled());
    // Removes the override so later tests in the process see the environment without it.
    qunsetenv("XDG_CONFIG_HOME");
}

// --- game lighting -----------------------------------------------------------------------------------------

class GameLightingOnADevice : public AppTest
{
  protected:
    // Every test starts with the device's own light mode at 3 and the channel's preview hold on,
    // so a test can check that a game message clears the hold.
    void SetUp() override
    {
        AppTest::SetUp();
        LightSetting own;
        own.mode = 3;
        device.SetLight(own);
        device.Channel().SetPreviewHold(true);
    }

    // Reads the device's current light mode, the value game messages change and the restore timer
    // sets back.
    uint8_t Mode() const { return device.CurrentLight().mode; }

    // Members are built in declaration order: device needs backend, and game needs dispatcher and
    // current. Moving a member above what it uses would hand a constructor an object not yet
    // built.
    sim::SimHidBackend backend;
    CBrevantoUSBDevice device{backend};
    sim::ManualDispatcher dispatcher;
    CBrevantoUSBDevice* current = &device;
    // The lambda reads current on each call, so a test changes which device GameLighting sees just
    // by reassigning current.
    GameLighting game{dispatcher, [this] { return current; }};
};

TEST_F(GameLightingOnADevice, TheOwnModeReturnsFiveSecondsAfterTheLastMessage)
{
    // wParam 0 with lParam 4 shows mode 4 at once.
    game.OnGameMessage(0, 4);
    EXPECT_EQ(Mode(), 4);
    EXPECT_FALSE(device.Channel().PreviewHold()) << "a game takes the light from synchronised lighting";
    // Trace: the first message comes at 0 ms and the second at 4000 ms, which restarts the period.
    // The mode is still 5 at 8999 ms and returns to 3 at 9000 ms, five seconds after the second
    // message, not the first.
    dispatcher.Advance(4000);
    game.OnGameMessage(0, 5); // within the five seconds: the period starts again
    EXPECT_EQ(Mode(), 5);
    dispatcher.Advance(4999);
    EXPECT_EQ(Mode(), 5);
    dispatcher.Advance(1);
    EXPECT_EQ(Mode(), 3) << "the device's own mode, not the first game's";
    EXPECT_FALSE(game.RestorePending());
}

TEST_F(GameLightingOnADevice, ParametersDecideWhatIsRememberedAndShown)
{
    // Every case sets previousMode to 9, so a restored 9 shows the remembered value was kept
    // instead of the own mode. wParam 0 remembers own 3 and restores it, while own 0 and 21 come
    // back as 1. wParam 1 and 2 show lParam but restore 9. wParam 7 and lParam 300 leave 3 shown,
    // yet a restore is still pending and ends at 9.
    const struct
    {
        const char* what;
        uint8_t own;
        int64_t wParam, lParam;
        uint8_t shown, restored;
    } cases[] = {
        {"remember", 3, 0, 6, 6, 3},
        {"own mode 0 comes back as 1", 0, 0, 6, 6, 1},
        {"own mode above 20 comes back as 1", 21, 0, 6, 6, 1},
        {"1 keeps what was remembered", 3, 1, 6, 6, 9},
        {"2 keeps what was remembered", 3, 2, 6, 6, 9},
        {"other wParam shows nothing", 3, 7, 6, 3, 9},
        {"a mode out of range shows nothing", 3, 0, 300, 3, 9},
    };
    for (const auto& c : cases) {
        LightSetting light;
        light.mode = c.own;
        light.previousMode = 9;
        device.SetLight(light);
        game.OnGameMessage(c.wParam, c.lParam);
        EXPECT_EQ(Mode(), c.shown) << c.what;
        EXPECT_TRUE(game.RestorePending()) << c.what;
        // Advancing by kRestoreDelayMs ends this case's period, so the next case starts with
        // nothing pending.
        dispatcher.Advance(GameLighting::kRestoreDelayMs);
        EXPECT_EQ(Mode(), c.restored) << c.what;
    }
}

TEST_F(GameLightingOnADevice, TheOwnModeReturnsOnTheDeviceTheGameChangedAfterATabSwitch)
{
    // A second device on the same backend, with its own mode 2.
    CBrevantoUSBDevice other{backend};
    LightSetting otherOwn;
    otherOwn.mode = 2;
    other.SetLight(otherOwn);

    game.OnGameMessage(0, 4);
    current = &other; // the user switches tabs during the five seconds
    dispatcher.Advance(GameLighting::kRestoreDelayMs);
    // The restore reaches the device the message changed, not the one the lambda returns when the
    // timer fires.
    EXPECT_EQ(Mode(), 3) << "the device the game changed gets its own mode back";
    EXPECT_EQ(other.CurrentLight().mode, 2) << "the current device is left alone";

    // A message for another device while a period runs ends the first device's period at once.
    current = &device;
    game.OnGameMessage(0, 4);
    current = &other;
    // A message for other while device's period runs gives device its own mode 3 back at once.
    // Other shows 6 and gets its own 2 back after the full delay.
    game.OnGameMessage(0, 6);
    EXPECT_EQ(Mode(), 3);
    EXPECT_EQ(other.CurrentLight().mode, 6);
    dispatcher.Advance(GameLighting::kRestoreDelayMs);
    EXPECT_EQ(other.CurrentLight().mode, 2);
    EXPECT_EQ(Mode(), 3);
}

TEST_F(GameLightingOnADevice, WithoutACurrentDeviceNothingHappens)
{
    // With the lambda returning null, neither the message nor the timer may touch the device,
    // whose mode stays 3.
    current = nullptr;
    game.OnGameMessage(0, 4);
    dispatcher.Advance(GameLighting::kRestoreDelayMs);
    EXPECT_EQ(Mode(), 3);
}

} // namespace
} // namespace t47::test
