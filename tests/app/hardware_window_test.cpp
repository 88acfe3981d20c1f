// The window's side of real hardware: read-only mode over a whole run of edits (nothing but reads
// reach any device; the caption and the settings window say so), and the notice about a supported
// device that is present but may not be opened.

#include "MainWindowFixture.h"

#include "app/CSetWnd.h"
#include "app/MainWndMessages.h"
#include "app/ReadOnlySetting.h"
#include "editors/CDeviceProfileUI.h"
#include "transport/HidBackendDecorator.h"
#include "transport/ReadOnlyGate.h"

#include <QCheckBox>
#include <QLabel>

#include <cerrno>
#include <map>

namespace t47::test {
namespace {

/// An edit on one device's page: a new profile, chosen and written part by part.
bool SwitchToNewProfile(CDeviceProfileUI* bar, sim::ManualDispatcher& dispatcher, CMainWnd& window,
                        const std::function<bool(const std::function<bool()>&)>& pump)
{
    // A null bar or a failed AddProfile ends the edit with false.
    if (bar == nullptr || !bar->AddProfile())
        return false;
    // Selects the last list entry, taking it to be the one just added.
    if (!bar->SelectProfile(static_cast<int>(bar->List().State().items.size()) - 1, true))
        return false;
    // The selection starts the window's profile-switch timer; it must be running before Advance
    // can fire it.
    if (!pump([&] { return dispatcher.TimerRunning(&window, kTimerProfileSwitch); }))
        return false;
    // Looked up before advancing; it may be absent, which the final check accepts.
    QWidget* indicator = window.FindControl(QStringLiteral("setting_progress"));
    // Advancing by exactly the switch delay fires the timer once.
    dispatcher.Advance(kTimerProfileSwitchMs);
    return pump([&] { return indicator == nullptr || !indicator->isVisible(); });
}

class ReadOnlyWindowTest : public MainWindowTest
{
  protected:
    void BeforeWindow() override
    {
        // Devices are plugged and readOnlyGate set before the window exists, so the window is
        // built with the gate.
        devices_ = sim::PlugDemoDevices(backend);
        readOnlyGate = &gate_;
    }
    // The window talks to the gate, not to the simulated backend directly, so its writes pass
    // through the gate.
    HidBackend& WindowBackend() override { return gate_; }

    // Keyboard, mouse, pad, headset: this order matches the snapshot index in the tests.
    std::vector<std::shared_ptr<sim::CommandFirmware>> Firmwares() const
    {
        return {devices_.keyboard->Firmware(), devices_.mouse->Firmware(), devices_.pad->Firmware(),
                devices_.headset->Firmware()};
    }

    /// Every device's first contact, then a profile switch on every page: what a user's edits send.
    void RunEdits()
    {
        // The mouse answers through its receiver once the link query has run on the window's timers.
        for (int row = 0; row < 4; ++row)
            ASSERT_TRUE(Pump([&] {
                // Each poll moves the simulated clock by 20 ms so the window's timers can run the
                // link query.
                dispatcher.Advance(20);
                const DevicePageRecord* record = Record(row);
                return record != nullptr && record->device != nullptr && record->device->Channel().IsConnected();
            })) << "row " << row;
        // 600 ms for first contact, then 2100 ms more before any edit starts.
        dispatcher.Advance(600); // first contact
        dispatcher.Advance(2100);
        for (int row = 0; row < 4; ++row) {
            SCOPED_TRACE(row);
            const DevicePageRecord* record = Record(row);
            ASSERT_NE(record, nullptr);
            // The tab is selected first because the switch writes only the device in front.
            window->SelectDeviceTab(*record->device); // the switch writes the device in front
            ASSERT_TRUE(SwitchToNewProfile(record->profileBar, dispatcher, *window,
                                           [this](const std::function<bool()>& done) { return Pump(done); }));
        }
        dispatcher.Advance(1000);
    }

