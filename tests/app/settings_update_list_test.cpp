// The settings window opened from the main window lists the program and every connected device
// with its firmware version, and claims nothing it has not learnt from an update server.

#include "MainWindowFixture.h"

#include "app/CSetWnd.h"
#include "ui/CUpdateInfoListItemUI.h"
#include "ui/LanguageText.h"
#include "update/UpdateCheck.h"

#include <QLabel>

namespace t47::test {
namespace {

constexpr int kMouseRow = 0;
constexpr int kKeyboardRow = 1;

class SettingsUpdateListTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        // No update server: this build's default, and nothing leaves the machine.
        qunsetenv(kUpdateServerVariable);
        MainWindowTest::SetUp();
    }
};

TEST_F(SettingsUpdateListTest, ListsTheProgramAndEachConnectedDeviceWithItsVersion)
{
    auto keyboard = sim::PlugKeyboard(backend);
    auto mouse = sim::PlugMouse(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow) && TabShown(kMouseRow); }));

    window->ApplyLanguage(1); // English
    window->OpenSettings(true);
    CSetWnd* settings = window->SettingsWindow();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(Pump([settings] { return settings->Updates().CheckFinished(); }));

    std::vector<std::pair<QString, QString>> rows;
    for (int i = 0; settings->UpdateRowItem(i) != nullptr; ++i)
        rows.emplace_back(settings->UpdateRowItem(i)->GetItemName(), settings->UpdateRowItem(i)->GetInstalledVersion());
    const std::vector<std::pair<QString, QString>> expected = {
        {"Keyboard MW7", "V0105"}, {"Mouse Q38", "V0210"}, {"Program", "V10"}};
    EXPECT_EQ(rows, expected);

    // Nothing was checked, and the window says so instead of offering updates.
    for (int i = 0; i < int(expected.size()); ++i) {
        auto* status = settings->UpdateRowItem(i)->findChild<QLabel*>(QStringLiteral("update_state_text"));
        EXPECT_EQ(status->text(), "Could not be checked");
        EXPECT_FALSE(settings->UpdateRowItem(i)->IsCheckEnabled());
    }
    QWidget* statusText = settings->FindControl(QStringLiteral("Update_Status_text"));
    EXPECT_EQ(ui::GetControlText(statusText), "No update information could be obtained");
    EXPECT_FALSE(settings->FindControl(QStringLiteral("update_tishi_layout"))->isVisibleTo(settings));
    EXPECT_FALSE(settings->FindControl(QStringLiteral("update_fw_and_ap"))->isVisibleTo(settings));

    window->CloseSecondaryWindows();
    ASSERT_TRUE(Pump([this] { return window->SettingsWindow() == nullptr; }));
}

TEST_F(SettingsUpdateListTest, TheInstallersMessageOnTheBusReachesTheOpenSettingsWindow)
{
    window->OpenSettings(true);
    CSetWnd* settings = window->SettingsWindow();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(Pump([settings] { return settings->Updates().CheckFinished(); }));
    // Nothing waits for an installer: its messages change nothing and the window closes.
    BusMessage progress;
    progress.name = busname::kSettingsRelay;
    progress.wParam = 4;
    progress.lParam = 50;
    window->OnBusMessage(progress);
    EXPECT_FALSE(settings->Updates().RefusesClose());
    window->CloseSecondaryWindows();
    ASSERT_TRUE(Pump([this] { return window->SettingsWindow() == nullptr; }));
}

} // namespace
} // namespace t47::test
