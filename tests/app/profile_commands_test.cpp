// The profile bar's file commands and the factory reset on a running window with a simulated
// keyboard: what reaches the profile files, and which messages the user sees.

#include "MainWindowFixture.h"

#include "app/FileDialogs.h"
#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/KeyboardFactoryKeys.h"
#include "devices/LearnedKeySlots.h"
#include "editors/CDeviceProfileUI.h"
#include "profiles/JsonFileIO.h"
#include "ui/LanguageText.h"

#include <QFileInfo>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>

namespace t47::test {
namespace {

// Drives the keyboard's profile bar through its buttons on a live main window, using the row that
// Record(kKeyboardRow) returns. Each test presses named controls, then reads or answers the
// message box that follows, and checks the profile files on disk and the bar's list. The fixture
// plugs a simulated keyboard and waits until it becomes the current device. It sends every file
// dialog through a chooser that records the request and returns whatever path the test put in
// chosen; an empty path acts as a cancelled dialog. Message boxes are found by polling, so reading
// one waits until a box opens or the wait runs out.
constexpr int kKeyboardRow = 1;

// A test sets chosen before pressing a file command and reads lastRequest afterwards, because both
// are used by the dialog hook installed in SetUp.
class ProfileCommandsTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        keyboard = sim::PlugKeyboard(backend);
        // Pump polls until the window reports a current device, and the assertion ends SetUp here
        // if none appears, so no test runs with a missing bar.
        ASSERT_TRUE(Pump([this] { return window->GetCurrentDevice() != nullptr; }));
        bar = Record(kKeyboardRow)->profileBar;
        ASSERT_NE(bar, nullptr);
        // The lambda captures this, so each dialog reads chosen at the moment it opens, not the
        // value it had when SetUp ran.
        SetFileChooser([this](const FileDialogRequest& request) {
            lastRequest = request;
            return chosen;
        });
    }

    void TearDown() override
    {
        // Clearing the chooser before the base teardown drops the lambda that points at this
        // fixture.
        SetFileChooser({});
        MainWindowTest::TearDown();
    }

    void Press(const char* name)
    {
        // Searches the profile bar first and then falls back to Find over the window, so a button
        // created outside the bar, such as the default_btn that the reset tests add, can be
        // pressed by name.
        QWidget* control = ui::CPaintManagerUI::FindSubControlByName(bar, QLatin1String(name));
        if (control == nullptr)
            control = Find(name);
        ASSERT_NE(control, nullptr) << name;
        Click(control);
    }

    QString ShownText()
    {
        // Waits up to 5000 ms for a box. An empty string means no box opened, so a comparison
        // against it fails instead of dereferencing a null box.
        if (!Pump([] { return OpenMessageBox() != nullptr; }, 5000))
            return {};
        QWidget* text = OpenMessageBox()->FindControl(QStringLiteral("MessageText"));
        return text != nullptr ? ui::GetControlText(text) : QString();
    }

    QString ShownKey()
    {
        if (!Pump([] { return OpenMessageBox() != nullptr; }, 5000))
            return {};
        QWidget* text = OpenMessageBox()->FindControl(QStringLiteral("MessageText"));
        // Unlike ShownText, this returns the control's text key, which the tests compare against
        // keys such as message_text_22.
        return text != nullptr ? ui::GetControlTextKey(text) : QString();
    }

    void Answer(bool confirm)
    {
        ASSERT_NE(OpenMessageBox(), nullptr);
        // Close(1) confirms and Close(0) cancels. processEvents lets the box's result reach the
        // command that opened it before the test checks any files.
        OpenMessageBox()->Close(confirm ? 1 : 0);
        QCoreApplication::processEvents();
    }

    QString Write(const char* fileName, const std::string& text)
    {
        const QString path = files.filePath(QLatin1String(fileName));
        // The temporary ofstream is flushed and closed at the end of this statement, so the file
        // is complete before its path is returned.
        std::ofstream(path.toStdString()) << text;
        return path;
    }

    std::shared_ptr<sim::SimKeyboard> keyboard;
    CDeviceProfileUI* bar = nullptr;
    // By default QTemporaryDir removes the folder and its contents when it is destroyed, so each
    // test starts with an empty folder.
    QTemporaryDir files;
    // Returned by the dialog hook; empty means cancelled.
    QString chosen;
    FileDialogRequest lastRequest;
};

