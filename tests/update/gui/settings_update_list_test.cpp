// The settings window opened from the main window lists the program and every connected device
// with its firmware version, and claims nothing it has not learnt from an update server.

#include "app/MainWindowFixture.h"
#include "update/LoopbackServer.h"
#include "update/UpdateTestSupport.h"

#include "app/CAboutWnd.h"
#include "app/CSetWnd.h"
#include "ui/CUpdateInfoListItemUI.h"
#include "ui/LanguageText.h"
#include "ui/SkinStyle.h"
#include "update/UpdateCheck.h"

#include <QCheckBox>
#include <QLabel>

namespace t47::test {
namespace {

// Tab rows of the main window by device kind, not by plug order: the first test plugs the keyboard
// first and still waits for it on row 1.
constexpr int kMouseRow = 0;
constexpr int kKeyboardRow = 1;

// Each test starts from a main window built without an update server address, so a settings window
// it opens has nowhere to ask unless the test sets the variable itself.
class SettingsUpdateListTest : public MainWindowTest
{
  protected:
    // The environment is process-wide, so a variable left set by an earlier test would otherwise
    // reach the new main window.
    void SetUp() override
    {
        // No update server: this build's default, and nothing leaves the machine.
        qunsetenv(kUpdateServerVariable);
        // Runs after the unset, so whatever the main window starts while it is built already sees
        // no server.
        MainWindowTest::SetUp();
    }
};

TEST_F(SettingsUpdateListTest, ListsTheProgramAndEachConnectedDeviceWithItsVersion)
{
    auto keyboard = sim::PlugKeyboard(backend);
    auto mouse = sim::PlugMouse(backend);
    // Both tabs must be shown before the settings window opens, or it could list fewer devices
    // than expected.
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow) && TabShown(kMouseRow); }));

    window->ApplyLanguage(1); // English
    window->OpenSettings(true);
    CSetWnd* settings = window->SettingsWindow();
    ASSERT_NE(settings, nullptr);
    // Even with no address the check ends; it just ends with no row answered.
    ASSERT_TRUE(Pump([settings] { return settings->Updates().CheckFinished(); }));

    std::vector<std::pair<QString, QString>> rows;
    // The loop stops at the first missing row, so it collects the whole list, whatever its length.
    for (int i = 0; settings->UpdateRowItem(i) != nullptr; ++i)
        rows.emplace_back(settings->UpdateRowItem(i)->GetItemName(), settings->UpdateRowItem(i)->GetInstalledVersion());
    const std::vector<std::pair<QString, QString>> expected = {
        {"Keyboard MW7", "V0105"}, {"Mouse Q38", "V0210"}, {"Program", ProgramVersionText()}};
    EXPECT_EQ(rows, expected);

    // Nothing was checked, and the window says so instead of offering updates.
    for (int i = 0; i < int(expected.size()); ++i) {
        // The row's status is read from its label, found by object name.
        auto* status = settings->UpdateRowItem(i)->findChild<QLabel*>(QStringLiteral("update_state_text"));
        EXPECT_EQ(status->text(), "Could not be checked");
        // A row nobody answered offers no tick, so it cannot be picked for an update.
        EXPECT_FALSE(settings->UpdateRowItem(i)->IsCheckEnabled());
    }
    QWidget* statusText = settings->FindControl(QStringLiteral("Update_Status_text"));
    EXPECT_EQ(ui::GetControlText(statusText), "No update information could be obtained");
    // The notice and the update button stay hidden, since nothing was found to offer.
    EXPECT_FALSE(settings->FindControl(QStringLiteral("update_tishi_layout"))->isVisibleTo(settings));
    EXPECT_FALSE(settings->FindControl(QStringLiteral("update_fw_and_ap"))->isVisibleTo(settings));

    // A language switch while the window is open translates the rows and the status anew.
    window->ApplyLanguage(0);
    // The same row items are retranslated in place, so the pointers taken earlier stay valid.
    EXPECT_EQ(settings->UpdateRowItem(0)->GetItemName(), "键盘 MW7");
    EXPECT_EQ(settings->UpdateRowItem(2)->GetItemName(), "软件");
    EXPECT_EQ(ui::GetControlText(statusText), "无法获取更新信息");
    // Screenshots only when the folder variable is set; processEvents lets pending repaints land
    // before the grab.
    if (const QByteArray folder = qgetenv("T47_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QCoreApplication::processEvents();
        settings->grab().save(QString::fromUtf8(folder) + QStringLiteral("/settings_update_devices_zh.png"));
    }

    window->CloseSecondaryWindows();
    // The window goes away later, not inside the call, hence the pump until the pointer is null.
    ASSERT_TRUE(Pump([this] { return window->SettingsWindow() == nullptr; }));
}

