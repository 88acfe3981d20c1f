// Lists and their rows: selection with "itemselect", Ctrl toggling, "itemclick", activation, the
// macro event row built from its item layout, and the update row's states.

#include "UiTestSupport.h"

#include "ui/CComboEditContainerElementUI.h"
#include "ui/CListContainerElementUI.h"
#include "ui/CListUI.h"
#include "ui/CUpdateInfoListItemUI.h"
#include "ui/LanguageText.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace t47::test {
namespace {

using namespace t47::ui;

// Fixture that gives each test a shown 400x300 window holding an empty CListUI named
// "macro_action_list", hooked into a CPaintManagerUI that the recorder listens to, so rows added
// later report through the same manager.
class ListTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        manager = new CPaintManagerUI(&window);
        // The recorder is attached before HookTree, so anything the manager sends while the list
        // is being hooked in is already recorded.
        recorder.Attach(*manager);
        list = new CListUI(&window);
        list->setObjectName(QStringLiteral("macro_action_list"));
        list->resize(400, 300);
        manager->HookTree(list);
        window.resize(400, 300);
        window.show();
    }

    // Appends a row whose object name is the sender name that recorder.Count matches on; the fixed
    // 30-pixel height gives every row a real area, so a click at QPoint(5, 5) in the row's own
    // coordinates lands on it.
    CListContainerElementUI* AddRow(const QString& name)
    {
        auto* row = new CListContainerElementUI;
        row->setObjectName(name);
        row->setFixedHeight(30);
        list->Add(row);
        return row;
    }

    // Members are destroyed in reverse order, so window, and with it the list and manager it
    // parents, goes before recorder, and notifications sent during teardown still find a live
    // recorder.
    NotifyRecorder recorder;
    QWidget window;
    // Both are created with &window as their Qt parent and are deleted with it, so the fixture
    // never deletes them.
    CPaintManagerUI* manager = nullptr;
    CListUI* list = nullptr;
};

TEST_F(ListTest, PressSelectsOneRowAndReleaseSendsItemClick)
{
    AddRow(QStringLiteral("row_0"));
    CListContainerElementUI* second = AddRow(QStringLiteral("row_1"));
    AddRow(QStringLiteral("row_2"));
    // Pending layout and show events are processed first, so the rows have their geometry before
    // they are clicked.
    QApplication::processEvents();

    ClickMouse(second, QPoint(5, 5));
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_TRUE(second->IsSelected());
    EXPECT_EQ(recorder.Count(QStringLiteral("itemselect"), QStringLiteral("macro_action_list")), 1);
    EXPECT_EQ(recorder.Count(QStringLiteral("itemclick"), QStringLiteral("row_1")), 1);
    // wParam carries the new index 1 and lParam the previous one, which is -1 because nothing was
    // selected before.
    EXPECT_EQ(recorder.First(QStringLiteral("itemselect")).wParam, 1);
    EXPECT_EQ(recorder.First(QStringLiteral("itemselect")).lParam, -1);

    // No SetMultiSelect call here, so a plain click on row 2 replaces the selection instead of
    // adding to it.
    ClickMouse(qobject_cast<CListContainerElementUI*>(list->GetItemAt(2)), QPoint(5, 5));
    EXPECT_EQ(list->GetSelectedItems(), QList<int>{2});
    EXPECT_FALSE(second->IsSelected());

    // Selecting the current row again is no change.
    list->SelectItem(2);
    // The two "itemselect" notifications are the clicks on row 1 and row 2; selecting the current
    // row again adds none.
    EXPECT_EQ(recorder.Count(QStringLiteral("itemselect")), 2);
}

// Traces a multiple selection: a plain click gives {0}, Ctrl-clicks on rows 2 and 3 add them for
// {0, 2, 3}, a second Ctrl-click on row 2 removes it for {0, 3}, and a plain click on row 1 resets
// the whole selection to {1}.
TEST_F(ListTest, CtrlTogglesRowsOfAMultipleSelection)
{
    list->SetMultiSelect(true);
    for (int i = 0; i < 4; ++i)
        AddRow(QStringLiteral("row_%1").arg(i));
    // qobject_cast yields nullptr for an item that is not a CListContainerElementUI; every item
    // here comes from AddRow.
    auto row = [&](int i) { return qobject_cast<CListContainerElementUI*>(list->GetItemAt(i)); };
    ClickMouse(row(0), QPoint(5, 5));
    ClickMouse(row(2), QPoint(5, 5), Qt::ControlModifier);
    ClickMouse(row(3), QPoint(5, 5), Qt::ControlModifier);
    EXPECT_EQ(list->GetSelectedItems(), (QList<int>{0, 2, 3}));
    ClickMouse(row(2), QPoint(5, 5), Qt::ControlModifier);
    EXPECT_EQ(list->GetSelectedItems(), (QList<int>{0, 3}));
    ClickMouse(row(1), QPoint(5, 5));
    EXPECT_EQ(list->GetSelectedItems(), QList<int>{1});
}