TEST_F(ProfileCommandsTest, ImportTakesOnlyProfileFilesAndSaysWhenRefused)
{
    const size_t before = bar->List().State().items.size();
    struct Case
    {
        const char* file;
        std::string text;
    };
    // The first case has no UUID, the second has no name, and the third is not valid JSON. All
    // three must produce the same message and leave the list size unchanged.
    const Case refused[] = {
        {"no_uuid.json", R"({"profilename":"mine","Device":[{}]})"},
        {"no_name.json", R"({"profileUUID":"20260101","Device":[{}]})"},
        {"broken.json", R"({"profilename":"mine","profileUUID":)"},
    };
    for (const Case& c : refused) {
        chosen = Write(c.file, c.text);
        Press("device_import_btn");
        EXPECT_EQ(ShownKey(), QStringLiteral("message_profile_import_invalid")) << c.file;
        CloseMessageBoxes();
        EXPECT_EQ(bar->List().State().items.size(), before) << c.file;
    }
    // lastRequest holds the last import's dialog, which must be an open dialog filtered to json
    // files.
    EXPECT_FALSE(lastRequest.save);
    EXPECT_EQ(lastRequest.filter, QStringLiteral("Profile Files(*.json)"));

    // A file with a name, a UUID and one Device entry is accepted: the list grows by one and no
    // message opens.
    chosen = Write("good.json", R"({"profilename":"x","profileUUID":"y","Device":[{}]})");
    Press("device_import_btn");
    EXPECT_EQ(bar->List().State().items.size(), before + 1);
    EXPECT_EQ(OpenMessageBox(), nullptr);

    chosen.clear(); // a cancelled dialog does nothing
    Press("device_import_btn");
    EXPECT_EQ(bar->List().State().items.size(), before + 1);
}

TEST_F(ProfileCommandsTest, ExportWritesTheSelectedProfileUnchanged)
{
    chosen = files.filePath(QStringLiteral("out.json"));
    Press("device_export_btn");
    EXPECT_TRUE(lastRequest.save);
    const Json::Value exported = readjsonFile(chosen.toStdString());
    const Json::Value stored = readjsonFile(bar->List().GetCurrentProfilePath());
    ASSERT_TRUE(exported.isObject());
    // The files are compared as parsed JSON values, so formatting may differ but the content must
    // be identical.
    EXPECT_EQ(exported, stored);

    // The path points into a folder that does not exist, so the write cannot succeed and the
    // failure must be reported.
    chosen = files.filePath(QStringLiteral("missing-folder/out.json"));
    Press("device_export_btn");
    EXPECT_EQ(ShownKey(), QStringLiteral("message_profile_export_failed"));
}

TEST_F(ProfileCommandsTest, AnExportWithoutTheExtensionGetsItSoThatTheImportShowsIt)
{
    // With no .json suffix, "mine" becomes mine.json and "mine.txt" becomes mine.txt.json.
    // "mine.JSON" is kept as it is, so the suffix check ignores case.
    const struct
    {
        const char* typed;
        const char* written;
    } cases[] = {{"mine", "mine.json"}, {"mine.JSON", "mine.JSON"}, {"mine.txt", "mine.txt.json"}};
    for (const auto& c : cases) {
        chosen = files.filePath(QLatin1String(c.typed));
        Press("device_export_btn");
        EXPECT_TRUE(QFileInfo::exists(files.filePath(QLatin1String(c.written)))) << c.typed;
    }
    // The extension comes from the pattern inside the filter's parentheses. A filter with no
    // pattern adds nothing, and an empty name stays empty.
    EXPECT_EQ(WithFilterExtension(QStringLiteral("a"), QStringLiteral("Macro Files(*.mac)")), QStringLiteral("a.mac"));
    EXPECT_EQ(WithFilterExtension(QStringLiteral("a"), QStringLiteral("All files")), QStringLiteral("a"));
    EXPECT_EQ(WithFilterExtension(QString(), QStringLiteral("Macro Files(*.mac)")), QString()) << "cancelled";
}

