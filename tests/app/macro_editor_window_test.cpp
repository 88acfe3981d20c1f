// The macro editor through the real main window on the simulated devices: deleting a macro that
// keys play, a macro recorded and edited in the window reaching the mouse, ".mac" files exported and
// imported through the file dialogs, names kept in step with the key panel. Also grabs the macro
// page for the documentation.

#include "MainWindowFixture.h"

#include "app/MainWndMessages.h"

#include "app/FileDialogs.h"
#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/CBrevantoMouseDevice.h"
#include "editors/CDevicePageUI.h"
#include "editors/CDeviceProfileUI.h"
#include "editors/CKeySetControlUI.h"
#include "editors/CMacroControlUI.h"
#include "profiles/KeyCatalogue.h"
#include "profiles/AppFolders.h"
#include "profiles/AtomicFile.h"
#include "profiles/MacroAssignments.h"
#include "profiles/MacroFile.h"
#include "profiles/MacroLibrary.h"
#include "ui/CListUI.h"
#include "ui/CMenuWnd.h"
#include "ui/CResourceManager.h"
#include "ui/LanguageText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWindow>

#include <filesystem>

namespace t47::test {
namespace {

// Drives the macro editor through the real main window with a simulated keyboard or mouse plugged
// in, and checks the result in three places: the firmware's memory, the macro library and event
// files on disk, and the key panel's macro list. The fixture finds controls by name inside one
// device row's page and clicks them, opens tabs through the profile bar, reads and answers message
// boxes by their text key, sends key events to the window handle and saves screenshots. Most tests
// plug a device, pump until its tab shows, advance the dispatcher 600 ms for first contact, and
// wait until the key tables are read before acting.
constexpr int kMouseRow = 0;
constexpr int kKeyboardRow = 1;
constexpr int kEnglish = 1;
constexpr quint32 kNativeKeyA = 30 + 8; // evdev code + 8, as X and Wayland report it

// Shares MainWindowTest's window, backend and dispatcher; `files` is a temporary folder that holds
// the .mac files these tests export and import.
class MacroEditorWindowTest : public MainWindowTest
{
  protected:
    // The file chooser is cleared before the base teardown, so no dialog opened later calls a
    // lambda that captured this test's locals. The keyboard and mouse folders are then removed, so
    // no macro library or profile written here reaches the next test.
    void TearDown() override
    {
        SetFileChooser({});
        for (const char* kind : {"keyboard", "mouse"})
            std::filesystem::remove_all(DeviceFolder(kind));
        MainWindowTest::TearDown();
    }

