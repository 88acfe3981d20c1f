// The session-bus interface on the open window: what a script asks through org.t47.Configurator
// shows in the window's pages at once, and the service's events leave as the interface's signals,
// naming the bus as the front end that asked. (The calls are made as the bus makes them, on the
// UI thread; the bus itself is exercised with the built program in tests/ctl.)

#include "MainWindowFixture.h"

#include "app/ConfiguratorBus.h"
#include "devices/CBrevantoMouseDevice.h"
#include "editors/CDeviceProfileUI.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>

namespace t47::test {
namespace {

constexpr int kMouseRow = 0;

class ConfiguratorBusWindowTest : public MainWindowTest
{
};

TEST_F(ConfiguratorBusWindowTest, RequestsShowInTheWindowAndEventsLeaveAsSignals)
{
    const std::shared_ptr<sim::SimMouse> mouse = sim::PlugMouse(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kMouseRow); }));
    auto* device = dynamic_cast<CBrevantoMouseDevice*>(Record(kMouseRow)->device);
    ASSERT_NE(device, nullptr);
    dispatcher.Advance(600); // first contact: tables and profile
    ASSERT_TRUE(Pump([device] { return device->DpiStep() > 0 && !device->GetStages().empty(); }));

    ConfiguratorBus bus(window->Service());
    QSignalSpy settings(&bus, &ConfiguratorBus::SettingChanged);
    QSignalSpy profiles(&bus, &ConfiguratorBus::ProfilesChanged);
    const int id = bus.Find(QStringLiteral("mouse"));
    ASSERT_GE(id, 0);
    EXPECT_EQ(bus.Describe(id).value(QStringLiteral("kind")).toString(), QStringLiteral("mouse"));

    bus.NewProfile(id, QStringLiteral("Desk"));
    bus.UseProfile(id, QStringLiteral("Desk"));
    auto* combo = Record(kMouseRow)->profileBar->findChild<QComboBox*>(QStringLiteral("device_profile_combo"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), 1);
    ASSERT_EQ(profiles.count(), 1);
    EXPECT_EQ(profiles.front().at(1).toInt(), int(service::kCallerBus));

    EXPECT_EQ(bus.SetDpi(id, 1234), 1250); // the mouse takes steps of 50
    const int active = bus.Dpi(id).value(QStringLiteral("active")).toInt();
    auto* edit = window->FindControl<QLineEdit>(QStringLiteral("DPI_edit_%1").arg(active));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("1250"));
    ASSERT_FALSE(settings.isEmpty());
    EXPECT_EQ(settings.back().at(1).toString(), QStringLiteral("dpi"));
    EXPECT_EQ(settings.back().at(2).toInt(), int(service::kCallerBus));

    QList<uint> current;
    QList<uint> defaults;
    const QList<int> keys = bus.Keys(id, current, defaults);
    ASSERT_GE(keys.size(), 5);
    bus.SetKey(id, keys[4], 0x200106); // the back button copies (Ctrl+C)
    EXPECT_EQ(device->GetKeyList()[static_cast<size_t>(keys[4])].current.type, 0x20);
    EXPECT_EQ(settings.back().at(1).toString(), QStringLiteral("keys"));
    ASSERT_TRUE(Pump([&] { return window->Service().PendingWrites(id) == 0; }));
}

} // namespace
} // namespace t47::test
