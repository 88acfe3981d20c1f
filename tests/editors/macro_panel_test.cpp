// The macro editor from its layout, offscreen, on a macro folder of its own: the macro list and its
// file, the event rows, recording from hook messages, hand insertions, editing, saving, import and
// export.

#include "EditorsTestSupport.h"

#include "editors/CMacroControlUI.h"
#include "hook/HookMessages.h"
#include "profiles/AtomicFile.h"
#include "profiles/JsonFileIO.h"
#include "profiles/MacroFile.h"
#include "profiles/MacroLibrary.h"
#include "ui/CDialogBuilder.h"
#include "ui/CListUI.h"
#include "ui/LanguageText.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include <filesystem>

namespace t47::test {
namespace {

// Every test builds a fresh macro editor from this layout.
constexpr char kLayout[] = "XML\\CustomControlXML\\MacroControl.xml";
// Scan codes fed to the key hook helper. Tests refer to them by these names.
constexpr uint32_t kScanA = 0x1E;
constexpr uint32_t kScanB = 0x30;

// Each test gets a macro folder inside the fixture's user-data folder, and a panel built into a
// window that is resized and shown. The real size and visibility are what the isVisible and
// stop-button geometry checks need.
class MacroPanelTest : public EditorsTest
{
  protected:
    void SetUp() override
    {
        EditorsTest::SetUp();
        folder_ = std::filesystem::path(userData_.Path().toStdString()) / "macros";
        std::filesystem::create_directories(folder_);
        QWidget* built = ui::CDialogBuilder::Create(QLatin1String(kLayout), &host_.window, host_.manager,
                                                    CreateEditorControl);
        panel_ = qobject_cast<CMacroControlUI*>(built);
        ASSERT_NE(panel_, nullptr);
        host_.pages->addWidget(panel_);
        host_.pages->setCurrentWidget(panel_);
        host_.window.resize(1130, 560);
        host_.window.show();
        // The folder is set before the list is loaded, so LoadMacroList reads that folder's
        // library.
        panel_->SetMacroFolder(folder_);
        panel_->LoadMacroList();
    }

    template <class T = QWidget> T* Child(const char* name) const
    {
        // Searches the panel's whole subtree by name. The cast gives null if the type differs.
        return qobject_cast<T*>(ui::CPaintManagerUI::FindSubControlByName(panel_, QLatin1String(name)));
    }
    ui::CListUI* Names() const { return Child<ui::CListUI>("macro_name_list"); }
    ui::CListUI* Rows() const { return Child<ui::CListUI>("macro_action_list"); }
    QStringList ShownNames() const
    {
        QStringList names;
        for (int i = 0; i < Names()->GetCount(); ++i)
            names << ui::GetControlText(Names()->GetItemAt(i));
        return names;
    }
    QLabel* RowLabel(int row, int column) const
    {
        // Labels are direct children of the row, and the column is their index among them.
        // QList::value gives null for a column past the end.
        return Rows()->GetItemAt(row)->findChildren<QLabel*>(Qt::FindDirectChildrenOnly).value(column);
    }
    QLineEdit* RowDelay(int row) const
    {
        return Rows()->GetItemAt(row)->findChild<QLineEdit*>("macro_delay");
    }
    std::filesystem::path FileOfSelected() const
    {
        // A macro's file path follows from the folder and the selected macro's GUID.
        return MacroLibrary::MacroFilePath(folder_, panel_->SelectedGuid());
    }

    // The hook message carries the record's address as an intptr_t. The record lives only for this
    // call, so the panel reads it before the helper returns.
    void Key(int mode, uint32_t scan, bool press)
    {
        hook::KeyHookRecord record;
        record.scanCode = scan;
        panel_->OnKeyHookEvent(mode, press ? hook::kKeyDown : hook::kKeyUp,
                               reinterpret_cast<intptr_t>(&record));
    }
    // Mouse counterpart of Key: the position goes in a stack record whose address is passed with
    // the message.
    void Mouse(int mode, intptr_t message, QPoint at)
    {
        hook::MouseHookRecord record;
        record.x = at.x();
        record.y = at.y();
        panel_->OnMouseHookEvent(mode, message, reinterpret_cast<intptr_t>(&record));
    }
    // Delays are kept as strings in each event, exactly as the panel stores them.
    std::vector<std::string> Delays() const
    {
        std::vector<std::string> delays;
        for (const MacroEvent& e : panel_->Events())
            delays.push_back(e.delay);
        return delays;
    }

