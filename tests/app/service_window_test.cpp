// Changes made through the device service while the window is open, as the command line or
// another program makes them, show in the window's pages at once, without a click.

#include "MainWindowFixture.h"

#include "app/MainWndMessages.h"

#include "devices/CBrevantoMouseDevice.h"
#include "editors/CDeviceProfileUI.h"

#include <QComboBox>
#include <QLineEdit>

namespace t47::test {
namespace {

constexpr int kMouseRow = 0;
// The command-line caller id makes each change arrive as if from another front end, not from the
// window itself.
constexpr int kOtherFrontEnd = service::kCallerCommandLine;

class ServiceWindowTest : public MainWindowTest
{
  protected:
    // Returns null if any wait fails, so the test can assert on it. The 600 ms advance lets first
    // contact fetch the DPI tables and the profile, and stages and step must be known before any
    // DPI is checked.
    CBrevantoMouseDevice* PlugAndContactMouse()
    {
        mouse_ = sim::PlugMouse(backend);
        if (!Pump([this] { return TabShown(kMouseRow); }))
            return nullptr;
        auto* device = dynamic_cast<CBrevantoMouseDevice*>(Record(kMouseRow)->device);
        dispatcher.Advance(600); // first contact: tables and profile
        if (device == nullptr || !Pump([device] { return device->DpiStep() > 0 && !device->GetStages().empty(); }))
            return nullptr;
        return device;
    }

    QComboBox* ProfileCombo() const
    {
        return Record(kMouseRow)->profileBar->findChild<QComboBox*>(QStringLiteral("device_profile_combo"));
    }

    // Held as a member so the simulated mouse stays plugged in for the whole test.
    std::shared_ptr<sim::SimMouse> mouse_;
};

TEST_F(ServiceWindowTest, ProfilesAndDpiChangedThroughTheServiceShowInTheMousesPage)
{
    CBrevantoMouseDevice* device = PlugAndContactMouse();
    ASSERT_NE(device, nullptr);
    service::DeviceService& service = window->Service();
    const service::Answer<int> id = service.Find("mouse");
    ASSERT_TRUE(id.Ok()) << id.result.reason;
    QComboBox* combo = ProfileCombo();
    ASSERT_NE(combo, nullptr);

    ASSERT_TRUE(service.NewProfile(id.value, "Desk", kOtherFrontEnd).Ok());
    // The new profile is the combo's second item, after the one the mouse already has.
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(Record(kMouseRow)->profileBar->ItemName(1), QStringLiteral("Desk"));

    // The profile was made as "Desk", yet the lowercase name finds it.
    ASSERT_TRUE(service.UseProfile(id.value, "desk", kOtherFrontEnd).Ok());
    EXPECT_EQ(combo->currentIndex(), 1);
    // The window only shows the switch the service made, so its own switch timer must not be
    // running.
    EXPECT_FALSE(dispatcher.TimerRunning(window.get(), kTimerProfileSwitch))
        << "the window does not switch the mouse a second time";

    const service::Answer<int> dpi = service.SetDpi(id.value, 1234, kOtherFrontEnd);
    ASSERT_TRUE(dpi.Ok()) << dpi.result.reason;
    const int active = service.Dpi(id.value).value.active;
    // The edit for the active stage shows the DPI that the service reports it set.
    auto* edit = window->FindControl<QLineEdit>(QStringLiteral("DPI_edit_%1").arg(active));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QString::number(dpi.value));

    // Once the service's writes are done, the mouse's stage, in steps of DpiStep, must equal that
    // same DPI.
    ASSERT_TRUE(Pump([&] { return service.PendingWrites(id.value) == 0; }));
    EXPECT_EQ(device->GetStages()[static_cast<size_t>(active)].dpiX * device->DpiStep(), dpi.value);
}

} // namespace
} // namespace t47::test
