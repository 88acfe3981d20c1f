// One scaling rule for the program's windows: Qt's logical pixels already follow the desktop's
// scale factor, and the monitor table's DPI enlarges window sizes and distances alike (the main
// window's size and the settings window's place beside it), never fonts.

#include "MainWindowFixture.h"

#include "app/CSetWnd.h"
#include "app/MainWndMessages.h"
#include "app/WindowPlacement.h"

#include <QScreen>

namespace t47::test {
namespace {

TEST(WindowScale, TheMainWindowTakesItsMonitorsSizeWhereItFits)
{
    const struct
    {
        QSize monitor;
        QRect available;
        QSize size;
    } cases[] = {
        {{1366, 768}, {0, 0, 1366, 728}, {1000, 640}},
        {{1920, 1080}, {0, 0, 1920, 1040}, {1500, 960}},  // the larger window of a large monitor
        {{2560, 1440}, {0, 32, 2560, 1408}, {1500, 960}},
        {{1600, 1000}, {0, 0, 1600, 900}, {1500, 900}},   // large, but the panel leaves less room
        {{1024, 600}, {0, 0, 1024, 560}, {1000, 640}},    // never below the base size
    };
    for (const auto& c : cases) {
        const int dpi = DpiForMonitor(c.monitor);
        EXPECT_EQ(MainWindowSize(dpi, c.available), c.size) << c.monitor.width() << "x" << c.monitor.height();
    }
    EXPECT_EQ(ScaleForDpi(kSettingsRightInset, 96), kSettingsRightInset);
    EXPECT_EQ(ScaleForDpi(kSettingsTopInset, 144), kSettingsTopInset * 3 / 2);
    EXPECT_EQ(ScaleForDpi(100, 97), 100) << "a DPI outside the table counts as 96";
}

TEST_F(MainWindowTest, TheSettingsWindowSitsAtTheInsetsOfTheWindowsOwnScale)
{
    window->OpenSettings(false);
    CSetWnd* settings = window->SettingsWindow();
    ASSERT_NE(settings, nullptr);
    const QRect frame = window->frameGeometry();
    const int dpi = window->GetDPI();
    EXPECT_EQ(settings->geometry().right(), frame.right() - ScaleForDpi(kSettingsRightInset, dpi));
    EXPECT_EQ(settings->y(), frame.top() + ScaleForDpi(kSettingsTopInset, dpi));
    EXPECT_EQ(window->size(), MainWindowSize(dpi, window->screen()->availableGeometry()));
}

} // namespace
} // namespace t47::test