    // qobject_cast yields null if the row's page is not a CDevicePageUI, and PanelOf dereferences
    // that result, so both are only for rows that hold device pages.
    CDevicePageUI* PageOf(int row) const { return qobject_cast<CDevicePageUI*>(Record(row)->page); }
    CMacroControlUI* PanelOf(int row) const { return PageOf(row)->MacroPanel(); }
    // The search is limited to the row's own page, because the mouse and keyboard pages use the
    // same control names.
    QWidget* Control(int row, const char* name) const
    {
        return ui::CPaintManagerUI::FindSubControlByName(PageOf(row), QLatin1String(name));
    }
    // ASSERT in a void helper only returns from the helper; the test records a fatal failure, but
    // it goes on running after Press returns.
    void Press(int row, const char* name)
    {
        QWidget* control = Control(row, name);
        ASSERT_NE(control, nullptr) << name;
        Click(control);
    }
    // The tab buttons live in the row's profile bar, not in its page, so the search starts there.
    void OpenTab(int row, const char* tab)
    {
        auto* button = qobject_cast<QAbstractButton*>(
            ui::CPaintManagerUI::FindSubControlByName(Record(row)->profileBar, QLatin1String(tab)));
        ASSERT_NE(button, nullptr);
        button->click();
    }
    // Waits up to 5000 ms for a box and returns its text key rather than its translated text, so
    // the checks do not depend on the language. With no box it returns an empty string, which
    // makes the comparison fail instead of crashing.
    QString ShownKey()
    {
        if (!Pump([] { return OpenMessageBox() != nullptr; }, 5000))
            return {};
        return ui::GetControlTextKey(OpenMessageBox()->FindControl(QStringLiteral("MessageText")));
    }
    // Close(1) confirms and Close(0) declines; processEvents lets the panel react to the answer
    // before the test's next step.
    void Answer(bool confirm)
    {
        ASSERT_NE(OpenMessageBox(), nullptr);
        OpenMessageBox()->Close(confirm ? 1 : 0);
        QCoreApplication::processEvents();
    }
    /// A key typed into the window while it captures, as the windowing system delivers it.
    void TypeIntoWindow(QEvent::Type type, quint32 nativeScanCode)
    {
        // The native scan code carries the key the recorder uses; the key enum and the text fill
        // in the rest of the event. sendEvent delivers it at once, so the recording has the key
        // before this returns.
        QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, nativeScanCode, 0, 0, QStringLiteral("a"));
        QCoreApplication::sendEvent(window->windowHandle(), &event);
    }
    void Grab(const QString& name)
    {
        // The fixed size makes every grab the same size, and processEvents lets the layout settle
        // before the window is painted into the image.
        window->resize(kMainWidth, kMainHeight);
        QApplication::processEvents();
        const QDir out(QStringLiteral(T47_BIN_DIR "/page-grabs"));
        QDir().mkpath(out.path());
        EXPECT_TRUE(window->grab().save(out.filePath(name)));
    }
    /// The three bytes of a key table slot holding a macro of `type`, or -1.
    static int FindMacroSlot(const std::vector<uint8_t>& table, uint8_t type)
    {
        // The table is read in three-byte slots, and at + 2 < size skips a partial slot at the
        // end. For example, a 7-byte table is checked at bytes 0 and 3 only. Only the first byte
        // of each slot is compared, and the slot index returned is at / 3, so a match at byte 3
        // gives 1.
        for (size_t at = 0; at + 2 < table.size(); at += 3)
            if (table[at] == type)
                return static_cast<int>(at / 3);
        return -1;
    }

    QTemporaryDir files;
};

// Saving the four-macro library before the keyboard is plugged in means the device finds it when
// its page loads.
TEST_F(MacroEditorWindowTest, DeletingTheSecondOfFourMacrosRenumbersTheKeysThatPlayMacros)
{
    const std::filesystem::path folder = DeviceFolder("keyboard");
    std::filesystem::create_directories(folder);
    MacroLibrary library;
    for (const char* name : {"one", "two", "three", "four"})
        library.Add(name);
    ASSERT_TRUE(library.Save(MacroLibrary::PathIn(folder)));

    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow); }));
    auto* device = dynamic_cast<CBrevantoKeyboardDevice*>(Record(kKeyboardRow)->device);
    dispatcher.Advance(600);
    ASSERT_TRUE(Pump([device] { return device->DeviceTablesRead() && !device->KeyList().empty(); }));

    // One key plays the second macro, another repeats the third.
    auto slot = device->KeyMap().begin();
    // The first two KeyMap entries give two key indices; the mapped value of the second is its
    // slot in the firmware key table, which is checked at the end.
    const int first = slot->first;
    const int second = (++slot)->first;
    const int secondSlot = slot->second;
    std::vector<KeyAssignmentEntry> keys = device->KeyList();
    // Macro index 1 is "two". After it is deleted, the first key must fall back to its defaults.
    // The second key's index 2 ("three") must become 1 while its third field, 3, stays the same.
    keys[first].current = assign::WithCode(static_cast<uint16_t>(first), KeyCode{kMacroPlayType, 1, 1});
    keys[second].current = assign::WithCode(static_cast<uint16_t>(second), KeyCode{kMacroRepeatType, 2, 3});
    device->SetKeyList(keys);
    // Saving writes these assignments to the profile on disk before the macro panel reads them.
    device->SaveProfile();

    OpenTab(kKeyboardRow, "macro_Op_tab");
    CMacroControlUI* panel = PanelOf(kKeyboardRow);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->MacroCount(), 4);
    ASSERT_EQ(PageOf(kKeyboardRow)->KeyPanel()->MacroCount(), 4);
    ASSERT_TRUE(panel->SelectMacro(1));

    // The first delete is declined at the confirmation and must leave all four macros. The second
    // is confirmed, and because a key plays the macro, a second question (message_text_2) must be
    // confirmed too.
    Press(kKeyboardRow, "macro_btn_name_sub");
    ASSERT_EQ(ShownKey(), "message_text_4");
    Answer(false);
    EXPECT_EQ(panel->MacroCount(), 4);
    Press(kKeyboardRow, "macro_btn_name_sub");
    ASSERT_EQ(ShownKey(), "message_text_4");
    Answer(true);
    ASSERT_EQ(ShownKey(), "message_text_2"); // a key plays it
    Answer(true);

    EXPECT_EQ(panel->GetMacroNames(), (std::vector<std::string>{"one", "three", "four"}));
    EXPECT_EQ(PageOf(kKeyboardRow)->KeyPanel()->MacroCount(), 3);
    // The deletion renumbers the key list in memory and also in the saved profile, which must
    // encode the same second key.
    EXPECT_EQ(device->KeyList()[first].current, device->KeyList()[first].defaults);
    EXPECT_EQ(assign::CodeOf(device->KeyList()[second].current), (KeyCode{kMacroRepeatType, 1, 3}));
    EXPECT_EQ(device->Profile().ReadKeyList()[second].current.Encoded(),
              device->KeyList()[second].current.Encoded());
    EXPECT_EQ(MacroLibrary::Load(MacroLibrary::PathIn(folder)).Count(), 3);
    // The keyboard plays the one macro left in use, first in its image.
    ASSERT_TRUE(Pump([&] {
        const auto& memory = keyboard->Firmware()->Memory();
        const size_t at = static_cast<size_t>(secondSlot) * 3;
        return memory.macroImage.size() > 5 && memory.macroImage[4] == 1 &&
               memory.keyTable[at] == kMacroRepeatType && memory.keyTable[at + 1] == 0;
    }));
    EXPECT_EQ(OpenMessageBox(), nullptr);
}

