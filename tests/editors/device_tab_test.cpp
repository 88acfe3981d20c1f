// The device tab: icons and names per device kind, the synchro pictures, the option bound to the
// device's page, one tab of a group selected at a time, and the tab timers running a simulated
// device's periodic work on Qt's event loop, with discovery plugging and waking the devices.

#include "EditorsTestSupport.h"

#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/CBrevantoMouseDevice.h"
#include "devices/DeviceConnector.h"
#include "editors/CDevicePageUI.h"
#include "sim/SimDemoDevices.h"
#include "sim/SimHidBackend.h"
#include "transport/CaptureThread.h"
#include "ui/CDeviceKeyButtonUI.h"
#include "ui/CResourceManager.h"
#include "ui/QtDispatcher.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <map>
#include <memory>

namespace t47::test {
namespace {

using namespace std::chrono_literals;

QAbstractButton* OptionOf(CDeviceOptionUI& tab)
{
    return qobject_cast<QAbstractButton*>(
        ui::CPaintManagerUI::FindSubControlByName(&tab, QLatin1String(CDeviceOptionUI::kOptionName)));
}

QString Icon(const char* prefix, const char* state)
{
    return QStringLiteral("common/device_ico/%1_device_%2.png")
        .arg(QLatin1String(prefix), QLatin1String(state));
}

class DeviceTabTest : public EditorsTest
{
  protected:
    std::unique_ptr<CDeviceOptionUI> MakeTab(ui::CPaintManagerUI* manager = nullptr)
    {
        auto tab = std::make_unique<CDeviceOptionUI>();
        EXPECT_TRUE(tab->LoadLayout(manager));
        return tab;
    }
};

TEST_F(DeviceTabTest, KindChoosesIconsAndName)
{
    const struct
    {
        int kind;
        int variant;
        const char* prefix;
        const char* nameId;
    } cases[] = {
        {1, 0, "kb", "kb_device_name_text"},           {2, 0, "ms", "ms_device_name_text"},
        {3, 0, "hard_mp", "hard_mp_device_name_text"}, {3, 1, "unknow", "unknow_device_name_text"},
        {7, 0, "hd", "hd_device_name_text"},           {9, 0, "unknow", "unknow_device_name_text"},
        {0, 0, "unknow", "unknow_device_name_text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        auto tab = MakeTab();
        tab->SetTabKind(c.kind, c.variant);
        EXPECT_EQ(tab->GetTabKind(), c.kind);
        EXPECT_EQ(tab->GetTabVariant(), c.variant);
        QAbstractButton* option = OptionOf(*tab);
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->property(CDeviceOptionUI::kNormalImageProperty).toString(),
                  Icon(c.prefix, "normal"));
        EXPECT_EQ(option->property(CDeviceOptionUI::kDisabledImageProperty).toString(),
                  Icon(c.prefix, "normal"));
        EXPECT_EQ(option->property(CDeviceOptionUI::kSelectedImageProperty).toString(),
                  Icon(c.prefix, "selected"));
        EXPECT_EQ(option->toolTip(), ui::CResourceManager::Instance().GetText(QLatin1String(c.nameId)));
        // Every picture a kind can show is part of the skin.
        for (const char* state : {"normal", "selected", "synchro_normal", "synchro_selected"})
            EXPECT_TRUE(QFile::exists(ui::ResolveSkinFile(Icon(c.prefix, state)))) << state;
    }

    auto tab = MakeTab();
    tab->SetTabName(QStringLiteral("MousePad"));
    EXPECT_EQ(qobject_cast<QLabel*>(
                  ui::CPaintManagerUI::FindSubControlByName(tab.get(), QStringLiteral("device_select_name")))
                  ->text(),
              QStringLiteral("Mouse pad"));
}

TEST_F(DeviceTabTest, SynchroOptionSwapsTheOptionsPictures)
{
    auto tab = MakeTab();
    // Before any kind: the unknown device's pictures, shown, no pages bound.
    EXPECT_EQ(tab->GetIconPrefix(), QStringLiteral("unknow"));
    EXPECT_TRUE(tab->IsTabShown());
    EXPECT_EQ(tab->GetDevicePageIndex(), -1);
    EXPECT_EQ(tab->GetPowerPageIndex(), -1);

    tab->SetTabKind(2, 0);
    tab->SetSynchroSelected(true);
    QAbstractButton* option = OptionOf(*tab);
    EXPECT_TRUE(tab->IsSynchroSelected());
    EXPECT_EQ(option->property(CDeviceOptionUI::kNormalImageProperty).toString(),
              Icon("ms", "synchro_normal"));
    EXPECT_EQ(option->property(CDeviceOptionUI::kSelectedImageProperty).toString(),
              Icon("ms", "synchro_selected"));
    tab->SetSynchroVisible(false);
    EXPECT_TRUE(
        ui::CPaintManagerUI::FindSubControlByName(tab.get(), QLatin1String(CDeviceOptionUI::kSynchroName))
            ->isHidden());
    EXPECT_EQ(option->property(CDeviceOptionUI::kNormalImageProperty).toString(),
              Icon("ms", "synchro_normal"));
    tab->SetSynchroSelected(false);
    EXPECT_EQ(option->property(CDeviceOptionUI::kNormalImageProperty).toString(), Icon("ms", "normal"));

    // Without the synchro option nothing changes and its state reads as off.
    delete ui::CPaintManagerUI::FindSubControlByName(tab.get(), QLatin1String(CDeviceOptionUI::kSynchroName));
    tab->SetSynchroSelected(true);
    EXPECT_FALSE(tab->IsSynchroSelected());
    EXPECT_EQ(option->property(CDeviceOptionUI::kSelectedImageProperty).toString(), Icon("ms", "selected"));
}

TEST_F(DeviceTabTest, OneTabOfAGroupSelectsItsPage)
{
    PageHost host;
    QWidget* pages[2] = {new QWidget, new QWidget};
    CDeviceOptionUI* tabs[2];
    for (int i = 0; i < 2; ++i) {
        tabs[i] = MakeTab(host.manager).release();
        host.tabs->layout()->addWidget(tabs[i]);
        host.pages->addWidget(pages[i]);
        tabs[i]->SetTabGroup(QStringLiteral("tab_header_device"));
        tabs[i]->BindDevicePage(QStringLiteral("device_switch"), i);
        tabs[i]->BindPowerPage(QStringLiteral("device_power_switch"), i);
    }
    host.window.show();
    QApplication::processEvents();
    host.recorder.Clear();

    tabs[1]->SetTabSelected(true);
    EXPECT_TRUE(tabs[1]->IsTabSelected());
    EXPECT_EQ(host.pages->currentIndex(), 1);
    tabs[0]->SetTabSelected(true);
    EXPECT_TRUE(tabs[0]->IsTabSelected());
    EXPECT_FALSE(tabs[1]->IsTabSelected()) << "one tab of the group at a time";
    EXPECT_EQ(host.pages->currentIndex(), 0);
    EXPECT_EQ(host.recorder.Count(QStringLiteral("selectchanged"), QStringLiteral("device_select")), 3);

    // A click on the option selects it like the user's choice.
    OptionOf(*tabs[1])->click();
    EXPECT_EQ(host.pages->currentIndex(), 1);
    EXPECT_FALSE(tabs[0]->IsTabSelected());
    // A click on the tab already selected leaves it selected: its page stays, and so does its mark.
    OptionOf(*tabs[1])->click();
    EXPECT_TRUE(tabs[1]->IsTabSelected());
    EXPECT_TRUE(OptionOf(*tabs[1])->isChecked());
    EXPECT_EQ(host.pages->currentIndex(), 1);
    tabs[1]->SetTabSelected(false);
    EXPECT_FALSE(tabs[1]->IsTabSelected());

    tabs[0]->BindPowerPage(QStringLiteral("device_power_switch"), -1);
    EXPECT_EQ(tabs[0]->GetPowerPageIndex(), 0) << "a negative index keeps the page";
    EXPECT_EQ(tabs[1]->GetDevicePageLayout(), QStringLiteral("device_switch"));

    // The shown flag records the last request, whatever the window shows.
    tabs[0]->setVisible(false);
    EXPECT_FALSE(tabs[0]->IsTabShown());
    tabs[0]->SetTabShown(true);
    EXPECT_TRUE(tabs[0]->IsTabShown());

    host.recorder.Clear();
    tabs[0]->Activate();
    EXPECT_EQ(host.recorder.Count(QStringLiteral("selectchanged")), 1);
}

// --- the tab timers over simulated devices ---------------------------------------------------

/// The main window as discovery and the tab timers see it: builds the parts of a page, shows and
/// hides tabs, and follows the wireless state messages.
class PageWindow : public DeviceHost, public DeviceOwner
{
  public:
    PageWindow(HidBackend& backend, Dispatcher& dispatcher) : backend_(backend), dispatcher_(dispatcher) {}

