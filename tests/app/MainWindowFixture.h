#pragma once
// A running main window on simulated devices: the window with its discovery worker scanning a
// simulated backend, its timers on a manual clock, and the bus on a private socket.

#include "AppTestSupport.h"

#include "bus/BusMessage.h"
#include "app/CMainWnd.h"
#include "bus/MessageBus.h"
#include "editors/CDeviceOptionUI.h"
#include "editors/EditorControls.h"
#include "focus/FocusWatcher.h"
#include "sim/SimAudioLibrary.h"
#include "sim/SimDemoDevices.h"
#include "sim/SimHidBackend.h"
#include "ui/CMsgWnd.h"

#include <QApplication>
#include <QStackedWidget>

#include <memory>

namespace t47::test {

class MainWindowTest : public AppTest
{
  protected:
    static void SetUpTestSuite()
    {
        AppTest::SetUpTestSuite();
        RegisterEditorControls();
    }

    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(busFolder.isValid());
        socket = busFolder.filePath(QStringLiteral("bus"));
        ASSERT_TRUE(bus.Listen(socket));
        BeforeWindow();
        MainWndServices services{WindowBackend(), dispatcher, &bus, audio.get()};
        services.focus = focusWatcher;
        services.readOnly = readOnlyGate;
        services.recorderProgram = recorderProgram;
        window = std::make_unique<CMainWnd>(services);
        ASSERT_TRUE(window->Create());
        QObject::connect(
            &bus, &MessageBusHost::MessageReceived, window.get(),
            [this](const BusMessage& message, const QString&) { window->OnBusMessage(message); });
        window->show();
        // Window-init hides the window; the first complete scan brings it back.
        ASSERT_TRUE(Pump([this] { return window->InitDone() && window->isVisible(); }));
    }

    void TearDown() override
    {
        CloseMessageBoxes();
        window.reset();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                top->close();
    }

    /// Runs before the window is made: a fixture plugs devices or makes `audio` here.
    virtual void BeforeWindow() {}
    /// What the window talks to: the simulated devices unless a fixture puts something in front.
    virtual HidBackend& WindowBackend() { return backend; }

    bool Pump(const std::function<bool()>& done, int timeoutMs = 20000)
    {
        return PumpUntil(&dispatcher, done, timeoutMs);
    }

    /// Every write the window queued (profile switches, recoil images) has reached its device.
    bool DeviceWritesDone() const
    {
        for (const DevicePageRecord& record : window->DevicePages())
            if (const int id = window->Service().IdOf(*record.device);
                id >= 0 && window->Service().PendingWrites(id) != 0)
                return false;
        return true;
    }

    const DevicePageRecord* Record(int tabRow) const
    {
        for (const DevicePageRecord& record : window->DevicePages())
            if (record.tabRow == tabRow)
                return &record;
        return nullptr;
    }

    bool TabShown(int tabRow) const
    {
        const DevicePageRecord* record = Record(tabRow);
        return record != nullptr && record->tab != nullptr && record->tab->IsTabShown();
    }

    QWidget* Find(const char* name) const { return window->FindControl(QLatin1String(name)); }

    bool NoDeviceShown() const
    {
        QWidget* indicator = Find("No_device_Link");
        return indicator != nullptr && indicator->isVisibleTo(window.get());
    }

    QWidget* CurrentPage() const
    {
        auto* pages = window->FindControl<QStackedWidget>(QStringLiteral("device_switch"));
        return pages != nullptr ? pages->currentWidget() : nullptr;
    }

    /// A message box the window opened, or nullptr.
    static ui::CMsgWnd* OpenMessageBox()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<ui::CMsgWnd*>(top); box != nullptr && box->isVisible())
                return box;
        return nullptr;
    }

    static void CloseMessageBoxes()
    {
        while (ui::CMsgWnd* box = OpenMessageBox())
            box->Close(0);
        QCoreApplication::processEvents();
    }

    /// Sends the window a notification from one of its controls.
    void Click(QWidget* control) { window->PaintManager().SendNotify(control, QStringLiteral("click")); }

    QTemporaryDir busFolder;
    QString socket;
    sim::SimHidBackend backend;
    sim::ManualDispatcher dispatcher;
    MessageBusHost bus;
    std::unique_ptr<sim::SimAudioLibrary> audio; ///< the headset's audio library; none unless made
    focus::FocusWatcher* focusWatcher = nullptr; ///< the application in front; none unless given
    ReadOnlyGate* readOnlyGate = nullptr; ///< read-only mode's gate; none unless given
    QString recorderProgram;                     ///< the light recorder to start; none unless given
    std::unique_ptr<CMainWnd> window;
};

} // namespace t47::test