TEST_F(MacroEditorWindowTest, AMacroRecordedInTheWindowAndPlayedByAMouseButtonReachesTheMouse)
{
    window->ApplyLanguage(kEnglish);
    auto mouse = sim::PlugMouse(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kMouseRow); }));
    auto* device = dynamic_cast<CBrevantoMouseDevice*>(Record(kMouseRow)->device);
    dispatcher.Advance(600);
    ASSERT_TRUE(Pump([device] { return !device->GetKeyList().empty(); }));
    OpenTab(kMouseRow, "macro_Op_tab");
    CMacroControlUI* panel = PanelOf(kMouseRow);
    ASSERT_NE(panel, nullptr);
    // Recording needs a selected macro, so the record button is disabled until one is added.
    EXPECT_FALSE(Control(kMouseRow, "macro_btn_starredio")->isEnabled()); // no macro to record into

    // Adding names the macro macro_1, and the key panel's macro count follows at once.
    Press(kMouseRow, "macro_btn_name_add");
    ASSERT_EQ(panel->GetMacroNames(), std::vector<std::string>{"macro_1"});
    EXPECT_EQ(PageOf(kMouseRow)->KeyPanel()->MacroCount(), 1);

    // Recorded: offscreen there is no global capture, so the keys typed into the window count.
    Press(kMouseRow, "macro_btn_starredio");
    // While recording, the capture notice shows and the profile bar is disabled; stopping must
    // re-enable it.
    ASSERT_TRUE(panel->IsRecording());
    EXPECT_TRUE(Control(kMouseRow, "macro_capture_notice")->isVisibleTo(window.get()));
    EXPECT_FALSE(Record(kMouseRow)->profileBar->isEnabled());
    TypeIntoWindow(QEvent::KeyPress, kNativeKeyA);
    TypeIntoWindow(QEvent::KeyPress, kNativeKeyA); // held: repeated
    TypeIntoWindow(QEvent::KeyRelease, kNativeKeyA);
    // The repeated press from a held key is not recorded, so the press and the release make two
    // events.
    ASSERT_EQ(panel->Events().size(), 2u);
    Grab(QStringLiteral("macro_page_recording.png"));
    Press(kMouseRow, "macro_btn_stopredio");
    EXPECT_FALSE(panel->IsRecording());
    EXPECT_TRUE(Record(kMouseRow)->profileBar->isEnabled());
    // Stopping the recording writes the events to the macro's own file, found by the selected
    // macro's GUID in the mouse folder.
    const std::filesystem::path file =
        MacroLibrary::MacroFilePath(DeviceFolder("mouse"), panel->SelectedGuid());
    ASSERT_EQ(ReadMacroEvents(file).size(), 2u);

    // The right button plays it.
    OpenTab(kMouseRow, "key_Op_tab");
    // Key index 1 is the right button, as the comment above says.
    device->SelectKey(1);
    CKeySetControlUI* keys = PageOf(kMouseRow)->KeyPanel();
    ASSERT_TRUE(keys->PanelShown());
    auto* function = qobject_cast<QComboBox*>(
        ui::CPaintManagerUI::FindSubControlByName(keys, QStringLiteral("keyset_function_combo")));
    // The function combo is chosen by its data, not its position; macro combo item 0 is macro_1,
    // the only macro.
    function->setCurrentIndex(function->findData(assign::category::kMacro));
    qobject_cast<QComboBox*>(
        ui::CPaintManagerUI::FindSubControlByName(keys, QStringLiteral("keyset_macro_combo")))
        ->setCurrentIndex(0);
    Press(kMouseRow, "key_butt_keysave");
    // The lambda reads the firmware memory afresh on each call, so Pump sees each new image the
    // device writes.
    const auto image = [&] { return mouse->Firmware()->Memory().macroImage; };
    ASSERT_TRUE(Pump([&] { return image().size() > 25 && image()[4] == 1; }));
    // One macro of two events: the press of A (type 10 with the press bit, usage 4) comes first.
    EXPECT_EQ(image()[18], 2);
    EXPECT_EQ(image()[24], 0x8A);
    EXPECT_EQ(image()[25], 0x04);
    // The key table has at least one slot whose first byte is the play type, so the button plays a
    // macro.
    EXPECT_GE(FindMacroSlot(mouse->Firmware()->Memory().keyTable, kMacroPlayType), 0);

    // Editing a macro a button plays writes it to the mouse again.
    OpenTab(kMouseRow, "macro_Op_tab");
    // The menu command inserts events at the selected event, taking the count from 2 to 4. The
    // macro is written to the file and sent to the mouse again without pressing save, because a
    // button plays it.
    panel->SelectEvent(1);
    window->SendMessage(ui::UM_MENU_CLICK, 0, 0,
                        QVariant::fromValue(ui::MenuCmd{QStringLiteral("left_click"), {}, {}}));
    ASSERT_EQ(panel->Events().size(), 4u);
    ASSERT_TRUE(Pump([&] { return image().size() > 18 && image()[18] == 4; }));
    EXPECT_EQ(ReadMacroEvents(file).size(), 4u);
    EXPECT_EQ(OpenMessageBox(), nullptr);
    Grab(QStringLiteral("macro_page.png"));
}

