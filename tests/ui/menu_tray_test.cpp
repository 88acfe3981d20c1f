// Pop-up menus from menu files report the chosen item's name, user data and text; menus open at the
// requested corner; the tray icon reports clicks to its window, and without a system tray the window
// is minimised instead of hidden so that it stays reachable.

#include "UiTestSupport.h"

#include "ui/CMenuWnd.h"
#include "ui/CTrayIcon.h"
#include "ui/WindowImplBase.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace t47::test {
namespace {

using namespace t47::ui;

// Passes an empty probe after each test, so a probe installed by one test does not carry into the
// next.
class MenuTrayTest : public UiTest
{
  protected:
    void TearDown() override { CTrayIcon::SetSystemTrayProbe({}); }
};

// Owner window that appends every custom message to messages and marks it handled, so tests can
// count and inspect what the menu or tray sent it.
class MessageWindow : public WindowImplBase
{
  public:
    QString GetWindowClassName() const override { return QStringLiteral("MessageWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("XML_MSG"); }
    QList<WindowMessage> messages;

  protected:
    qintptr HandleCustomMessage(WindowMessage& msg, bool& handled) override
    {
        messages.append(msg);
        handled = true;
        return 0;
    }
};

// Depth-first search through a menu's actions and their submenus, comparing object names; it
// returns the first match or nullptr, and it reaches items nested in submenus.
QAction* FindAction(QMenu* menu, const QString& name)
{
    for (QAction* action : menu->actions()) {
        if (action->objectName() == name)
            return action;
        if (action->menu() != nullptr) {
            if (QAction* inner = FindAction(action->menu(), name))
                return inner;
        }
    }
    return nullptr;
}

// Triggering "exit" emits menuClicked once, with the item's name and translated text. The owner is
// checked only after processEvents, which lets a queued message arrive. It must then hold exactly
// one UM_MENU_CLICK carrying the same command.
TEST_F(MenuTrayTest, TrayMenuReportsTheChosenItemToItsOwner)
{
    MessageWindow owner;
    ASSERT_TRUE(owner.Create());
    CMenuWnd* menu = CMenuWnd::CreateMenu(QStringLiteral("menu.xml"), &owner, QPoint(300, 300),
                                          kMenuAlignLeft | kMenuAlignTop);
    ASSERT_NE(menu, nullptr);
    QSignalSpy chosen(menu, &CMenuWnd::menuClicked);
    QAction* exit = FindAction(menu->GetMenu(), QStringLiteral("exit"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), QStringLiteral("Exit"));

    exit->trigger();
    ASSERT_EQ(chosen.size(), 1);
    // The first front() is the argument list of the first emission, and the second front() is its
    // first argument, the MenuCmd.
    const MenuCmd command = chosen.front().front().value<MenuCmd>();
    EXPECT_EQ(command.name, QStringLiteral("exit"));
    EXPECT_EQ(command.text, QStringLiteral("Exit"));

    QApplication::processEvents();
    ASSERT_EQ(owner.messages.size(), 1);
    EXPECT_EQ(owner.messages[0].id, UM_MENU_CLICK);
    EXPECT_EQ(owner.messages[0].payload.value<MenuCmd>().name, QStringLiteral("exit"));
}

// Builds a menu from a file written into a temporary folder. The nested item's text key is
// translated to "Click", its userdata comes back as the same string, and "plain words" is not a
// key, so it is shown as written. enabled="false" leaves that action disabled.
TEST_F(MenuTrayTest, MacroMenuItemsInSubMenusReportNameUserDataAndText)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("menu_test.xml"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<Menu><MenuElement text=\"mouse_key_left\">"
              "<MenuElement name=\"left_click\" text=\"macro_menu_click_text\" userdata=\"0x201\"/>"
              "</MenuElement><Separator/><MenuElement name=\"off\" text=\"plain words\" "
              "enabled=\"false\"/></Menu>");
    out.close();

    std::unique_ptr<QMenu> menu = CMenuWnd::BuildMenu(file);
    ASSERT_TRUE(menu);
    const MenuCmd click = CMenuWnd::CommandOf(FindAction(menu.get(), QStringLiteral("left_click")));
    EXPECT_EQ(click.name, QStringLiteral("left_click"));
    EXPECT_EQ(click.userData, QStringLiteral("0x201"));
    EXPECT_EQ(click.text, QStringLiteral("Click"));
    EXPECT_FALSE(FindAction(menu.get(), QStringLiteral("off"))->isEnabled());
    EXPECT_EQ(FindAction(menu.get(), QStringLiteral("off"))->text(), QStringLiteral("plain words"));

    // Every listed name must appear somewhere in the macro menu; FindAction also searches
    // submenus, so depth does not matter.
    std::unique_ptr<QMenu> macro = CMenuWnd::BuildMenu(QStringLiteral("XML\\Menus\\macro_action_menu.xml"));
    ASSERT_TRUE(macro);
    for (const char* name : {"redio_previous_record_time",
                             "redio_previous_constant_time",
                             "redio_previous_ignore_time",
                             "redio_later_record_time",
                             "redio_later_constant_time",
                             "redio_later_ignore_time",
                             "macro_action_edit",
                             "left_down",
                             "left_up",
                             "left_click",
                             "middle_down",
                             "middle_up",
                             "middle_click",
                             "right_down",
                             "right_up",
                             "right_click",
                             "forward_down",
                             "forward_up",
                             "forward_click",
                             "back_down",
                             "back_up",
                             "back_click"})
        EXPECT_NE(FindAction(macro.get(), QLatin1String(name)), nullptr) << name;
}

// A truncated file and a file that does not exist both build no menu. CreateMenu on the truncated
// file returns nullptr even without an owner.
TEST_F(MenuTrayTest, MissingOrMalformedMenuFileBuildsNoMenu)
{
    QTemporaryDir folder;
    const QString broken = folder.filePath(QStringLiteral("broken.xml"));
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<Menu><MenuElement name=\"a\"");
    out.close();
    EXPECT_FALSE(CMenuWnd::BuildMenu(broken));
    EXPECT_FALSE(CMenuWnd::BuildMenu(QStringLiteral("XML\\Menus\\none.xml")));
    EXPECT_EQ(CMenuWnd::CreateMenu(broken, nullptr, QPoint(), 0), nullptr);
}

// The menu is 100x60 and the screen is 1000x800. Right|Bottom at (300, 300) puts the top-left at
// (300-100, 300-60) = (200, 240). Left|Top at (980, 790) would reach (1080, 850), so it is pulled
// back to (900, 740). Right|Bottom at (20, 10) would start at (-80, -50) and is clamped to (0, 0).
TEST_F(MenuTrayTest, AlignmentPutsTheNamedCornerOfTheMenuAtThePoint)
{
    const QSize menu(100, 60);
    const QRect screen(0, 0, 1000, 800);
    const struct
    {
        int alignment;
        QPoint point, topLeft;
    } cases[] = {
        {kMenuAlignLeft | kMenuAlignTop, {300, 300}, {300, 300}},
        {kMenuAlignRight | kMenuAlignBottom, {300, 300}, {200, 240}}, // 24: taskbar at the bottom or right
        {kMenuAlignLeft | kMenuAlignBottom, {300, 300}, {300, 240}},  // 18: taskbar at the left
        {kMenuAlignRight | kMenuAlignTop, {300, 300}, {200, 300}},    // 12: taskbar at the top
        {kMenuAlignLeft | kMenuAlignTop, {980, 790}, {900, 740}},     // kept on the screen
        {kMenuAlignRight | kMenuAlignBottom, {20, 10}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMenuWnd::PlaceMenu(menu, c.point, c.alignment, screen), c.topLeft) << c.alignment;
}

TEST_F(MenuTrayTest, TrayClicksReachTheOwnerAsMouseMessages)
{
    // The probe reports a system tray, so CreateTrayIcon can show an icon.
    CTrayIcon::SetSystemTrayProbe([] { return true; });
    MessageWindow owner;
    ASSERT_TRUE(owner.Create());
    CTrayIcon tray;
    tray.CreateTrayIcon(&owner, QIcon(), QStringLiteral("T-47 Mechanical keyboard"));
    const struct
    {
        QSystemTrayIcon::ActivationReason reason;
        qintptr mouse;
    } cases[] = {
        {QSystemTrayIcon::Trigger, kMouseLeftButtonUp},
        {QSystemTrayIcon::Context, kMouseRightButtonUp},
        {QSystemTrayIcon::DoubleClick, kMouseLeftButtonDoubleClick},
    };
    // Messages are cleared on each pass, so exactly one UM_TRAY_NOTIFY must follow each reason.
    // Its lParam gives the mouse code: Trigger is a left-button release, Context a right-button
    // release, and DoubleClick a left double click.
    for (const auto& c : cases) {
        owner.messages.clear();
        tray.HandleActivation(c.reason);
        QApplication::processEvents();
        ASSERT_EQ(owner.messages.size(), 1);
        EXPECT_EQ(owner.messages[0].id, UM_TRAY_NOTIFY);
        EXPECT_EQ(owner.messages[0].lParam, c.mouse);
    }
    tray.DeleteTrayIcon();
    EXPECT_FALSE(tray.IsVisible());
}

TEST_F(MenuTrayTest, WithoutASystemTrayTheWindowIsMinimisedInsteadOfHidden)
{
    QWidget window;
    window.show();

    // With the probe reporting no tray, creating the icon fails and it stays invisible; owner is
    // not even created here.
    CTrayIcon::SetSystemTrayProbe([] { return false; });
    MessageWindow owner;
    CTrayIcon tray;
    EXPECT_FALSE(tray.CreateTrayIcon(&owner, QIcon(), QStringLiteral("tip")));
    EXPECT_FALSE(tray.IsVisible());
    CTrayIcon::HideWindow(&window);
    EXPECT_TRUE(window.isVisible()) << "still on the task bar";
    EXPECT_TRUE(window.isMinimized());

    // The window is restored first, so the second HideWindow starts from a normal state; with a
    // tray available it really hides the window.
    window.showNormal();
    CTrayIcon::SetSystemTrayProbe([] { return true; });
    CTrayIcon::HideWindow(&window);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace t47::test
