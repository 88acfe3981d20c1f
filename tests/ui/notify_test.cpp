// The notify pump: Qt signals and events of the controls arrive as the notification types the
// windows route on, with the sender's name as routing key; message maps, virtual windows, control
// timers and the window-init notification.

#include "UiTestSupport.h"

#include "ui/CNotifyPump.h"
#include "ui/ControlTimers.h"
#include "ui/NotifyTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace t47::test {
namespace {

using namespace t47::ui;

// Fixture that loads controls_test.ui into a shown LayoutHost and then clears the recorder, so
// notifications sent while showing, such as windowinit, are not counted by the tests.
class NotifyTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        host = std::make_unique<LayoutHost>(TestLayout("controls_test.ui"));
        ASSERT_NE(host->root, nullptr);
        host->Show();
        host->recorder.Clear();
    }

    NotifyRecorder& Log() { return host->recorder; }

    std::unique_ptr<LayoutHost> host;
};

TEST_F(NotifyTest, ButtonClickArrivesAsClickFromTheButton)
{
    QTest::mouseClick(host->Find(QStringLiteral("click_btn")), Qt::LeftButton);
    // A single click yields exactly one notification.
    ASSERT_EQ(Log().log.size(), 1u);
    EXPECT_EQ(Log().log[0].type, QStringLiteral("click"));
    // senderName keeps the object name's own case, "Click_Btn", while Find and SenderIs match it
    // ignoring case.
    EXPECT_EQ(Log().log[0].senderName, QStringLiteral("Click_Btn"));
    EXPECT_TRUE(Log().log[0].SenderIs(QStringLiteral("CLICK_BTN")));
    EXPECT_EQ(Log().log[0].sender, host->Find(QStringLiteral("click_btn")));
}

TEST_F(NotifyTest, OptionClickArrivesAsClickAndSelectChanged)
{
    auto* option = host->Find<QCheckBox>(QStringLiteral("option_check"));
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2)); // on the box
    EXPECT_EQ(Log().Count(QStringLiteral("click"), QStringLiteral("option_check")), 1);
    ASSERT_EQ(Log().Count(QStringLiteral("selectchanged"), QStringLiteral("option_check")), 1);
    EXPECT_TRUE(option->isChecked());

    // Options sharing a "group" are exclusive across containers; both ends report the change.
    auto* a = host->Find<QPushButton>(QStringLiteral("tab_a"));
    auto* b = host->Find<QPushButton>(QStringLiteral("tab_b"));
    QTest::mouseClick(a, Qt::LeftButton);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    // Clicking b unchecks a. Once focus notifications, which depend on focus handling, are
    // dropped, a reports "selectchanged" when checked, "click", and "selectchanged" again when b
    // takes over.
    QStringList fromA = Log().TypesFrom(QStringLiteral("tab_a"));
    fromA.removeIf([](const QString& type) { return type.endsWith(QLatin1String("focus")); });
    EXPECT_EQ(fromA, (QStringList{QStringLiteral("selectchanged"), QStringLiteral("click"),
                                  QStringLiteral("selectchanged")}));
}

TEST_F(NotifyTest, ComboSelectionArrivesAsItemSelectWithNewAndPreviousIndex)
{
    auto* combo = host->Find<QComboBox>(QStringLiteral("mode_combo"));
    combo->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    // Adding items to the empty combo makes item 0 current; clearing here drops that change, so
    // only the two key presses count.
    Log().Clear();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    // The index moves 0 to 1 to 2; the count matches "Mode_Combo" ignoring case.
    ASSERT_EQ(Log().Count(QStringLiteral("itemselect"), QStringLiteral("Mode_Combo")), 2);
    const TNotifyUI& last = Log().log.back();
    EXPECT_EQ(last.type, QStringLiteral("itemselect"));
    // The last notification carries the new index 2 in wParam and the previous index 1 in lParam.
    EXPECT_EQ(last.wParam, 2);
    EXPECT_EQ(last.lParam, 1);
}

TEST_F(NotifyTest, SliderDragSendsMoveValuesThenOneValueChanged)
{
    auto* slider = host->Find<QSlider>(QStringLiteral("level_slider"));
    const QPoint handle = SliderHandleCentre(slider);
    // A drag in five steps should yield at least two "movevaluechanged" while moving, and exactly
    // one "valuechanged", which is the last notification and carries the final value.
    DragMouse(slider, handle, QPoint(slider->width() / 2, handle.y()), 5);

    const QStringList types = Log().TypesFrom(QStringLiteral("level_slider"));
    ASSERT_FALSE(types.isEmpty());
    EXPECT_EQ(types.count(QStringLiteral("valuechanged")), 1);
    EXPECT_EQ(types.last(), QStringLiteral("valuechanged"));
    EXPECT_GE(types.count(QStringLiteral("movevaluechanged")), 2);
    EXPECT_GT(slider->value(), 30);
    EXPECT_EQ(Log().log.back().wParam, slider->value());
}