// Row 2 is selected. Removing row 0 shifts it to index 1 and the current selection follows it,
// which the name check confirms. Removing index 1 then removes the selected row itself, and the
// selection falls to -1. With two rows left, indices 7 and 9 are out of range and both calls
// return false.
TEST_F(ListTest, RemovingRowsKeepsTheSelectionOnTheSameRows)
{
    for (int i = 0; i < 4; ++i)
        AddRow(QStringLiteral("row_%1").arg(i));
    list->SelectItem(2, false);
    ASSERT_TRUE(list->RemoveAt(0));
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(list->GetItemAt(1)->objectName(), QStringLiteral("row_2"));
    ASSERT_TRUE(list->RemoveAt(1));
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_FALSE(list->RemoveAt(7));
    EXPECT_FALSE(list->SelectItem(9));
    list->RemoveAll();
    EXPECT_EQ(list->GetCount(), 0);
}

// The three parts are checked only after Add, so the row has them once it is in the list.
TEST_F(ListTest, MacroEventRowBuildsItsPartsAndReportsActivationReturnAndChanges)
{
    auto* row = new CComboEditContainerElementUI;
    row->setObjectName(QStringLiteral("macro_action"));
    list->Add(row);
    ASSERT_NE(row->GetText1(), nullptr);
    ASSERT_NE(row->GetText2(), nullptr);
    ASSERT_NE(row->GetDelayEdit(), nullptr);
    QApplication::processEvents();

    // A double click reports "itemactivate" under the row's own name, not the list's name.
    QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(recorder.Count(QStringLiteral("itemactivate"), QStringLiteral("macro_action")), 1);

    row->setFocus();
    recorder.Clear();
    // The recorder is cleared first, so the list holds only what Return sends: "itemactivate",
    // then "return", in that order.
    QTest::keyClick(row, Qt::Key_Return);
    EXPECT_EQ(recorder.TypesFrom(QStringLiteral("macro_action")),
              (QStringList{QStringLiteral("itemactivate"), QStringLiteral("return")}));

    // The row starts unchanged; pressing Return in its delay edit is what marks it changed.
    EXPECT_FALSE(row->IsChanged());
    row->GetDelayEdit()->setFocus();
    QTest::keyClick(row->GetDelayEdit(), Qt::Key_Return);
    EXPECT_TRUE(row->IsChanged());

    // A disabled row sends nothing for Return; clearing the recorder first keeps earlier
    // notifications out of the check.
    row->setEnabled(false);
    recorder.Clear();
    QTest::keyClick(row, Qt::Key_Return);
    EXPECT_TRUE(recorder.TypesFrom(QStringLiteral("macro_action")).isEmpty());
}

TEST_F(ListTest, TextRowsShowTheirKeyTranslatedAndCarryUserData)
{
    // The row keeps the text key and shows its translation ("Exit" for "menu_exit_text"). The
    // second argument comes back unchanged from GetUserData.
    CListLabelElementUI* row = list->AddTextItem(QStringLiteral("menu_exit_text"), QStringLiteral("guid-1"));
    EXPECT_EQ(row->GetText(), QStringLiteral("Exit"));
    EXPECT_EQ(row->GetUserData(), QStringLiteral("guid-1"));
    // Plain text is shown as given, even when it equals a text key, so it is never translated.
    SetControlPlainText(row, QStringLiteral("menu_exit_text"));
    EXPECT_EQ(row->GetText(), QStringLiteral("menu_exit_text")) << "a user's name is shown as it is";
}

// ---- update rows

struct StateCase
{
    // Passed to SetState; the rows below cover every state the row accepts, 0 to 8.
    int state;
    const char* textKey;
    // Expected visibility of both the busy mark and the progress value.
    bool busy;
    bool done;
    bool checkEnabled;
    // True for the states that uncheck a row that was checked before SetState.
    bool checkCleared;
    // Expected WindowText colour of the check box when it is enabled; disabledText is the
    // Disabled-group colour.
    QRgb text;
    QRgb disabledText;
};