TEST_F(SettingsUpdateListTest, AnInstallationReportedOnTheBusKeepsTheWindowOpenUntilItEnds)
{
    // Without proxy variables the request goes straight to the loopback server.
    ClearProxyEnvironment();
    // The server knows a newer mouse firmware; everything else is current.
    LoopbackServer server([](const HttpRequestSeen& request) {
        // A request body containing "Zelta_2_" is the mouse's.
        const bool mouse = request.body.find("Zelta_2_") != std::string::npos;
        const size_t at = request.body.find("version=");
        // Takes the text after "version=" up to the body's closing zero byte, e.g.
        // "...version=0210\0" gives "0210".
        const std::string asked = request.body.substr(at + 8, request.body.find('\0', at) - at - 8);
        // The mouse is told of 0211; every other row gets its own version back, so only the mouse
        // needs an update.
        return HttpReply{200, R"({"version":")" + (mouse ? std::string("0211") : asked) + R"("})"};
    });
    // Set before opening; unset once the check is over, so later tests start without it.
    qputenv(kUpdateServerVariable, QByteArray::fromStdString(server.Address()));
    auto mouse = sim::PlugMouse(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kMouseRow); }));

    window->ApplyLanguage(1);
    window->OpenSettings(false);
    CSetWnd* settings = window->SettingsWindow();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(Pump([settings] { return settings->Updates().CheckFinished(); }));
    qunsetenv(kUpdateServerVariable);
    // Only the mouse is plugged, so the list is the mouse then the program, and the mouse row is
    // 0.
    ASSERT_EQ(settings->Updates().Status(), update_status::kAvailable);
    // Opens the confirmation with the update button, then confirms, so the mouse row waits for an
    // installer.
    settings->PaintManager().SendNotify(settings->FindControl(QStringLiteral("update_fw_and_ap")), QStringLiteral("click"));
    settings->PaintManager().SendNotify(settings->FindControl(QStringLiteral("update_OK_btn")), QStringLiteral("click"));

    BusMessage progress;
    progress.name = busname::kSettingsRelay;
    progress.wParam = kInstallProgress;
    progress.lParam = 70;
    // The main window passes the bus message on to the open settings window, which is what sets
    // the row's progress.
    window->OnBusMessage(progress);
    EXPECT_EQ(settings->Updates().Rows()[0].progress, 70);
    // The tray's "exit" and the main window's hiding close the small windows: not this one now.
    window->CloseSecondaryWindows();
    // Lets any deferred close run before the check that the window is still there.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->SettingsWindow(), settings);

    // A copy keeps the bus name; only the message kind changes.
    BusMessage done = progress;
    done.wParam = kInstallRowDone;
    window->OnBusMessage(done);
    // The finished row now shows the version the server offered, "V" plus the four digits.
    EXPECT_EQ(settings->UpdateRowItem(0)->GetInstalledVersion(), "V0211");
    window->CloseSecondaryWindows();
    ASSERT_TRUE(Pump([this] { return window->SettingsWindow() == nullptr; }));
}

TEST_F(SettingsUpdateListTest, AnAnsweredUpToDateCheckClearsTheSettingsButtonsBadge)
{
    ClearProxyEnvironment();
    // Every row gets its own version back, so the whole list is up to date.
    LoopbackServer server([](const HttpRequestSeen& request) {
        const size_t at = request.body.find("version=");
        return HttpReply{200, R"({"version":")" + request.body.substr(at + 8, request.body.find('\0', at) - at - 8) + R"("})"};
    });
    QWidget* button = Find("setbtn");
    ASSERT_NE(button, nullptr);
    // The badge is set by hand so that the test can see the check clear it.
    ui::SetStyleState(button, "badge", true);
    qputenv(kUpdateServerVariable, QByteArray::fromStdString(server.Address()));
    window->OpenSettings(true);
    // Unset right after opening, so the address must already be taken when the window opens.
    qunsetenv(kUpdateServerVariable);
    CSetWnd* settings = window->SettingsWindow();
    ASSERT_TRUE(Pump([settings] { return settings->Updates().CheckFinished(); }));
    EXPECT_EQ(settings->Updates().Status(), update_status::kUpToDate);
    // A check that was answered and found nothing new takes the badge off the settings button.
    EXPECT_FALSE(button->property("badge").toBool());
    window->CloseSecondaryWindows();
    ASSERT_TRUE(Pump([this] { return window->SettingsWindow() == nullptr; }));
}

} // namespace
} // namespace t47::test