TEST_F(MacroEditorWindowTest, SavingAPlayedMacroTooLongForTheDeviceSaysHowManyEventsToRemove)
{
    const std::filesystem::path folder = DeviceFolder("keyboard");
    std::filesystem::create_directories(folder);
    MacroLibrary library;
    const MacroInfo macro = library.Add("long");
    ASSERT_TRUE(library.Save(MacroLibrary::PathIn(folder)));
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow); }));
    auto* device = dynamic_cast<CBrevantoKeyboardDevice*>(Record(kKeyboardRow)->device);
    dispatcher.Advance(600);
    ASSERT_TRUE(Pump([device] { return device->DeviceTablesRead() && !device->KeyList().empty(); }));
    std::vector<KeyAssignmentEntry> keys = device->KeyList();
    const int key = device->KeyMap().begin()->first;
    // With a key playing macro 0, saving checks the macro against the keyboard's memory and sends
    // it only if it fits.
    keys[key].current = assign::WithCode(static_cast<uint16_t>(key), KeyCode{kMacroPlayType, 0, 1});
    device->SetKeyList(keys);

    // 1100 events: 16 + 2 + 4 + 4400 bytes, 326 more than the keyboard's 4096, so 82 events too many.
    MacroFile file{"long", macro.guid, std::vector<MacroEvent>(1100, MacroEvent{"down", 4, 10, "1"})};
    // Writing the file directly puts more events in the macro than the editor itself would build.
    ASSERT_TRUE(WriteMacroFile(MacroLibrary::MacroFilePath(folder, macro.guid), file));
    OpenTab(kKeyboardRow, "macro_Op_tab");
    Press(kKeyboardRow, "macro_btn_cancel"); // shows the file as it is now
    ASSERT_EQ(PanelOf(kKeyboardRow)->Events().size(), 1100u);
    // The refusal must quote the surplus: the template's %d is replaced by 82, as worked out
    // above.
    Press(kKeyboardRow, "macro_btn_save");
    ASSERT_TRUE(Pump([] { return OpenMessageBox() != nullptr; }));
    // "message_text_16" with the number in it.
    EXPECT_EQ(
        ui::GetControlText(OpenMessageBox()->FindControl(QStringLiteral("MessageText"))),
        ui::CResourceManager::Instance().GetText(QStringLiteral("message_text_16")).replace("%d", "82"));
    EXPECT_TRUE(keyboard->Firmware()->Memory().macroImage.empty()); // nothing was sent
}

