// The main window on an X server of its own: keys typed while the key-name field has the focus are
// captured by the global grab and reach no window, the field shows the key's name; a macro recorded
// through the grab gets the measured delays, and the click on the stop button ends the recording
// without being recorded.

#include "../MainWindowFixture.h"
#include "XvfbServer.h"

#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/CBrevantoMouseDevice.h"
#include "editors/CDevicePageUI.h"
#include "editors/CDeviceProfileUI.h"
#include "editors/CKeySetControlUI.h"
#include "editors/CMacroControlUI.h"
#include "profiles/KeyCatalogue.h"
#include "profiles/AppFolders.h"
#include "ui/LanguageText.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <cstdlib>
#include <filesystem>
#include <future>

namespace t47::test {
namespace {

constexpr int kMouseRow = 0;
constexpr int kKeyboardRow = 1;

std::unique_ptr<XvfbServer>& Server()
{
    static std::unique_ptr<XvfbServer> server;
    return server;
}

class WindowCaptureTest : public MainWindowTest
{
  protected:
    static void SetUpTestSuite()
    {
        // The application is made once per program: the X server must be there before it.
        if (HaveProgram("Xvfb") && HaveProgram("xdotool")) {
            Server() = std::make_unique<XvfbServer>();
            if (!Server()->Display().empty()) {
                setenv("DISPLAY", Server()->Display().c_str(), 1);
                setenv("T47_TEST_QPA", "xcb", 1);
            }
        }
        MainWindowTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X server for the test (Xvfb and xdotool are needed)";
        MainWindowTest::SetUp();
        window->activateWindow();
        window->raise();
        ASSERT_TRUE(Pump([this] { return window->isActiveWindow(); }, 5000));
    }

    void TearDown() override
    {
        MainWindowTest::TearDown();
        for (const char* kind : {"keyboard", "mouse"})
            std::filesystem::remove_all(DeviceFolder(kind));
    }

    /// Runs xdotool while the window's events are pumped.
    void XDoTool(const std::string& arguments)
    {
        auto done = std::async(std::launch::async,
                               [arguments] { return std::system(("xdotool " + arguments).c_str()); });
        ASSERT_TRUE(Pump(
            [&] { return done.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 20000));
        ASSERT_EQ(done.get(), 0) << arguments;
        // The server has the events; a moment more lets the capture's socket deliver them.
        PumpUntil(
            &dispatcher, [] { return false; }, 200);
    }

    CDevicePageUI* PageOf(int row) const { return qobject_cast<CDevicePageUI*>(Record(row)->page); }
    void OpenTab(int row, const char* tab)
    {
        auto* button = qobject_cast<QAbstractButton*>(
            ui::CPaintManagerUI::FindSubControlByName(Record(row)->profileBar, QLatin1String(tab)));
        ASSERT_NE(button, nullptr);
        button->click();
    }
};

TEST_F(WindowCaptureTest, TypingIntoTheKeyFieldShowsTheKeysNameAndPutsNoCharacterAnywhere)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow); }));
    auto* device = dynamic_cast<CBrevantoKeyboardDevice*>(Record(kKeyboardRow)->device);
    dispatcher.Advance(600);
    ASSERT_TRUE(Pump([device] { return device->DeviceTablesRead() && !device->KeyList().empty(); }));
    OpenTab(kKeyboardRow, "key_Op_tab");
    const int key = device->KeyMap().begin()->first;
    device->SelectKey(key);
    CKeySetControlUI* panel = PageOf(kKeyboardRow)->KeyPanel();
    ASSERT_TRUE(panel->PanelShown());
    auto* field = qobject_cast<QLineEdit*>(
        ui::CPaintManagerUI::FindSubControlByName(panel, QLatin1String(CKeySetControlUI::kKeyNameEdit)));
    ASSERT_NE(field, nullptr);
    // A second edit of the window: it must not get the key either when the focus moves on.
    auto* other = new QLineEdit(window.get());
    other->show();

    field->setFocus(Qt::MouseFocusReason); // as the user's click gives it: the window takes no other
    ASSERT_TRUE(Pump([this] { return window->HookInstalled(); }, 5000));
    XDoTool("key q");
    ASSERT_TRUE(
        Pump([field] { return ui::GetControlTextKey(field) == QLatin1String("keyboard_key_Q"); }, 5000));
    EXPECT_EQ(field->text(), QStringLiteral("Q")); // the name, never the typed "q"
    EXPECT_TRUE(other->text().isEmpty());
    const std::optional<size_t> row = assign::FindScanCodeRow(0x10, false);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(assign::CodeOf(device->KeyList()[key].current), assign::kKeyboardKeys[*row].code);

    // Once the field loses the focus the keys go where they belong again.
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(Pump([this] { return !window->HookInstalled(); }, 5000));
    XDoTool("key w");
    EXPECT_TRUE(Pump([other] { return other->text() == QLatin1String("w"); }, 5000));
}

TEST_F(WindowCaptureTest, ARecordingThroughTheGrabMeasuresDelaysAndTheStopClickEndsIt)
{
    auto mouse = sim::PlugMouse(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kMouseRow); }));
    dispatcher.Advance(600);
    OpenTab(kMouseRow, "macro_Op_tab");
    CMacroControlUI* panel = PageOf(kMouseRow)->MacroPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->AddMacro().empty());
    QWidget* start = ui::CPaintManagerUI::FindSubControlByName(panel, QStringLiteral("macro_btn_starredio"));
    QWidget* stop = ui::CPaintManagerUI::FindSubControlByName(panel, QStringLiteral("macro_btn_stopredio"));
    Click(start);
    ASSERT_TRUE(panel->IsRecording());
    EXPECT_FALSE(ui::CPaintManagerUI::FindSubControlByName(panel, QStringLiteral("macro_capture_notice"))
                     ->isVisibleTo(window.get())); // the grab is global

    XDoTool("keydown a sleep 0.3 keyup a");
    ASSERT_TRUE(Pump([stop] { return stop->isVisible(); }));
    const QPoint centre = stop->mapToGlobal(stop->rect().center());
    XDoTool("mousemove " + std::to_string(centre.x()) + " " + std::to_string(centre.y()) + " click 1");
    ASSERT_TRUE(Pump([panel] { return !panel->IsRecording(); }, 5000));

    const std::vector<MacroEvent>& rows = panel->Events();
    ASSERT_EQ(rows.size(), 2u); // the press and release of A; the click is not there
    EXPECT_EQ(rows[0].button, 0x04);
    EXPECT_GE(std::stoi(rows[0].delay), 290); // a loaded machine may stretch it, never shorten
    EXPECT_LT(std::stoi(rows[0].delay), 5000);
    EXPECT_EQ(rows[1].delay, "0");
    EXPECT_TRUE(start->isVisible());
}

} // namespace
} // namespace t47::test
