// Toolkit windows: the message box's results, button sets, texts and placement, and the window
// base's layout, message map, messages, closing and modal run.

#include "UiTestSupport.h"

#include "ui/CMsgWnd.h"
#include "ui/LanguageText.h"
#include "ui/NotifyTypes.h"
#include "ui/WindowImplBase.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace t47::test {
namespace {

using namespace t47::ui;

// Each test gets a shown owner widget, so message boxes and child windows have a visible parent to
// sit on.
class WindowTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A fixed on-screen rectangle gives the centring check a known owner position.
        owner.setGeometry(100, 80, 800, 560);
        owner.show();
    }

    QWidget owner;
};

CMsgWnd* OpenBox(QWidget& owner)
{
    // Message boxes are created as children of their owner, so the first CMsgWnd child is the open
    // box. nullptr means none is open yet.
    return owner.findChild<CMsgWnd*>();
}

// Runs `act` on the box once the modal loop runs, and returns the box's result.
int RunBox(QWidget& owner, int buttons, const std::function<void(CMsgWnd*)>& act)
{
    // MessageBox blocks in its modal loop, so this zero-delay timer fires only once that loop
    // runs. act is captured by copy because RunBox's reference parameter is out of scope by then.
    // Using owner as the context drops the timer if owner is destroyed.
    QTimer::singleShot(0, &owner, [&owner, act] {
        if (CMsgWnd* box = OpenBox(owner))
            act(box);
    });
    // The empty title keeps the layout's own title, false selects plain text, and 96 is an
    // accepted DPI.
    return CMsgWnd::MessageBox(&owner, {}, QStringLiteral("message_text_22"), false, 96, buttons);
}