// Checks that unplugging in the middle of a recording still saves the events captured so far and
// frees the desktop keyboard.
TEST_F(MacroEditorWindowTest, UnpluggingTheDeviceEndsItsRecordingAndKeepsWhatWasRecorded)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow); }));
    auto* device = dynamic_cast<CBrevantoKeyboardDevice*>(Record(kKeyboardRow)->device);
    dispatcher.Advance(600);
    ASSERT_TRUE(Pump([device] { return device->DeviceTablesRead() && !device->KeyList().empty(); }));
    OpenTab(kKeyboardRow, "macro_Op_tab");
    CMacroControlUI* panel = PanelOf(kKeyboardRow);
    Press(kKeyboardRow, "macro_btn_name_add");
    Press(kKeyboardRow, "macro_btn_starredio");
    ASSERT_TRUE(panel->IsRecording());
    ASSERT_TRUE(window->HookInstalled());
    TypeIntoWindow(QEvent::KeyPress, kNativeKeyA);

    // The panel pointer stays usable after unplugging because the row's page outlives the hidden
    // tab. The one press typed before the unplug must reach the macro file.
    keyboard->UnplugAll();
    ASSERT_TRUE(Pump([this] { return !TabShown(kKeyboardRow); }));
    EXPECT_FALSE(panel->IsRecording());
    EXPECT_FALSE(window->HookInstalled());
    EXPECT_TRUE(Record(kKeyboardRow)->profileBar->isEnabled());
    EXPECT_EQ(
        ReadMacroEvents(MacroLibrary::MacroFilePath(DeviceFolder("keyboard"), panel->SelectedGuid())).size(),
        1u);
}