    CBrevantoUSBDevice* CreateDevicePage(int tabRow) override
    {
        DevicePageContext context;
        context.backend = &backend_;
        context.dispatcher = &dispatcher_;
        context.owner = this;
        context.paintManager = host.manager;
        std::optional<DevicePageParts> built = BuildDevicePage(tabRow, context);
        if (!built)
            return nullptr;
        host.Adopt(*built);
        built->device->Channel().SetTimeouts(300, 300);
        parts[built->device] = *built;
        return built->device;
    }
    void SelectDeviceTab(CBrevantoUSBDevice& device) override
    {
        parts[&device].tab->setVisible(true);
        parts[&device].tab->SetTabSelected(true);
    }
    void HideDeviceTab(CBrevantoUSBDevice& device) override { parts[&device].tab->setVisible(false); }
    void DevicesChanged() override {}
    void FirstScanDone() override {}

    void SendOwnerMessage(int message, intptr_t wParam, intptr_t lParam) override
    {
        if (message != message::kWirelessState)
            return;
        wireless.push_back(static_cast<int>(lParam));
        for (auto& [device, page] : parts)
            if (device->TableRow() == wParam) {
                page.tab->setVisible(lParam == 1);
                if (lParam == 1)
                    page.tab->SetTabSelected(true);
            }
    }