    sim::DemoDevices devices_;
    // Declared after devices_ and built on the same backend; true starts the gate in read-only
    // mode.
    ReadOnlyGate gate_{backend, true};
};

TEST_F(ReadOnlyWindowTest, AWholeRunOfEditsSendsNothingButReads)
{
    // Memory is snapshotted and request logs cleared so only this run's traffic is judged.
    std::vector<sim::FirmwareMemory> before;
    for (const auto& firmware : Firmwares())
        before.push_back(firmware->Memory());
    for (const auto& firmware : Firmwares())
        firmware->ClearRequests();

    RunEdits();

    size_t requests = 0;
    const auto firmwares = Firmwares();
    for (size_t i = 0; i < firmwares.size(); ++i) {
        SCOPED_TRACE(i);
        for (const CommandPacket& request : firmwares[i]->Requests()) {
            ++requests;
            // Every request any device got must be a reading command.
            EXPECT_TRUE(IsReadingCommand(request.CommandCode())) << "command " << int(request.CommandCode());
        }
        const sim::FirmwareMemory after = firmwares[i]->Memory();
        EXPECT_EQ(after.settings, before[i].settings);
        EXPECT_EQ(after.keyTable, before[i].keyTable);
        EXPECT_EQ(after.keyLightMask, before[i].keyLightMask);
        EXPECT_EQ(after.macroImage, before[i].macroImage);
        EXPECT_EQ(after.shootImage, before[i].shootImage);
        EXPECT_EQ(after.lightStream, before[i].lightStream);
    }
    // Both counts guard against a vacuous pass: the devices were read, and writes were actually
    // held back.
    EXPECT_GT(requests, 0u) << "the devices were read";
    EXPECT_GT(gate_.Withheld(), 0u) << "the run had writes to withhold";

    // The caption says so.
    auto* mark = window->FindControl<QLabel>(QStringLiteral("read_only_mark"));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisibleTo(window.get()));
    EXPECT_FALSE(mark->text().isEmpty());
    // A text equal to the key shows the caption was not translated.
    EXPECT_NE(mark->text(), QStringLiteral("caption_read_only_text")) << "shown translated";
}

TEST_F(ReadOnlyWindowTest, TheSettingsSwitchTurnsItOffAndWritesReachTheDevicesAgain)
{
    window->OpenSettings(true);
    ASSERT_NE(window->SettingsWindow(), nullptr);
    auto* box = window->SettingsWindow()->FindControl<QCheckBox>(QStringLiteral("read_only_check"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Pump([box] { return box->isVisible(); }));
    EXPECT_TRUE(box->isChecked());
    // setChecked emits the same signal as a click, and the checks below rely on the window
    // reacting before it returns.
    box->setChecked(false); // as the user clicks it
    EXPECT_FALSE(gate_.ReadOnly());
    EXPECT_FALSE(window->ReadOnly());
    EXPECT_FALSE(SavedReadOnlyChoice());
    auto* mark = window->FindControl<QLabel>(QStringLiteral("read_only_mark"));
    // The mark may be absent or hidden; either passes.
    EXPECT_TRUE(mark == nullptr || !mark->isVisibleTo(window.get()));
    window->SettingsWindow()->Close(0);

    for (const auto& firmware : Firmwares())
        firmware->ClearRequests();
    RunEdits();
    bool wrote = false;
    std::string seen;
    for (const CommandPacket& request : devices_.keyboard->Firmware()->Requests()) {
        // Any WriteSettings request on the keyboard proves writes get through again.
        wrote |= request.CommandCode() == static_cast<uint8_t>(Command::WriteSettings);
        seen += std::to_string(request.CommandCode()) + " ";
    }
    EXPECT_TRUE(wrote) << "with the mode off the profile switch writes the settings; sent: " << seen;

    // The earlier settings window was closed, so the old pointer is not reused.
    box = nullptr;
    window->OpenSettings(true);
    box = window->SettingsWindow()->FindControl<QCheckBox>(QStringLiteral("read_only_check"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Pump([box] { return box->isVisible(); }));
    box->setChecked(true);
    EXPECT_TRUE(gate_.ReadOnly());
    // Turning the switch back on is saved as well.
    EXPECT_TRUE(SavedReadOnlyChoice());
}

TEST_F(MainWindowTest, WithoutAGateTheSettingsWindowHasNoReadOnlySwitch)
{
    window->OpenSettings(true);
    ASSERT_NE(window->SettingsWindow(), nullptr);
    auto* box = window->SettingsWindow()->FindControl<QCheckBox>(QStringLiteral("read_only_check"));
    ASSERT_NE(box, nullptr);
    // Lets pending events settle the box's visibility before it is checked.
    QCoreApplication::processEvents();
    // The box exists but stays hidden without a gate.
    EXPECT_FALSE(box->isVisibleTo(window->SettingsWindow()));
    EXPECT_FALSE(window->HasReadOnlyMode());
}

/// Refuses the nodes it is told to for lack of permission, as hidraw does without the udev rule.
class RefusingBackend final : public HidBackendDecorator
{
  public:
    using HidBackendDecorator::HidBackendDecorator;
    void Refuse(const std::string& node, bool refuse)
    {
        // refused_ is read from OpenNode and OpenError, so every access takes mutex_.
        std::lock_guard lock(mutex_);
        if (refuse)
            refused_.insert(node);
        else
            refused_.erase(node);
    }
    std::unique_ptr<HidNodeHandle> OpenNode(const std::string& path, bool r, bool w, bool e) override
    {
        // A refused node opens as nullptr, and OpenError reports EACCES for it, the error the
        // window is expected to turn into the notice.
        return Refused(path) ? nullptr : Inner().OpenNode(path, r, w, e);
    }
    int OpenError(const std::string& path) override { return Refused(path) ? EACCES : Inner().OpenError(path); }

  private:
    bool Refused(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        return refused_.count(path) != 0;
    }
    std::mutex mutex_;
    std::set<std::string> refused_;
};

class AccessNoticeTest : public MainWindowTest
{
  protected:
    void BeforeWindow() override
    {
        keyboard_ = sim::PlugKeyboard(backend);
        // The cable node is refused before the window exists, so its first scan already fails to
        // open the keyboard.
        refusing_.Refuse(NodePathOf(keyboard_->CommandPath(sim::SimLink::Cable)), true);
    }
    HidBackend& WindowBackend() override { return refusing_; }

    std::shared_ptr<sim::SimKeyboard> keyboard_;
    // Declared after keyboard_ and wraps the same simulated backend.
    RefusingBackend refusing_{backend};
};

TEST_F(AccessNoticeTest, ADeviceThatMayNotBeOpenedIsNamedWithTheFix)
{
    // The first scan has run (the fixture waits for it): the keyboard could not be opened.
    EXPECT_FALSE(TabShown(1));
    // The notice names the device with its vendor:product pair and mentions udevadm.
    const QString notice = window->DeviceAccessNotice();
    EXPECT_TRUE(notice.contains(QStringLiteral("keyboard 320f:5066"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("udevadm"))) << notice.toStdString();
    auto* label = window->FindControl<QLabel>(QStringLiteral("device_access_notice"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisibleTo(window.get()));

    // With the permission given (the rule, a re-plug) the device comes and the notice goes.
    refusing_.Refuse(NodePathOf(keyboard_->CommandPath(sim::SimLink::Cable)), false);
    // Re-plugging triggers a new scan, which now opens the node.
    keyboard_->UnplugCable();
    keyboard_->PlugCable();
    ASSERT_TRUE(Pump([this] { return TabShown(1); }));
    EXPECT_TRUE(window->DeviceAccessNotice().isEmpty());
    EXPECT_FALSE(label->isVisibleTo(window.get()));
}

TEST_F(MainWindowTest, NoNoticeWhileEveryDeviceOpens)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(1); }));
    // Called directly; with every device open no notice label is created at all.
    window->CheckDeviceAccess();
    EXPECT_TRUE(window->DeviceAccessNotice().isEmpty());
    EXPECT_EQ(window->FindControl<QLabel>(QStringLiteral("device_access_notice")), nullptr);
}

} // namespace
} // namespace t47::test