// Checks that saving shows a short status note rather than a dialog, and that an import keeps the
// name stored in the exported file.
TEST_F(MacroEditorWindowTest, AnImportedMacroKeepsItsNameAndSavingSaysSo)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow); }));
    auto* device = dynamic_cast<CBrevantoKeyboardDevice*>(Record(kKeyboardRow)->device);
    dispatcher.Advance(600);
    ASSERT_TRUE(Pump([device] { return device->DeviceTablesRead() && !device->KeyList().empty(); }));
    OpenTab(kKeyboardRow, "macro_Op_tab");
    CMacroControlUI* panel = PanelOf(kKeyboardRow);
    Press(kKeyboardRow, "macro_btn_name_add");
    auto* name = qobject_cast<QLineEdit*>(Control(kKeyboardRow, "macro_edit_macroname"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("Hello macro"));
    Press(kKeyboardRow, "macro_btn_name_edit");
    QWidget* status = Find("write_status_text");
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->isVisibleTo(window.get()));
    Press(kKeyboardRow, "macro_btn_save");
    EXPECT_TRUE(status->isVisibleTo(window.get())) << "saving says so";
    EXPECT_EQ(ui::GetControlTextKey(status), QStringLiteral("status_macro_saved"));
    EXPECT_EQ(OpenMessageBox(), nullptr) << "a note, not a dialog";
    // The status note is hidden by the write-status timer, so advancing the dispatcher by its full
    // period must hide it.
    dispatcher.Advance(kTimerWriteStatusMs);
    EXPECT_FALSE(status->isVisibleTo(window.get())) << "the note goes after a while";

    // The chosen path has no extension, so the export must add ".mac". The import that follows
    // chooses the path with the extension.
    QString chosen = files.filePath(QStringLiteral("hello"));
    SetFileChooser([&chosen](const FileDialogRequest&) { return chosen; });
    Press(kKeyboardRow, "macro_btn_export");
    chosen = files.filePath(QStringLiteral("hello.mac"));
    ASSERT_TRUE(QFileInfo::exists(chosen)) << "the export carries the extension the import looks for";
    // Renaming the macro frees "Hello macro", so the first import keeps that name.
    name->setText(QStringLiteral("Other"));
    Press(kKeyboardRow, "macro_btn_name_edit");
    Press(kKeyboardRow, "macro_btn_import");
    EXPECT_EQ(panel->GetMacroNames(), (std::vector<std::string>{"Other", "Hello macro"}));
    // Imported again, the name is taken: the macro gets a free one.
    Press(kKeyboardRow, "macro_btn_import");
    EXPECT_EQ(panel->GetMacroNames(), (std::vector<std::string>{"Other", "Hello macro", "macro_1"}));
}

TEST_F(MacroEditorWindowTest, UnpluggingTheDeviceEndsTheKeyFieldsCapture)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow); }));
    auto* device = dynamic_cast<CBrevantoKeyboardDevice*>(Record(kKeyboardRow)->device);
    dispatcher.Advance(600);
    ASSERT_TRUE(Pump([device] { return device->DeviceTablesRead() && !device->KeyList().empty(); }));
    OpenTab(kKeyboardRow, "key_Op_tab");
    device->SelectKey(device->KeyMap().begin()->first);
    QWidget* field = Control(kKeyboardRow, "keyset_keyboard_text_edit");
    ASSERT_NE(field, nullptr);
    window->PaintManager().SendNotify(field, QStringLiteral("setfocus"));
    ASSERT_TRUE(window->HookInstalled());

    keyboard->UnplugAll();
    ASSERT_TRUE(Pump([this] { return !TabShown(kKeyboardRow); }));
    EXPECT_FALSE(window->HookInstalled()) << "the desktop's keyboard is free again";
}

TEST_F(MacroEditorWindowTest, TheDeviceArrowsStayWhileARecordingRuns)
{
    auto keyboard = sim::PlugKeyboard(backend);
    auto mouse = sim::PlugMouse(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow) && TabShown(kMouseRow); }));
    dispatcher.Advance(600);
    CBrevantoUSBDevice* keyboardDevice = Record(kKeyboardRow)->device;
    window->SelectDeviceTab(*keyboardDevice); // the keyboard in front
    ASSERT_EQ(window->GetCurrentDevice(), keyboardDevice);
    OpenTab(kKeyboardRow, "macro_Op_tab");
    CMacroControlUI* panel = PanelOf(kKeyboardRow);
    Press(kKeyboardRow, "macro_btn_name_add");
    Press(kKeyboardRow, "macro_btn_starredio");
    ASSERT_TRUE(panel->IsRecording());

    for (const char* arrow : {"device_select_next", "device_select_prev"}) {
        QWidget* button = window->FindControl(QLatin1String(arrow));
        ASSERT_NE(button, nullptr) << arrow;
        EXPECT_FALSE(button->isEnabled()) << arrow;
        Click(button); // even a click that reaches the window changes nothing
        EXPECT_EQ(window->GetCurrentDevice(), keyboardDevice) << arrow;
        EXPECT_TRUE(panel->IsRecording()) << arrow;
    }
    Press(kKeyboardRow, "macro_btn_stopredio");
    EXPECT_TRUE(window->FindControl(QStringLiteral("device_select_next"))->isEnabled());
}