    PageHost host_;
    CMacroControlUI* panel_ = nullptr;
    std::filesystem::path folder_;
};

TEST_F(MacroPanelTest, NewMacrosTakeTheFirstFreeNameUpToFifty)
{
    // One name is in upper case. An extra "Keep" member is added to show that writing the library
    // keeps members it does not use.
    MacroLibrary library;
    library.Add("macro_1");
    library.Add("MACRO_3");
    Json::Value document = library.Document();
    document["Keep"] = "me";
    ASSERT_TRUE(writejsonFile(MacroLibrary::PathIn(folder_), document));
    panel_->LoadMacroList();
    ASSERT_EQ(ShownNames(), (QStringList{"macro_1", "MACRO_3"}));
    EXPECT_EQ(panel_->GetSelectedMacroIndex(), 0); // the first macro is shown

    // macro_1 is already taken, so macro_2 is the first free name. It is appended at position 2,
    // after the existing entries, and selected.
    EXPECT_EQ(panel_->AddMacro(), "macro_2");
    EXPECT_EQ(panel_->GetSelectedMacroIndex(), 2);
    EXPECT_TRUE(panel_->Events().empty());
    const Json::Value stored = readjsonFile(MacroLibrary::PathIn(folder_));
    EXPECT_EQ(stored["MacroInfo"][2]["MacroName"].asString(), "macro_2");
    EXPECT_EQ(stored["MacroInfo"][2]["Guid"].asString(), panel_->SelectedGuid());
    EXPECT_EQ(stored["Keep"].asString(), "me");

    // Fills the library up to the limit. One more AddMacro returns an empty name, and both the
    // file and the panel stay at kMaxMacros.
    while (panel_->MacroCount() < CMacroControlUI::kMaxMacros)
        ASSERT_FALSE(panel_->AddMacro().empty());
    EXPECT_EQ(panel_->AddMacro(), "");
    EXPECT_EQ(MacroLibrary::Load(MacroLibrary::PathIn(folder_)).Count(), CMacroControlUI::kMaxMacros);
    EXPECT_EQ(panel_->GetMacroNames().size(), static_cast<size_t>(CMacroControlUI::kMaxMacros));
}

TEST_F(MacroPanelTest, RenameRefusesBlankAndTakenNamesAndDeleteEmptiesTheLastMacro)
{
    panel_->AddMacro();
    panel_->AddMacro();
    auto* edit = Child<QLineEdit>("macro_edit_macroname");
    edit->setText("   ");
    // A name of only spaces is refused with kBlankName and index -1.
    EXPECT_EQ(panel_->RenameMacro(), std::make_pair(std::string(CMacroControlUI::kBlankName), -1));
    edit->setText("MACRO_2"); // its own name, in other letters, is taken too
    // The selected macro's own name in other letters counts as taken. The result is an empty name,
    // with 1 still the selected index.
    EXPECT_EQ(panel_->RenameMacro(), std::make_pair(std::string(), 1));
    edit->setText("burst");
    // A successful rename returns the new name and index, clears the edit and writes the library.
    EXPECT_EQ(panel_->RenameMacro(), std::make_pair(std::string("burst"), 1));
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(MacroLibrary::Load(MacroLibrary::PathIn(folder_)).Macros()[1].name, "burst");

    // Saving creates the macro's file, so the test can see DeleteMacro remove it.
    panel_->SaveMacro();
    const std::filesystem::path file = FileOfSelected();
    ASSERT_TRUE(std::filesystem::exists(file));
    // The returns of 1, 0 and then -1 match the macros left after each call, with -1 once there is
    // nothing to delete.
    EXPECT_EQ(panel_->DeleteMacro(), 1);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(ShownNames(), QStringList{"macro_1"});
    EXPECT_EQ(panel_->DeleteMacro(), 0);
    EXPECT_EQ(panel_->DeleteMacro(), -1);
    EXPECT_EQ(panel_->MacroCount(), 0);
    EXPECT_EQ(Rows()->GetCount(), 0);
    // With no macro left, the editing, export and name buttons are all disabled.
    for (const char* name : {"macro_action_layout", "mouse_move_layout", "macro_btn_export",
                             "macro_btn_name_sub", "macro_btn_name_edit"})
        EXPECT_FALSE(Child(name)->isEnabled()) << name;
    EXPECT_EQ(MacroLibrary::Load(MacroLibrary::PathIn(folder_)).Count(), 0);
}

TEST_F(MacroPanelTest, RowsNameTheEventAndSaveNormalisesTheDelays)
{
    panel_->AddMacro();
    MacroFile macro{"old", "old-guid", {}};
    macro.events = {
        {"down", 0x04, 10, "0070"}, {"up", 0x02, 9, ""}, {"down", 0x01, 1, "99999"}, {"down", 40, 4, "5"}};
    ASSERT_TRUE(WriteMacroFile(FileOfSelected(), macro));
    panel_->ShowSelectedMacro();
    ASSERT_EQ(Rows()->GetCount(), 4);
    EXPECT_EQ(Rows()->GetItemAt(0)->objectName(), "macro_action");
    EXPECT_EQ(ui::GetControlTextKey(RowLabel(0, 0)), "keyboard_key_A");
    EXPECT_EQ(RowLabel(0, 0)->property("skinclass").toString(), "macro_label_keyboard_style");
    EXPECT_EQ(RowLabel(0, 1)->property("skinclass").toString(), "macro_label_down_style");
    EXPECT_EQ(RowLabel(1, 1)->property("skinclass").toString(), "macro_label_up_style");
    EXPECT_EQ(RowLabel(2, 0)->property("skinclass").toString(), "macro_label_mouse_style");
    EXPECT_EQ(ui::GetControlTextKey(RowLabel(2, 0)), "mouse_key_left");
    // A move shows its distance; "down" is the negative direction: left.
    EXPECT_EQ(ui::GetControlTextKey(RowLabel(3, 0)), "mouse_move_to_left_text");
    EXPECT_EQ(RowLabel(3, 1)->text(), "40");
    EXPECT_EQ(RowLabel(3, 1)->property("skinclass").toString(), "macro_label_text_style");
    // Shown delays are normalised: "0070" shows as 70, and "99999" is capped at 65535.
    EXPECT_EQ(RowDelay(0)->text(), "70");
    EXPECT_EQ(RowDelay(2)->text(), "65535");

    // Clearing the field and emitting textEdited stands for the user's edit. On save, both this
    // empty delay and row 1's empty one from the file become "0".
    RowDelay(3)->setText("");
    emit RowDelay(3)->textEdited("");
    ASSERT_TRUE(panel_->SaveMacro());
    const Json::Value saved = readjsonFile(FileOfSelected());
    EXPECT_EQ(saved["MacroName"].asString(), "macro_1");
    EXPECT_EQ(saved["Guid"].asString(), panel_->SelectedGuid());
    // Saving rewrites the file with the panel's own name, GUID and version 64, not the "old"
    // values from the file.
    EXPECT_EQ(saved["Version"].asInt(), 64);
    EXPECT_EQ(Delays(), (std::vector<std::string>{"70", "0", "65535", "0"}));
    EXPECT_EQ(saved["Events"][3]["Delay"].asString(), "0");
    EXPECT_EQ(RowDelay(3)->text(), "0");
}

TEST_F(MacroPanelTest, RecordingPlacesRowsByModeWithConstantOrNoDelaysAndLocksThePanel)
{
    panel_->AddMacro();
    // The constant delay is switched on with 70000. Starting the recording clamps it to 65535 and
    // writes that back into the field.
    Child<QAbstractButton>("macro_check_time")->setChecked(true);
    Child<QLineEdit>("macro_fixed_time_edit")->setText("70000");
    ASSERT_TRUE(panel_->UseConstantDelay());
    panel_->StartRecording(hook::DelayMode::Constant, false);
    EXPECT_EQ(panel_->ConstantDelay(), 65535);
    EXPECT_EQ(Child<QLineEdit>("macro_fixed_time_edit")->text(), "65535");
    // While recording, the start and stop buttons swap and the capture notice shows. The edit tab
    // is disabled, and the name list ignores the mouse so the selected macro cannot change.
    EXPECT_FALSE(Child("macro_btn_starredio")->isVisible());
    EXPECT_TRUE(Child("macro_btn_stopredio")->isVisible());
    EXPECT_TRUE(Child("macro_capture_notice")->isVisible()); // only this window's input
    EXPECT_FALSE(Child("macro_tab_macroaction_edit")->isEnabled());
    EXPECT_TRUE(Names()->testAttribute(Qt::WA_TransparentForMouseEvents));

    Key(hook::kModeAppend, kScanA, true);
    // The auto-repeated press adds no row. The result is one press and one release, each with the
    // constant delay.
    Key(hook::kModeAppend, kScanA, true); // auto-repeat
    Key(hook::kModeAppend, kScanA, false);
    EXPECT_EQ(Delays(), (std::vector<std::string>{"65535", "65535"}));
    ASSERT_EQ(Rows()->GetCount(), 2);
    // The row just appended becomes the selected one.
    EXPECT_EQ(Rows()->GetCurSel(), 1);
    EXPECT_EQ(RowDelay(0)->text(), "65535");

    // The click that stops the recording is not recorded.
    QWidget* stop = Child("macro_btn_stopredio");
    // The stop button's centre in global coordinates. Mouse events there are dropped, so the event
    // count stays at 2.
    const QPoint centre = stop->mapToGlobal(stop->rect().center());
    EXPECT_TRUE(panel_->StopButtonContains(centre.x(), centre.y()));
    Mouse(hook::kModeAppend, hook::kLeftDown, centre);
    Mouse(hook::kModeAppend, hook::kLeftUp, centre);
    EXPECT_EQ(panel_->Events().size(), 2u);
    panel_->StopRecording();
    EXPECT_TRUE(Child("macro_btn_starredio")->isVisible());
    EXPECT_FALSE(Child("macro_capture_notice")->isVisible());
    EXPECT_FALSE(Names()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Before the selected row, after it, and the selected row replaced; no delays.
    panel_->SelectEvent(1);
    panel_->StartRecording(hook::DelayMode::None);
    // With row 1, the release of A, selected: a press in before mode goes in front of it, and the
    // selection follows A to 2. The release in after mode lands after it, and the selection moves
    // to 3.
    Key(hook::kModeBefore, kScanB, true);
    EXPECT_EQ(panel_->SelectedEvent(), 2); // still the release of A
    Key(hook::kModeAfter, kScanB, false);
    EXPECT_EQ(panel_->SelectedEvent(), 3);
    Mouse(hook::kModeReplace, hook::kRightDown, {1, 1});
    panel_->StopRecording();
    ASSERT_EQ(panel_->Events().size(), 4u);
    const std::vector<MacroEvent>& rows = panel_->Events();
    EXPECT_EQ(rows[1].button, 0x05); // B before the release of A
    EXPECT_EQ(rows[3].type, 1);      // B's release became the right button, still a release
    EXPECT_EQ(rows[3].action, "up");
    EXPECT_EQ(ui::GetControlTextKey(RowLabel(3, 0)), "mouse_key_right");
    EXPECT_EQ(RowLabel(3, 0)->property("skinclass").toString(), "macro_label_mouse_style");
    EXPECT_EQ(rows[3].delay, "0");

    // The list scrolls to the new row once timer 4101 fires.
    EXPECT_EQ(ui::ControlTimers::Interval(panel_, CMacroControlUI::kScrollTimerId),
              CMacroControlUI::kScrollTimerMs);
    // Firing the timer once also stops it, so its interval reads -1 afterwards.
    ui::ControlTimers::Fire(panel_, CMacroControlUI::kScrollTimerId);
    EXPECT_EQ(ui::ControlTimers::Interval(panel_, CMacroControlUI::kScrollTimerId), -1);
}

TEST_F(MacroPanelTest, HandInsertionsAndEditsOfTheEventList)
{
    panel_->AddMacro();
    // Distances keep only the low byte: 300 & 0xFF is 44, which shows up in the button lists
    // below.
    Child<QLineEdit>("mouse_x_left_edit")->setText("300"); // a distance is 8 bits
    panel_->InsertMouseEvent(0x200, 0);
    ASSERT_EQ(panel_->Events().size(), 1u);
    EXPECT_EQ(panel_->Events()[0].button, 300 & 0xFF);
    EXPECT_EQ(panel_->Events()[0].action, "down");
    // The first row inserted into an empty list is not selected, so the next insertion goes after
    // row 0.
    EXPECT_EQ(panel_->SelectedEvent(), -1); // the only row stays unselected
    panel_->InsertMouseEvent(0x20B, 1);     // back, pressed: after row 0
    panel_->InsertMouseEvent(0x20C, 0);     // forward, released: after the selected one
    ASSERT_EQ(panel_->Events().size(), 3u);
    EXPECT_EQ(panel_->Events()[1].button, 0x08);
    EXPECT_EQ(panel_->Events()[2].button, 0x10);
    // The hand-inserted row carries a delay of 50.
    EXPECT_EQ(panel_->Events()[2].delay, "50");
    EXPECT_EQ(panel_->SelectedEvent(), 2);

    const auto buttons = [this] {
        std::vector<int> b;
        for (const MacroEvent& e : panel_->Events())
            b.push_back(e.button);
        return b;
    };
    // Each move keeps the moved row selected. That is why after MoveEventToBottom the selection is
    // 2, and MoveEventDown there changes nothing.
    panel_->MoveEventToTop();
    EXPECT_EQ(buttons(), (std::vector<int>{0x10, 44, 0x08}));
    EXPECT_EQ(ui::GetControlTextKey(RowLabel(0, 0)), "mouse_key_forward");
    panel_->MoveEventDown();
    EXPECT_EQ(buttons(), (std::vector<int>{44, 0x10, 0x08}));
    panel_->MoveEventToBottom();
    EXPECT_EQ(buttons(), (std::vector<int>{44, 0x08, 0x10}));
    EXPECT_EQ(panel_->SelectedEvent(), 2);
    panel_->MoveEventDown(); // the last row stays
    panel_->MoveEventUp();
    EXPECT_EQ(buttons(), (std::vector<int>{44, 0x10, 0x08}));
    // After MoveEventUp, the selected row is 0x10 at position 1, and DeleteEvent removes that row.
    panel_->DeleteEvent();
    EXPECT_EQ(buttons(), (std::vector<int>{44, 0x08}));
    EXPECT_EQ(Rows()->GetCount(), 2);

    // Nothing is saved until asked: cancel shows the file again.
    panel_->ShowSelectedMacro();
    EXPECT_TRUE(panel_->Events().empty());
    panel_->InsertMouseEvent(0x201, 0);
    panel_->SaveMacro();
    // DeleteAllEvents clears only the rows shown. Reloading brings back the one saved event.
    panel_->DeleteAllEvents();
    EXPECT_EQ(Rows()->GetCount(), 0);
    panel_->ShowSelectedMacro();
    EXPECT_EQ(panel_->Events().size(), 1u);
}

TEST_F(MacroPanelTest, ExportAndImportCopyTheFileByteForByteAndRefuseWhatIsNoMacro)
{
    panel_->AddMacro();
    // A file from elsewhere: its own name, Guid, layout and an extra member.
    const std::string bytes = "{\"MacroName\":\"from a friend\",\"Guid\":\"x\",\"Extra\":[1,2],\n"
                              " \"Events\":[{\"Action\":\"down\",\"Button\":4,\"Type\":10,\"Delay\":\"12\"}],"
                              "\"Version\":64}\n";
    const std::filesystem::path outside = folder_.parent_path() / "friend.mac";
    ASSERT_TRUE(WriteFileAtomically(outside, bytes));

    // The imported macro keeps the name from its file and is appended at position 1. Its file in
    // the folder holds the same bytes.
    EXPECT_EQ(panel_->ImportMacro(outside), "from a friend") << "an imported macro keeps its name";
    EXPECT_EQ(panel_->GetSelectedMacroIndex(), 1);
    EXPECT_EQ(ReadFileBytes(FileOfSelected()), bytes);
    ASSERT_EQ(panel_->Events().size(), 1u);
    EXPECT_EQ(panel_->Events()[0].delay, "12");

    const std::filesystem::path exported = folder_.parent_path() / "again.mac";
    // Exporting a saved macro copies its file bytes unchanged.
    ASSERT_TRUE(panel_->ExportMacro(exported));
    EXPECT_EQ(ReadFileBytes(exported), bytes);

    // A macro never saved is exported as shown.
    panel_->SelectMacro(0);
    ASSERT_TRUE(panel_->ExportMacro(exported));
    EXPECT_TRUE(readjsonFile(exported)["Events"].isArray());

    const std::filesystem::path garbage = folder_.parent_path() / "garbage.mac";
    ASSERT_TRUE(WriteFileAtomically(garbage, "not json"));
    // Text that is not JSON, nesting too deep for the reader and a missing file all give an empty
    // name. The count staying at 2 shows that nothing was added.
    EXPECT_EQ(panel_->ImportMacro(garbage), "");
    // Nesting deeper than the JSON reader takes makes it throw; the import refuses the file.
    ASSERT_TRUE(WriteFileAtomically(garbage, std::string(5000, '[')));
    EXPECT_EQ(panel_->ImportMacro(garbage), "");
    ASSERT_TRUE(WriteFileAtomically(garbage, "{\"Events\":" + std::string(5000, '[')));
    EXPECT_EQ(panel_->ImportMacro(garbage), "");
    EXPECT_EQ(panel_->ImportMacro(folder_ / "missing.mac"), "");
    EXPECT_EQ(panel_->MacroCount(), 2);
}

} // namespace
} // namespace t47::test