TEST_F(NotifyTest, SliderKeysSendValueChangedButValuesSetByCodeSendNothing)
{
    auto* slider = host->Find<QSlider>(QStringLiteral("level_slider"));
    slider->setValue(40);
    // A value set by code sends no notification at all.
    EXPECT_TRUE(Log().log.empty());

    slider->setFocus();
    Log().Clear();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(Log().TypesFrom(QStringLiteral("level_slider")), QStringList{QStringLiteral("valuechanged")});
    // The Right key moves the slider from 40 to 41, and the single "valuechanged" carries 41.
    EXPECT_EQ(Log().log.back().wParam, 41);

    // At the end of the range a key moves nothing and reports nothing; the next value set by code
    // stays silent too.
    slider->setValue(100);
    Log().Clear();
    QTest::keyClick(slider, Qt::Key_Right);
    slider->setValue(10);
    EXPECT_TRUE(Log().TypesFrom(QStringLiteral("level_slider")).isEmpty());
}

TEST_F(NotifyTest, FocusChangesArriveAsSetFocusAndKillFocus)
{
    auto* value = host->Find<QLineEdit>(QStringLiteral("value_edit"));
    auto* other = host->Find<QLineEdit>(QStringLiteral("other_edit"));
    value->setFocus(Qt::MouseFocusReason);
    other->setFocus(Qt::TabFocusReason);
    // Pending focus events are delivered before the log is read.
    QApplication::processEvents();
    const QStringList expected{QStringLiteral("setfocus:value_edit"), QStringLiteral("killfocus:value_edit"),
                               QStringLiteral("setfocus:other_edit")};
    QStringList seen;
    for (const TNotifyUI& msg : Log().log) {
        // Only senders ending in "_edit" are kept, so focus notifications from other controls do
        // not disturb the expected order of set, kill, set.
        if (msg.senderName.endsWith(QLatin1String("_edit")))
            seen.append(msg.type + QLatin1Char(':') + msg.senderName);
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(NotifyTest, TypingSendsTextChangedAndReturnSendsReturn)
{
    auto* edit = host->Find<QLineEdit>(QStringLiteral("value_edit"));
    edit->setFocus();
    Log().Clear();
    QTest::keyClicks(edit, QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Each typed character sends one "textchanged", and Return then sends "return".
    EXPECT_EQ(Log().TypesFrom(QStringLiteral("value_edit")),
              (QStringList{QStringLiteral("textchanged"), QStringLiteral("textchanged"),
                           QStringLiteral("return")}));
    edit->setText(QStringLiteral("set by code"));
    // setText from code adds no "textchanged", so the total stays at the 2 from typing.
    EXPECT_EQ(Log().Count(QStringLiteral("textchanged")), 2);
}

TEST_F(NotifyTest, ControlsAddedLaterAreConnectedAndUnnamedOnesStaySilent)
{
    auto* named = new QPushButton(QStringLiteral("late"), host->root);
    named->setObjectName(QStringLiteral("late_btn"));
    auto* unnamed = new QPushButton(QStringLiteral("anonymous"), host->root);
    // Processing events lets the host pick up the buttons created after the window was shown.
    QApplication::processEvents();
    named->click();
    unnamed->click();
    // Only the named button reports, because the sender name is the routing key; the unnamed one
    // sends nothing.
    ASSERT_EQ(Log().log.size(), 1u);
    EXPECT_EQ(Log().log[0].senderName, QStringLiteral("late_btn"));
}

TEST_F(NotifyTest, WindowInitIsSentOnceAfterTheFirstShow)
{
    // A separate host is built because the fixture's host has already been shown and its
    // windowinit cleared.
    LayoutHost fresh(TestLayout("controls_test.ui"));
    EXPECT_EQ(fresh.recorder.Count(QStringLiteral("windowinit")), 0);
    fresh.Show();
    fresh.window.hide();
    fresh.Show();
    QApplication::processEvents();
    // Showing, hiding and showing again still yields exactly one "windowinit", sent from the root
    // widget.
    ASSERT_EQ(fresh.recorder.Count(QStringLiteral("windowinit")), 1);
    EXPECT_EQ(fresh.recorder.First(QStringLiteral("windowinit")).senderName, QStringLiteral("root"));
}

TEST_F(NotifyTest, ControlTimersSendTimerWithTheirId)
{
    QWidget* label = host->Find(QStringLiteral("hint_label"));
    // Registers timer id 1055 with a 400 ms interval on the label; Interval reads the registration
    // back.
    ASSERT_TRUE(host->manager->SetTimer(label, 1055, 400));
    EXPECT_EQ(ControlTimers::Interval(label, 1055), 400);
    // Fire delivers a tick directly, so the test never waits; the "timer" notification carries the
    // id in wParam.
    ControlTimers::Fire(label, 1055);
    ASSERT_EQ(Log().Count(QStringLiteral("timer"), QStringLiteral("hint_label")), 1);
    EXPECT_EQ(Log().log.back().wParam, 1055);
    // The first KillTimer removes the registration, so Interval returns -1 and a second KillTimer
    // returns false; an interval of 0 is refused.
    EXPECT_TRUE(host->manager->KillTimer(label, 1055));
    EXPECT_EQ(ControlTimers::Interval(label, 1055), -1);
    EXPECT_FALSE(host->manager->KillTimer(label, 1055));
    EXPECT_FALSE(host->manager->SetTimer(label, 1, 0));
}

TEST(NotifyPumpTest, MessageMapRoutesByTypeAndVirtualWindowsTakeTheirControls)
{
    UiTestApplication();
    QWidget page;
    page.setProperty("virtualwnd", QStringLiteral("mainpage"));
    QPushButton inside(&page);
    QPushButton outside;

    CNotifyPump window;
    CNotifyPump mainPage;
    QStringList handled;
    window.SetHandler(QStringLiteral("click"),
                      [&](TNotifyUI&) { handled.append(QStringLiteral("window click")); });
    mainPage.SetHandler(QStringLiteral("click"),
                        [&](TNotifyUI&) { handled.append(QStringLiteral("page click")); });
    // Registering "MainPage" and then "mainpage" fails the second time, so virtual window names
    // are compared ignoring case.
    ASSERT_TRUE(window.AddVirtualWnd(QStringLiteral("MainPage"), &mainPage));
    EXPECT_FALSE(window.AddVirtualWnd(QStringLiteral("mainpage"), &mainPage)) << "names are unique";

    // Builds a notification the way the manager does: it walks up from the sender to the nearest
    // ancestor with a "virtualwnd" property and records that name.
    auto message = [](QWidget* sender, const QString& type) {
        TNotifyUI msg;
        msg.type = type;
        msg.sender = sender;
        for (QWidget* w = sender; w != nullptr; w = w->parentWidget()) {
            if (!w->property("virtualwnd").toString().isEmpty()) {
                msg.virtualWnd = w->property("virtualwnd").toString();
                break;
            }
        }
        return msg;
    };
    TNotifyUI fromInside = message(&inside, QStringLiteral("click"));
    TNotifyUI fromOutside = message(&outside, QStringLiteral("click"));
    TNotifyUI unmapped = message(&outside, QStringLiteral("itemclick"));
    // The click from inside the page is handled only by mainPage, and the click from outside only
    // by window. "itemclick" has no handler anywhere, so NotifyPump returns false.
    EXPECT_TRUE(window.NotifyPump(fromInside));
    EXPECT_TRUE(window.NotifyPump(fromOutside));
    EXPECT_FALSE(window.NotifyPump(unmapped));
    EXPECT_EQ(handled, (QStringList{QStringLiteral("page click"), QStringLiteral("window click")}));

    // Once the virtual window is removed, the same inside click falls back to window's own
    // handler.
    ASSERT_TRUE(window.RemoveVirtualWnd(QStringLiteral("mainpage")));
    EXPECT_TRUE(window.NotifyPump(fromInside));
    EXPECT_EQ(handled.last(), QStringLiteral("window click"));
}

TEST_F(NotifyTest, ManagerFillsTheVirtualWindowOfTheSender)
{
    QWidget* panel = host->Find(QStringLiteral("device_key_light"));
    panel->setProperty("virtualwnd", QStringLiteral("mainpage"));
    // "key_2" lies inside the panel in this layout, so the manager fills virtualWnd from the
    // panel's property.
    SendNotify(host->Find(QStringLiteral("key_2")), QStringLiteral("click"));
    ASSERT_EQ(Log().log.size(), 1u);
    EXPECT_EQ(Log().log[0].virtualWnd, QStringLiteral("mainpage"));
}

TEST_F(NotifyTest, NotifierRemovedWhileAnotherRunsGetsNothingMore)
{
    int secondCalls = 0;
    int secondId = 0;
    // secondId is captured by reference and assigned before the click, so the first notifier
    // removes the real second notifier.
    const int firstId =
        host->manager->AddNotifier([&](TNotifyUI&) { host->manager->RemoveNotifier(secondId); });
    secondId = host->manager->AddNotifier([&](TNotifyUI&) { ++secondCalls; });
    host->Find<QPushButton>(QStringLiteral("click_btn"))->click();
    // The second notifier is removed during the dispatch of this very click, and it is not called
    // for it.
    EXPECT_EQ(secondCalls, 0);
    host->manager->RemoveNotifier(firstId); // it uses this test's locals
}

} // namespace
} // namespace t47::test