void ClickNamed(CMsgWnd* box, const char* name)
{
    // ASSERT_NE inside a void helper only returns from ClickNamed, so a missing button skips the
    // click and the box stays open.
    auto* button = box->FindControl<QPushButton>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST_F(WindowTest, MessageBoxReturnsOneOnlyThroughConfirm)
{
    const struct
    {
        const char* how;
        std::function<void(CMsgWnd*)> act;
        int expected;
    } cases[] = {
        {"confirm_btn", [](CMsgWnd* box) { ClickNamed(box, "confirm_btn"); }, 1},
        {"cancel_btn", [](CMsgWnd* box) { ClickNamed(box, "cancel_btn"); }, 0},
        {"closebtn", [](CMsgWnd* box) { ClickNamed(box, "closebtn"); }, 0},
        {"Escape", [](CMsgWnd* box) { QTest::keyClick(box, Qt::Key_Escape); }, 0},
        {"closed by the desktop", [](CMsgWnd* box) { box->close(); }, 0},
    };
    for (const auto& c : cases) {
        // Every way of ending the box is tried with both button sets.
        for (int buttons : {CMsgWnd::kButtonsConfirm, CMsgWnd::kButtonsConfirmCancel}) {
            if (std::string(c.how) == "cancel_btn" && buttons == CMsgWnd::kButtonsConfirm)
                continue; // hidden then
            // Only confirm gives 1. Cancel, the close button, Escape and a close from the desktop
            // all give 0.
            EXPECT_EQ(RunBox(owner, buttons, c.act), c.expected) << c.how << " with buttons " << buttons;
        }
    }
}

TEST_F(WindowTest, MessageBoxShowsTranslatedKeysTheButtonSetAndSitsCentredOnItsOwner)
{
    QString title;
    QString text;
    bool cancelVisible = true;
    bool confirmVisible = false;
    QPoint boxCentre;
    Qt::TextFormat format = Qt::AutoText;
    int dpi = 0;
    // inspect records what the open box shows and then ends it with Close(0), so the blocking
    // MessageBox call returns before the expectations run.
    const auto inspect = [&](CMsgWnd* box) {
        title = box->FindControl<QLabel>(QStringLiteral("MessageTitle"))->text();
        auto* textLabel = box->FindControl<QLabel>(QStringLiteral("MessageText"));
        text = textLabel->text();
        format = textLabel->textFormat();
        cancelVisible = box->FindControl(QStringLiteral("cancel_btn"))->isVisible();
        confirmVisible = box->FindControl(QStringLiteral("confirm_btn"))->isVisible();
        boxCentre = box->frameGeometry().center();
        dpi = box->GetDPI();
        box->Close(0);
    };

    QTimer::singleShot(0, &owner, [&] { inspect(OpenBox(owner)); });
    // The text key "message_text_4" is translated to "Delete this macro?", and 144 is an accepted
    // DPI value.
    CMsgWnd::MessageBox(&owner, {}, QStringLiteral("message_text_4"), false, 144, CMsgWnd::kButtonsConfirm);
    EXPECT_EQ(title, QStringLiteral("Notice")) << "an empty title keeps the layout's";
    EXPECT_EQ(text, QStringLiteral("Delete this macro?"));
    // Passing false for the rich-text flag gives PlainText, while the second call passes true and
    // gets RichText.
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_FALSE(cancelVisible);
    EXPECT_TRUE(confirmVisible);
    // A tolerance of two pixels allows for rounding when the box and owner sizes differ by an odd
    // amount.
    EXPECT_LE((boxCentre - owner.frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(dpi, 144);

    QTimer::singleShot(0, &owner, [&] { inspect(OpenBox(owner)); });
    // The title key is translated here just as the first call's text key was, and 100 is not an
    // accepted DPI.
    CMsgWnd::MessageBox(&owner, QStringLiteral("menu_about_text"), QStringLiteral("<b>bold</b>"), true, 100,
                        CMsgWnd::kButtonsConfirmCancel);
    EXPECT_EQ(title, QStringLiteral("About"));
    EXPECT_EQ(format, Qt::RichText);
    EXPECT_TRUE(cancelVisible);
    EXPECT_EQ(dpi, 96) << "a DPI outside the allowed values is taken as 96";
}

TEST_F(WindowTest, MessageBoxWhoseOwnerGoesAwayEndsWithZero)
{
    // doomed is deliberately raw. The timer deletes it from inside the modal loop, with the
    // fixture owner's window as context so the timer outlives doomed.
    auto* doomed = new QWidget;
    doomed->show();
    QTimer::singleShot(0, this->owner.window(), [doomed] { delete doomed; });
    // Even with its owner deleted mid-loop, the modal call returns, and with 0.
    EXPECT_EQ(CMsgWnd::MessageBox(doomed, {}, QStringLiteral("message_text_22"), false, 96, 1), 0);
}

TEST_F(WindowTest, AsyncMessageBoxReportsItsResultAndGoesAway)
{
    int result = -1;
    // The QPointer becomes null when the box deletes itself, which lets the test observe its
    // disappearance safely.
    QPointer<CMsgWnd> box =
        CMsgWnd::MessageBoxAsync(&owner, {}, QStringLiteral("message_text_7"), false, 96,
                                 CMsgWnd::kButtonsConfirmCancel, [&](int r) { result = r; });
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(result, -1) << "returns before the user answers";
    ClickNamed(box, "confirm_btn");
    EXPECT_EQ(result, 1);
    // The box removes itself through deferred deletion after reporting, and flushing
    // DeferredDelete events makes that happen now.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(box);
}

TEST_F(WindowTest, MessageBoxWithoutItsLayoutConfirmsNothing)
{
    QTemporaryDir empty;
    QDir(empty.path()).mkpath(QStringLiteral("skin"));
    // The data folder has an empty skin folder, so the message box layout cannot be found. The
    // modal call then returns 0, and the asynchronous one returns nullptr yet still reports 0 to
    // its callback.
    SetDataFolderOverride(empty.path());
    EXPECT_EQ(CMsgWnd::MessageBox(&owner, {}, QStringLiteral("message_text_22"), false, 96, 1), 0);
    int result = -1;
    EXPECT_EQ(CMsgWnd::MessageBoxAsync(&owner, {}, {}, false, 96, 1, [&](int r) { result = r; }), nullptr);
    EXPECT_EQ(result, 0);
}

// ---- window base

class TestWindow : public WindowImplBase
{
  public:
    using WindowImplBase::WindowImplBase;
    // The class name and layout are supplied by the subclass hooks that WindowImplBase calls when
    // it builds the window.
    QString GetWindowClassName() const override { return QStringLiteral("TestWnd"); }
    QString GetSkinFile() const override { return m_layout; }

    // Tests replace m_layout before Create to build a different or missing layout.
    QString m_layout = TestLayout("controls_test.ui");
    // CanClose answers with this value, so a test can make Close refuse.
    bool m_allowClose = true;
    // Counts InitWindow calls so the test can check that a repeated Create does not run it again.
    int m_initCalls = 0;
    // Each notification is recorded as "type:sender", for example "click:closebtn".
    QStringList m_notified;
    QList<WindowMessage> m_messages;

  protected:
    // Only counts calls, without setting anything up.
    void InitWindow() override { ++m_initCalls; }
    QWidget* CreateControl(const QString& name, QWidget* parent) override
    {
        // Mirrors the layout test's callback, so the custom LightSetControlUI element becomes a
        // QLabel inside the window.
        return name == QLatin1String("LightSetControlUI") ? new QLabel(QStringLiteral("panel"), parent)
                                                          : nullptr;
    }
    void Notify(TNotifyUI& msg) override
    {
        m_notified.append(msg.type + QLatin1Char(':') + msg.senderName);
        // Passing the notification on keeps the base class's own handling of it.
        WindowImplBase::Notify(msg);
    }
    qintptr HandleCustomMessage(WindowMessage& msg, bool& handled) override
    {
        m_messages.append(msg);
        handled = true;
        // Returning wParam + lParam lets SendMessage's result be checked, for example 2 + 5 gives
        // 7.
        return msg.wParam + msg.lParam;
    }
    bool CanClose() override { return m_allowClose; }
};

TEST_F(WindowTest, WindowBuildsItsLayoutWithItsOwnControlsAndRunsInitOnce)
{
    TestWindow window;
    ASSERT_TRUE(window.Create());
    // A second Create still reports success, and InitWindow stays at one call.
    ASSERT_TRUE(window.Create());
    EXPECT_EQ(window.m_initCalls, 1);
    // The lookup ignores case and finds the QLabel built by the window's own CreateControl.
    EXPECT_NE(window.FindControl<QLabel>(QStringLiteral("LIGHT_PANEL")), nullptr);
    EXPECT_EQ(window.GetRoot()->objectName(), QStringLiteral("root"));

    TestWindow missing;
    missing.m_layout = QStringLiteral("XML\\no_such.xml");
    // A layout that cannot be found makes Create fail and leaves the window uncreated.
    EXPECT_FALSE(missing.Create());
    EXPECT_FALSE(missing.IsCreated());
}

TEST_F(WindowTest, MessageMapTakesItsTypesBeforeTheSystemButtons)
{
    TestWindow window;
    ASSERT_TRUE(window.Create());
    window.show();
    QStringList mapped;
    // The message map gets the click before the built-in handling of system buttons such as
    // closebtn.
    window.MessageMap().SetHandler(QStringLiteral("click"),
                                   [&](TNotifyUI& msg) { mapped.append(msg.senderName); });
    auto* close = new QPushButton(window.GetRoot());
    close->setObjectName(QStringLiteral("closebtn"));
    // HookTree connects a widget added after the build, so its clicks turn into notifications.
    window.PaintManager().HookTree(close);

    // The mapped handler sees the click, the window stays open, and Notify still records it.
    close->click();
    EXPECT_EQ(mapped, QStringList{QStringLiteral("closebtn")});
    EXPECT_TRUE(window.isVisible()) << "the map took the click";
    EXPECT_TRUE(window.m_notified.contains(QStringLiteral("click:closebtn")));

    // An empty handler removes the mapping, so the button's built-in close runs.
    window.MessageMap().SetHandler(QStringLiteral("click"), {});
    close->click();
    EXPECT_FALSE(window.isVisible()) << "without a mapping closebtn closes the window";
    // A close through closebtn leaves 0 as the window's result.
    EXPECT_EQ(window.GetResult(), 0);
}

TEST_F(WindowTest, PostedMessagesArriveLaterAndSentOnesAtOnce)
{
    auto* window = new TestWindow;
    ASSERT_TRUE(window->Create());
    // SendMessage runs HandleCustomMessage at once and returns its value, 2 + 5 = 7.
    EXPECT_EQ(window->SendMessage(3089, 2, 5), 7);
    window->PostMessage(1145, 0, 0, QVariant::fromValue(QStringLiteral("payload")));
    // Right after posting, only the sent message has arrived, and the posted one waits for event
    // processing.
    ASSERT_EQ(window->m_messages.size(), 1);
    QApplication::processEvents();
    ASSERT_EQ(window->m_messages.size(), 2);
    EXPECT_EQ(window->m_messages[1].id, 1145u);
    EXPECT_EQ(window->m_messages[1].payload.toString(), QStringLiteral("payload"));

    window->PostMessage(1, 0, 0);
    // The processEvents that follows runs with a message still queued for the deleted window.
    delete window; // the queued message goes with it
    QApplication::processEvents();
}

TEST_F(WindowTest, RefusedCloseKeepsTheWindowAndModalRunReturnsTheCloseResult)
{
    TestWindow window(&owner);
    ASSERT_TRUE(window.Create());
    window.show();
    window.m_allowClose = false;
    // When CanClose refuses, Close returns false and the window stays shown.
    EXPECT_FALSE(window.Close(3));
    EXPECT_TRUE(window.isVisible());
    window.m_allowClose = true;

    // Closing from inside the modal loop with 7 ends ShowModal with that value.
    QTimer::singleShot(0, &window, [&] { window.Close(7); });
    EXPECT_EQ(window.ShowModal(), 7);
    EXPECT_FALSE(window.isVisible());

    // A plain close(), as the desktop would do it, ends the modal run with 0.
    QTimer::singleShot(0, &window, [&] { window.close(); });
    EXPECT_EQ(window.ShowModal(), 0) << "closed by the desktop";
}

TEST_F(WindowTest, MaximiseAndRestoreButtonsSwapWithTheWindowState)
{
    TestWindow window;
    window.m_layout = QStringLiteral("setwnd.xml");
    ASSERT_TRUE(window.Create());
    window.show();
    QWidget* maximise = window.FindControl(QStringLiteral("maxbtn"));
    QWidget* restore = window.FindControl(QStringLiteral("restorebtn"));
    // The settings layout starts with maxbtn hidden, so the test shows it first to watch the swap.
    EXPECT_FALSE(maximise->isVisible()) << "the settings window offers no maximising";
    maximise->show();
    EXPECT_TRUE(maximise->isVisible());
    EXPECT_FALSE(restore->isVisible());
    // processEvents lets the window-state change reach the window before button visibility is
    // checked.
    window.showMaximized();
    QApplication::processEvents();
    EXPECT_FALSE(maximise->isVisible());
    EXPECT_TRUE(restore->isVisible());
    window.showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(maximise->isVisible());
}

} // namespace
} // namespace t47::test