TEST_F(ProfileCommandsTest, NewAndCopySelectTheProfileTheyMadeAndNewTakesTheTypedName)
{
    // before doubles as the index where each new profile lands, because each one is appended at
    // the end of the list.
    const int before = bar->ProfileCount();
    Press("device_copy_btn");
    ASSERT_EQ(bar->ProfileCount(), before + 1);
    EXPECT_EQ(bar->GetSelectedIndex(), before) << "the copy is selected";
    // Compares the device's profile name with the bar's current UUID, so the test checks what the
    // device uses and not only what the list highlights.
    EXPECT_EQ(window->GetCurrentDevice()->ProfileName(), bar->GetCurrentProfileUUID()) << "and in use";

    bar->SetProfileNameEdit(QStringLiteral("Racing"));
    Press("device_add_btn");
    ASSERT_EQ(bar->ProfileCount(), before + 2);
    EXPECT_EQ(bar->GetSelectedIndex(), before + 1);
    EXPECT_EQ(bar->ItemName(before + 1), QStringLiteral("Racing"));
    EXPECT_EQ(window->GetCurrentDevice()->ProfileName(), bar->GetCurrentProfileUUID());

    // The name edit showing the current profile's name is no name for the new one.
    bar->ShowProfileName();
    Press("device_add_btn");
    ASSERT_EQ(bar->ProfileCount(), before + 3);
    EXPECT_NE(bar->ItemName(before + 2), QStringLiteral("Racing"));
    EXPECT_EQ(OpenMessageBox(), nullptr);
    // A taken name: the profile is made and selected under its own name, and the user is told.
    bar->SetProfileNameEdit(QStringLiteral("racing"));
    Press("device_add_btn");
    EXPECT_EQ(ShownKey(), QStringLiteral("message_text_5"));
    EXPECT_EQ(bar->GetSelectedIndex(), before + 3);
}

TEST_F(ProfileCommandsTest, ResetAsksFirstAndRestoresTheFactoryProfileOnlyWhenConfirmed)
{
    // The current profile's file is given a marker field on disk, so that a restore can be
    // recognised when the marker is gone.
    const std::filesystem::path path = bar->List().GetCurrentProfilePath();
    const Json::Value original = readjsonFile(path);
    Json::Value edited = original;
    edited["Device"][0]["marker"] = 7;
    ASSERT_TRUE(writejsonFile(path, edited));

    // No layout carries "default_btn" yet; a button of that name stands in for one.
    auto* factory = new QPushButton(window.get());
    factory->setObjectName(QStringLiteral("default_btn"));
    // Both commands run the same flow. The first pass cancels and the marker must survive; the
    // second pass confirms and the marker must vanish while the UUID stays the same.
    for (const char* command : {"device_reset_btn", "default_btn"}) {
        // The file is rewritten on each pass because the previous pass's confirmed restore removed
        // the marker.
        ASSERT_TRUE(writejsonFile(path, edited));
        Press(command);
        EXPECT_EQ(ShownKey(), QStringLiteral("message_text_22")) << command;
        Answer(false);
        EXPECT_TRUE(readjsonFile(path)["Device"][0].isMember("marker")) << command << " cancelled";
        Press(command);
        ASSERT_EQ(ShownKey(), QStringLiteral("message_text_22"));
        Answer(true);
        // The restore may finish after the box closes, so the file is polled instead of read once.
        ASSERT_TRUE(Pump([&] { return !readjsonFile(path)["Device"][0].isMember("marker"); }, 5000))
            << command << " confirmed";
        EXPECT_EQ(readjsonFile(path)["profileUUID"], original["profileUUID"]);
        CloseMessageBoxes();
    }
}