// Checks that a macro exported and imported again gives the same file, and that renames reach the
// key panel's macro combo.
TEST_F(MacroEditorWindowTest, ExportedMacrosImportByteForByteAndNamesFollowInTheKeyPanel)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow); }));
    auto* device = dynamic_cast<CBrevantoKeyboardDevice*>(Record(kKeyboardRow)->device);
    dispatcher.Advance(600);
    ASSERT_TRUE(Pump([device] { return device->DeviceTablesRead() && !device->KeyList().empty(); }));
    OpenTab(kKeyboardRow, "macro_Op_tab");
    CMacroControlUI* panel = PanelOf(kKeyboardRow);
    CKeySetControlUI* keys = PageOf(kKeyboardRow)->KeyPanel();
    Press(kKeyboardRow, "macro_btn_name_add");
    // Moving a key up makes the panel save the macro, leaving it with one event before it is
    // exported.
    Press(kKeyboardRow, "macro_inset_moveupkey_btn"); // saves
    ASSERT_EQ(panel->Events().size(), 1u);

    QString chosen;
    // Every dialog request must use the .mac filter; the lambda returns whatever `chosen` holds at
    // that moment.
    SetFileChooser([&chosen](const FileDialogRequest& request) {
        EXPECT_EQ(request.filter, QStringLiteral("Macro Files(*.mac)"));
        return chosen;
    });
    chosen = files.filePath(QStringLiteral("first.mac"));
    Press(kKeyboardRow, "macro_btn_export");
    const std::optional<std::string> exported = ReadFileBytes(chosen.toStdString());
    ASSERT_TRUE(exported.has_value());
    // Importing the file just exported finds macro_1 taken, so the copy becomes macro_2, and the
    // key panel counts both.
    Press(kKeyboardRow, "macro_btn_import");
    ASSERT_EQ(panel->GetMacroNames(), (std::vector<std::string>{"macro_1", "macro_2"}));
    EXPECT_EQ(keys->MacroCount(), 2);
    chosen = files.filePath(QStringLiteral("second.mac"));
    Press(kKeyboardRow, "macro_btn_export");
    // A second export must match the first byte for byte.
    EXPECT_EQ(ReadFileBytes(chosen.toStdString()), exported);

    // A file that is no macro is refused and said so; a cancelled dialog does nothing.
    chosen = files.filePath(QStringLiteral("garbage.mac"));
    ASSERT_TRUE(WriteFileAtomically(chosen.toStdString(), "garbage"));
    Press(kKeyboardRow, "macro_btn_import");
    EXPECT_EQ(ShownKey(), "message_macro_import_failed");
    CloseMessageBoxes();
    // An empty path is what a cancelled dialog returns, so the import must add nothing and leave
    // two macros.
    chosen.clear();
    Press(kKeyboardRow, "macro_btn_import");
    EXPECT_EQ(panel->MacroCount(), 2);

    // Names: a taken one is refused, a free one reaches the key panel.
    auto* name = qobject_cast<QLineEdit*>(Control(kKeyboardRow, "macro_edit_macroname"));
    // A taken name is refused with message_text_5, the same message the profile bar uses for a
    // taken profile name.
    name->setText(QStringLiteral("macro_1"));
    Press(kKeyboardRow, "macro_btn_name_edit");
    EXPECT_EQ(ShownKey(), "message_text_5");
    CloseMessageBoxes();
    name->setText(QStringLiteral("copy"));
    Press(kKeyboardRow, "macro_btn_name_edit");
    auto* combo =
        qobject_cast<QComboBox*>(ui::CPaintManagerUI::FindSubControlByName(keys, "keyset_macro_combo"));
    // A free name is applied and shows in the key panel's macro combo without any message.
    EXPECT_EQ(combo->itemText(1), QStringLiteral("copy"));
    EXPECT_EQ(OpenMessageBox(), nullptr);
    window->ApplyLanguage(0); // the first language of the shipped list
    Grab(QStringLiteral("macro_page_keyboard_cn.png"));
}

} // namespace
} // namespace t47::test