// Each row of the table is traced on its own fresh row. For example, state 6 shows
// "UpdateIngText", shows the busy mark and progress, disables and unchecks the check box, and
// colours it blue, with dark blue when it is disabled.
TEST_F(ListTest, UpdateRowStatesSetTextMarksCheckBoxAndColours)
{
    constexpr QRgb kBlue = 0xFF0099FF, kDarkBlue = 0xFF0078C8, kWhite = 0xFFFFFFFF, kGrey = 0xFF666666;
    const StateCase cases[] = {
        {0, "LessUpdateText", false, false, false, true, kWhite, kGrey},
        {1, "NeedUpdateText", false, false, true, false, kBlue, kDarkBlue},
        {2, "NeedUpdateText", false, false, true, false, kBlue, kDarkBlue},
        {3, "DownloadWaitText", false, false, false, false, kBlue, kDarkBlue},
        {4, "DownloadIngText", true, false, false, false, kBlue, kDarkBlue},
        {5, "DownloadOkText", false, true, false, false, kBlue, kDarkBlue},
        {6, "UpdateIngText", true, false, false, true, kBlue, kDarkBlue},
        {7, "UpdateOkText", false, false, false, false, kWhite, kGrey},
        {8, "UpdateFailText", false, false, true, false, kBlue, kDarkBlue},
    };
    for (const StateCase& c : cases) {
        // A new row for each case means SetState never repeats the row's current state, which it
        // would refuse. It also means no earlier state carries over.
        CUpdateInfoListItemUI* row = CUpdateInfoListItemUI::CreateFromLayout(nullptr, manager);
        ASSERT_NE(row, nullptr);
        list->Add(row);
        row->SetItemName(QStringLiteral("MW7"));
        // The row is checked before the state is set, so IsChecked shows whether this state clears
        // the check.
        row->SetChecked(true);
        ASSERT_TRUE(row->SetState(c.state));
        QApplication::processEvents();

        auto* status = row->findChild<QLabel*>(QStringLiteral("update_state_text"));
        EXPECT_EQ(GetControlTextKey(status), QLatin1String(c.textKey)) << c.state;
        EXPECT_EQ(status->text(), CResourceManager::Instance().GetText(QLatin1String(c.textKey)));
        // isVisibleTo(row) tests visibility relative to the row itself, independent of whether the
        // window is on screen.
        EXPECT_EQ(row->findChild<QWidget*>(QStringLiteral("update_busy_mark"))->isVisibleTo(row), c.busy)
            << c.state;
        EXPECT_EQ(row->findChild<QWidget*>(QStringLiteral("update_progress_value"))->isVisibleTo(row), c.busy)
            << c.state;
        EXPECT_EQ(row->findChild<QWidget*>(QStringLiteral("update_done_mark"))->isVisibleTo(row), c.done)
            << c.state;
        EXPECT_EQ(row->IsCheckEnabled(), c.checkEnabled) << c.state;
        EXPECT_EQ(row->IsChecked(), !c.checkCleared) << c.state;
        EXPECT_EQ(row->GetItemName(), QStringLiteral("MW7"));

        QCheckBox* check = row->GetCheckBox();
        // The box is enabled and then disabled, with a re-polish each time, so that each colour is
        // read from the palette of the matching state.
        check->setEnabled(true);
        check->ensurePolished();
        EXPECT_EQ(check->palette().color(QPalette::Active, QPalette::WindowText).rgba(), c.text) << c.state;
        check->setEnabled(false);
        check->ensurePolished();
        EXPECT_EQ(check->palette().color(QPalette::Disabled, QPalette::WindowText).rgba(), c.disabledText)
            << c.state;
    }
}

// Setting state 1 again returns false and does not redo its setup, so the check box disabled by
// hand stays disabled even though state 1 enables it. States 9 and -1 lie outside 0 to 8; both are
// refused, and the state stays 1.
TEST_F(ListTest, UpdateRowIgnoresItsOwnStateAndUnknownStates)
{
    CUpdateInfoListItemUI* row = CUpdateInfoListItemUI::CreateFromLayout(nullptr, manager);
    ASSERT_NE(row, nullptr);
    list->Add(row);
    ASSERT_TRUE(row->SetState(1));
    row->SetCheckEnabled(false);
    EXPECT_FALSE(row->SetState(1)) << "the same state again changes nothing";
    EXPECT_FALSE(row->IsCheckEnabled());
    EXPECT_FALSE(row->SetState(9));
    EXPECT_FALSE(row->SetState(-1));
    EXPECT_EQ(row->GetState(), 1);

    // A progress of 42 is written to the progress label as "42%".
    row->SetProgress(42);
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("update_progress_value"))->text(),
              QStringLiteral("42%"));
    row->SetInstalledVersion(QStringLiteral("V0105"));
    row->SetAvailableVersion(QStringLiteral("V0106"));
    EXPECT_EQ(row->GetInstalledVersion(), QStringLiteral("V0105"));
    EXPECT_EQ(row->GetAvailableVersion(), QStringLiteral("V0106"));
}

} // namespace
} // namespace t47::test