TEST_F(ProfileCommandsTest, AProfileSwitchDuringAGamesLightEndsItOnTheProfileThatHadIt)
{
    CBrevantoUSBDevice* device = Record(kKeyboardRow)->device;
    // dispatcher.Advance moves the fixture's simulated clock forward, which lets first contact
    // finish.
    dispatcher.Advance(600); // first contact: the keyboard's state is read
    ASSERT_TRUE(Pump([device] { return device->CurrentLight().mode != 0; }));
    auto* combo = qobject_cast<QComboBox*>(
        ui::CPaintManagerUI::FindSubControlByName(bar, QStringLiteral("device_profile_combo")));
    ASSERT_NE(combo, nullptr);
    // setCurrentIndex is called only on a change, because setting the same index does not signal.
    // The 400 ms advance covers the switch's wait, and processEvents delivers what the switch
    // posted.
    const auto switchTo = [&](int position) {
        if (combo->currentIndex() != position)
            combo->setCurrentIndex(position);
        dispatcher.Advance(400); // the switch waits a moment
        QCoreApplication::processEvents();
    };
    switchTo(0);
    const uint8_t own = device->CurrentLight().mode;
    // game is 5 or 6 and secondOwn is 2 or 3, each chosen to differ from own, and stale is 9.
    // Every later check can therefore tell exactly which mode is lit.
    const uint8_t game = own == 5 ? 6 : 5;
    const uint8_t secondOwn = own == 2 ? 3 : 2;
    const uint8_t stale = 9; // what the second profile remembers from some earlier game
    // A second profile with a mode of its own.
    ASSERT_TRUE(bar->AddProfile());
    // Profile files are named UUID plus ".Json" and sit in the current profile's folder; first and
    // second are built from list positions 0 and 1.
    const std::filesystem::path first = bar->List().GetCurrentProfilePath().parent_path() /
                                        (bar->List().ProfileUUIDAt(0) + ".Json");
    const std::filesystem::path second = first.parent_path() / (bar->List().ProfileUUIDAt(1) + ".Json");
    Json::Value document = readjsonFile(second);
    document["Device"][0]["LightInfo"]["SelectItem"] = secondOwn;
    document["Device"][0]["LightInfo"]["OldLedmode"] = stale;
    ASSERT_TRUE(writejsonFile(second, document));
    switchTo(0);

    // A game lights its mode; within its five seconds the user (or the game's link) switches.
    window->Game().OnGameMessage(0, game);
    ASSERT_EQ(device->CurrentLight().mode, game);
    // Only 1000 ms of kRestoreDelayMs passes, so the switch comes while the game's light is still
    // waiting to be restored.
    dispatcher.Advance(1000);
    switchTo(1);
    EXPECT_EQ(device->CurrentLight().mode, secondOwn);
    // After the full restore delay the pending restore has run. It must change only the first
    // profile's file, not the light of the profile now in use.
    dispatcher.Advance(GameLighting::kRestoreDelayMs);
    // The second profile keeps its own mode; the first has its own back, on disk.
    EXPECT_EQ(device->CurrentLight().mode, secondOwn);
    EXPECT_EQ(readjsonFile(second)["Device"][0]["LightInfo"]["SelectItem"].asInt(), secondOwn);
    EXPECT_EQ(readjsonFile(first)["Device"][0]["LightInfo"]["SelectItem"].asInt(), own);
    switchTo(0);
    EXPECT_EQ(device->CurrentLight().mode, own);
}

TEST_F(ProfileCommandsTest, RestoreFactoryLearnsTheKeySlotsAfresh)
{
    auto* device = dynamic_cast<CBrevantoKeyboardDevice*>(Record(kKeyboardRow)->device);
    ASSERT_NE(device, nullptr);
    dispatcher.Advance(600); // first contact: the tables are read and the slots learned
    ASSERT_TRUE(Pump([device] { return device->DeviceTablesRead() && !device->KeyMap().empty(); }));
    const std::filesystem::path slotFile = LearnedKeySlots::PathIn(DeviceFolder("keyboard"));
    ASSERT_TRUE(std::filesystem::exists(slotFile));
    std::filesystem::remove(slotFile); // what was learned is gone; a restore learns it again

    auto* factory = new QPushButton(window.get()); // no layout carries "default_btn" yet
    factory->setObjectName(QStringLiteral("default_btn"));
    Press("default_btn");
    ASSERT_EQ(ShownKey(), QStringLiteral("message_text_22"));
    Answer(true);
    ASSERT_TRUE(Pump([&] { return std::filesystem::exists(slotFile); }, 5000));
    const LearnedKeySlots learned = LearnedKeySlots::Load(slotFile);
    // The slots written must equal both the device's live map and what ResolveKeySlots builds from
    // the factory keys and the simulated firmware's key table with no earlier slots, which shows
    // the restore resolved them from scratch.
    EXPECT_EQ(learned.keySlots, device->KeyMap());
    EXPECT_EQ(learned.keySlots, ResolveKeySlots({}, KeyboardFactoryKeys(), keyboard->Firmware()->Memory().keyTable,
                                                learned.keyCount));
}

TEST_F(ProfileCommandsTest, AMacroWriteOfThreeTooManyShowsTheNumber)
{
    // The report is given 3, and the shown text must contain that number with its %d placeholder
    // filled in.
    window->ReportMacroWrite(3);
    const QString text = ShownText();
    EXPECT_TRUE(text.contains(QLatin1Char('3'))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("%d"))) << text.toStdString();
}

} // namespace
} // namespace t47::test
