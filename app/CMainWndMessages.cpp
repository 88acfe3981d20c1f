// The main window's messages: its own window messages (tray, menus, discovery, the device tabs, the
// settings window) and the bus messages of outside programs and of a second start.

#include "app/CMainWnd.h"

#include "bus/BusMessage.h"
#include "app/CSetWnd.h"
#include "app/MainWndMessages.h"
#include "bus/MessageBus.h"
#include "editors/CLightControlUI.h"
#include "service/SyncLightingReport.h"
#include "profiles/DeviceKinds.h"
#include "recorder/RecorderProtocol.h"
#include "ui/CMenuWnd.h"
#include "ui/LanguageText.h"
#include "ui/SkinPaths.h"
#include "ui/SkinStyle.h"

#include <QAbstractButton>
#include <QIcon>
#include <QSignalBlocker>

#include <QWindow>

#include <span>

namespace t47 {
namespace {

// Names of controls that FindControl looks up below.
constexpr QLatin1String kLightControlButton{"control_light_status"};
constexpr QLatin1String kProgressIndicator{"setting_progress"};
constexpr QLatin1String kSettingsButton{"setbtn"};
// Style state of the settings button, cleared once the updates have been seen.
constexpr char kBadgeState[] = "badge";
/// The button's texts for the two states of the light-control flag (language keys).
constexpr char kLightControlOnText[] = "控制灯光";
// Icons of the light-control switch, resolved against the current skin.
constexpr char kSwitchOnIcon[] = "icons/check_on.svg";
constexpr char kSwitchOffIcon[] = "icons/check_off.svg";
constexpr char kLightControlOffText[] = "不控制灯光";
/// Light control asked for by another program: wParam 1 carries the flag in lParam.
constexpr qint64 kLightControlRequest = 1;
/// The recorder's reason for having no sound is shown as it comes, up to this length.
constexpr int kLongestCaptureProblem = 200;

// The four game message names that go to the game handler.
bool IsGameMessage(const QString& name)
{
    return name == busname::kGameStart || name == busname::kGameEnd || name == busname::kGameKill ||
           name == busname::kGameDeath;
}

} // namespace

// handled is set to true only for menu clicks and language changes. The other known ids are
// answered with 0 and left unhandled, and unknown ids go to the base window.
qintptr CMainWnd::HandleCustomMessage(ui::WindowMessage& msg, bool& handled)
{
    handled = false;
    switch (msg.id) {
    case ui::UM_TRAY_NOTIFY:
        OnTrayNotify(msg.lParam);
        break;
    case ui::UM_MENU_CLICK:
        OnMenuCommand(msg.payload.value<ui::MenuCmd>());
        handled = true;
        break;
    case UM_HOOK_SWITCH:
        OnHookSwitch(msg.wParam != 0);
        break;
    case UM_SHOW_PROGRESS:
        OnShowProgress();
        break;
    case UM_LANGUAGE_CHANGED:
        // The answer tells the settings window whether the choice took.
        handled = true;
        // Answers 1 when ApplyLanguage succeeded and 0 when it did not.
        return ApplyLanguage(static_cast<int>(msg.wParam)) ? 1 : 0;
    case UM_DEVICE_ARRIVED:
        connector_.OnDeviceArrived(static_cast<int>(msg.wParam));
        break;
    case UM_DEVICE_REMOVED:
        connector_.OnDeviceRemoved(static_cast<int>(msg.wParam));
        break;
    case UM_OPEN_SETTINGS:
        OpenSettings(true);
        break;
    case UM_UPDATE_SEEN:
        OnUpdateSeen();
        break;
    case UM_WIRELESS_STATE:
        OnWirelessState(static_cast<int>(msg.wParam), msg.lParam != 0);
        break;
    case UM_FIRST_CONTACT:
        OnFirstContact(static_cast<int>(msg.wParam));
        break;
    default:
        return WindowImplBase::HandleCustomMessage(msg, handled);
    }
    return 0;
}

// Forwards to SendMessage with the id cast to unsigned.
void CMainWnd::SendOwnerMessage(int message, intptr_t wParam, intptr_t lParam)
{
    SendMessage(static_cast<unsigned>(message), wParam, lParam);
}

// --- the bus --------------------------------------------------------------------------------------

void CMainWnd::OnBusMessage(const BusMessage& message)
{
    const QString& name = message.name;
    // Activation, the settings relay, light-control requests and device-list requests are served
    // even while asleep; games and recorder data are handled only while awake.
    if (name == busname::kActivation) {
        OnActivation(static_cast<qintptr>(message.wParam), static_cast<qintptr>(message.lParam));
    } else if (name == busname::kSettingsRelay) {
        if (settingsWnd_)
            settingsWnd_->OnUpdateServiceMessage(message.wParam, message.lParam);
    } else if (name == busname::kLightControlRequest) {
        // Only the form with wParam 1 and lParam 0 or 1 is accepted. Unlike a click on the switch,
        // this sends no broadcast back.
        if (message.wParam == kLightControlRequest && (message.lParam == 0 || message.lParam == 1))
            SetLightControl(static_cast<int>(message.lParam));
    } else if (name == busname::kDeviceListRequest) {
        SendDeviceReport();
    } else if (!awake_) {
        // Asleep: games and the recorder are not listened to.
    } else if (IsGameMessage(name)) {
        game_.OnGameMessage(message.wParam, message.lParam);
    } else if (message.dataKind != 0) {
        OnRecorderData(message);
    }
}

void CMainWnd::OnRecorderData(const BusMessage& message)
{
    // An empty payload carries nothing and is ignored.
    if (message.payload.isEmpty())
        return;
    if (message.dataKind == recorder::kCaptureStateKind) {
        // Without sound the music lighting stays dark: the lighting panels say why.
        QString problem;
        // The first byte is the capture state and the rest is the reason. A not-capturing byte
        // followed by 300 bytes of text shows the first 200 characters, trimmed; one with no text
        // shows "-". While capturing, the empty problem clears the panels' notice.
        if (message.payload.at(0) != recorder::kCapturing) {
            problem = QString::fromUtf8(message.payload.mid(1)).left(kLongestCaptureProblem).trimmed();
            if (problem.isEmpty())
                problem = QStringLiteral("-");
        }
        for (const DevicePageRecord& record : pages_)
            if (CLightControlUI* panel = LightPanelOf(record.device))
                panel->ShowSoundCaptureProblem(problem);
        return;
    }
    // Other kinds go to the recorder relay as the raw bytes of the payload.
    const auto* bytes = reinterpret_cast<const uint8_t*>(message.payload.constData());
    recorderRelay_.OnRecorderData(
        static_cast<int>(message.dataKind),
        std::span<const uint8_t>(bytes, static_cast<size_t>(message.payload.size())));
}

void CMainWnd::SendDeviceReport()
{
    // Without a bus there is no one to answer.
    if (bus_ == nullptr)
        return;
    const DeviceReport report = BuildDeviceReport();
    BusMessage answer;
    answer.name = QStringLiteral("WM_COPYDATA");
    // The window's id travels in wParam and the report's bytes form the payload, sent by name to
    // the report window.
    answer.wParam = static_cast<qint64>(winId());
    answer.dataKind = kDeviceReportKind;
    answer.payload =
        QByteArray(reinterpret_cast<const char*>(report.data()), static_cast<qsizetype>(report.size()));
    bus_->SendTo(QLatin1String(kDeviceReportWindow), answer);
}

// --- light control -----------------------------------------------------------------------------------

void CMainWnd::SetLightControl(int flag)
{
    // The flag is stored even when the button cannot be found.
    lightControl_ = flag;
    if (auto* button = FindControl<QAbstractButton>(kLightControlButton)) {
        // A switch: its mark and its highlight say whether this program drives the lighting.
        const bool on = flag == kLightControlOn;
        ui::SetControlText(button, QString::fromUtf8(on ? kLightControlOnText : kLightControlOffText));
        // Keeps the button's signals quiet while its state is set from code, so that setChecked is
        // not taken as a user's toggle.
        const QSignalBlocker quiet(button);
        button->setCheckable(true);
        button->setChecked(on);
        button->setIcon(QIcon(ui::ResolveSkinFile(QLatin1String(on ? kSwitchOnIcon : kSwitchOffIcon))));
    }
    PassLightControlToDevices();
}

void CMainWnd::PassLightControlToDevices()
{
    // The devices drive the lighting only while the computer is awake and the flag is on;
    // OnPowerEvent calls this again on each change of power state.
    const bool on = awake_ && lightControl_ == kLightControlOn;
    for (CBrevantoUSBDevice* device : DevicesOfKinds({kKindMouse, kKindMousePad, kKindKeyboard}))
        device->SetHostLighting(on);
}

void CMainWnd::PassHoverToDevices()
{
    for (CBrevantoUSBDevice* device : DevicesOfKinds({kKindMouse, kKindMousePad, kKindKeyboard}))
        device->SetWindowActive(hover_);
}

// Uses the same form as an incoming request: wParam 1 and the flag in lParam.
void CMainWnd::BroadcastLightControl(int flag)
{
    if (bus_ == nullptr)
        return;
    BusMessage message;
    message.name = busname::kLightControlChanged;
    message.wParam = 1;
    message.lParam = flag;
    bus_->Broadcast(message);
}

void CMainWnd::OnPowerEvent(bool suspending)
{
    awake_ = !suspending;
    PassLightControlToDevices();
}

// --- tray, hook, progress ------------------------------------------------------------------------------

void CMainWnd::OnTrayNotify(qintptr mouseMessage)
{
    // A left click moves the window between the tray and the front. A right click opens the tray
    // menu through a timer rather than at once.
    if (mouseMessage == ui::kMouseLeftButtonUp) {
        UpdateNoDeviceIndicator();
        CloseSecondaryWindows();
        if (isVisible() && !isMinimized()) {
            HideToTray();
        } else {
            FitToMonitor();
            ShowAndBringToFront();
        }
    } else if (mouseMessage == ui::kMouseRightButtonUp) {
        StartTimer(kTimerTrayMenu, kTimerTrayMenuMs, &CMainWnd::OnTrayMenuTimer);
    }
}

void CMainWnd::OnHookSwitch(bool install)
{
    // hookInstalled_ follows each install and each removal.
    if (install) {
        InstallInputHook();
        hookInstalled_ = true;
    } else {
        RemoveInputHook();
        hookInstalled_ = false;
    }
}

void CMainWnd::OnShowProgress()
{
    if (QWidget* progress = FindControl(kProgressIndicator))
        progress->show();
}

void CMainWnd::OnUpdateSeen()
{
    // The settings button's badge marks unseen updates.
    if (QWidget* button = FindControl(kSettingsButton))
        ui::SetStyleState(button, kBadgeState, false);
}

// --- 2.4 GHz link of a device ---------------------------------------------------------------------------

void CMainWnd::OnWirelessState(int tableRow, bool linked)
{
    DevicePageRecord* record = RecordOfTabRow(tableRow);
    if (record == nullptr)
        return;
    if (!linked) {
        // The tab hid itself before telling: "current" here is selected and connected.
        if (TabSelected(*record) && record->device != nullptr && record->device->Channel().IsConnected()) {
            // Only when the lost device was the current one are the secondary windows closed and
            // both the key-name capture and any macro recording stopped.
            CloseSecondaryWindows();
            if (hookInstalled_) {
                OnHookSwitch(false);
                StopMacroRecording();
            }
        }
        ShowTab(*record, false);
        // Another linked tab is selected in place of the lost one.
        SelectAnotherLinkedTab(record);
    } else if (!TabShown(*record)) {
        // Read before the tab is shown, so the returning tab does not count itself; it is selected
        // only when no other tab was linked.
        const bool anyLinked = AnyTabLinked();
        ShowTab(*record, true);
        if (!anyLinked)
            SelectRecord(*record);
    }
    // Runs in every case, whether the device linked or unlinked.
    UpdateNoDeviceIndicator();
}

} // namespace t47