    const DevicePageParts& Parts(int row) const
    {
        for (const auto& [device, page] : parts)
            if (device->TableRow() == row)
                return page;
        throw std::logic_error("no page for the row");
    }

    PageHost host;
    std::map<CBrevantoUSBDevice*, DevicePageParts> parts;
    std::vector<int> wireless; ///< lParam of every wireless state message, in order

  private:
    HidBackend& backend_;
    Dispatcher& dispatcher_;
};

class TabTimersTest : public EditorsTest
{
  protected:
    void SetUp() override
    {
        EditorsTest::SetUp();
        for (int row : {0, 1}) // the main window makes the mouse and keyboard pages at start-up
            connector_.AddDevice(*window_.CreateDevicePage(row));
        connector_.SetSleep([](int) {});
        window_.host.window.show();
        capture_.Start();
    }
    void TearDown() override { capture_.Stop(); }

    sim::SimHidBackend backend_;
    ui::QtDispatcher dispatcher_;
    SlotList slots_;
    PageWindow window_{backend_, dispatcher_};
    DeviceConnector connector_{slots_, window_};
    CaptureThread capture_{backend_, slots_, dispatcher_, connector_};
};

TEST_F(TabTimersTest, CabledKeyboardIsAttachedAndItsPreviewPlaysOnThePicture)
{
    auto keyboard = sim::PlugKeyboard(backend_);
    const DevicePageParts& parts = window_.Parts(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts.tab->IsTabShown(); }, 5000));
    EXPECT_TRUE(parts.tab->IsTabSelected());
    auto* device = static_cast<CBrevantoKeyboardDevice*>(parts.device);
    // Timer 1001 made the first contact; timer 1000 now paints the preview, and keeps running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->LightThreadRunning(); }, 5000));
    EXPECT_TRUE(device->DeviceTablesRead());
    EXPECT_TRUE(dispatcher_.TimerRunning(parts.tab->GetTabTimers(), DeviceTabTimers::kPaint));
    auto* page = qobject_cast<CDevicePageUI*>(parts.page);
    auto* light = page->PictureButton(QStringLiteral("light_64"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return light->GetLightColor() != QColor(Qt::white); }, 5000));

    // Unplugged: the tab goes and its timers stop.
    keyboard->UnplugAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !parts.tab->IsTabShown(); }, 5000));
    EXPECT_FALSE(dispatcher_.TimerRunning(parts.tab->GetTabTimers(), DeviceTabTimers::kPaint));
}

TEST_F(TabTimersTest, SleepingMouseOnItsReceiverHidesItsTabUntilItWakes)
{
    auto mouse = sim::PlugMouse(backend_, sim::PlugWith::Receiver);
    mouse->SetBatteryLevel(85);
    const DevicePageParts& parts = window_.Parts(0);
    // Awake: the receiver answers, the main window is told and shows the tab; power is read.
    (void)QTest::qWaitFor([&] { return window_.wireless == std::vector<int>{1}; }, 5000);
    ASSERT_EQ(window_.wireless, std::vector<int>{1});
    EXPECT_TRUE(parts.tab->IsTabShown());
    auto* value = qobject_cast<QLabel*>(
        ui::CPaintManagerUI::FindSubControlByName(parts.power, QLatin1String(CMpDevicePowerUI::kValueName)));
    (void)QTest::qWaitFor([&] { return value->text() == QStringLiteral("85%"); }, 5000);
    ASSERT_EQ(value->text(), QStringLiteral("85%"));
    EXPECT_FALSE(ui::CPaintManagerUI::FindSubControlByName(parts.power,
                                                           QLatin1String(CMpDevicePowerUI::kWirelessLogoName))
                     ->isHidden());

    // Asleep: the link watch tells the main window once and the tab goes.
    mouse->Sleep();
    (void)QTest::qWaitFor([&] { return window_.wireless == (std::vector<int>{1, 0}); }, 8000);
    ASSERT_EQ(window_.wireless, (std::vector<int>{1, 0}));
    EXPECT_FALSE(parts.tab->IsTabShown());
    QTest::qWait(3500);
    EXPECT_EQ(window_.wireless, (std::vector<int>{1, 0})) << "told once while it sleeps";

    // Awake again: told once more, the tab is back.
    mouse->Wake();
    (void)QTest::qWaitFor([&] { return window_.wireless == (std::vector<int>{1, 0, 1}); }, 8000);
    ASSERT_EQ(window_.wireless, (std::vector<int>{1, 0, 1}));
    EXPECT_TRUE(parts.tab->IsTabShown());
}

} // namespace
} // namespace t47::test
