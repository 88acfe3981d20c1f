#pragma once
// The program's one top-level window. It hosts a page, a tab and a power widget per device kind,
// routes every notification of every page by control name, and owns what spans the devices: the
// discovery worker and the connector, synchronised and game lighting, the light-control flag, the
// tray icon and its menu, the language and the small windows beside it. Outside programs and a
// second start of the program reach it over the message bus; discovery, the device tabs and the
// settings window through its window messages.

#include "app/DeviceRegistry.h"
#include "app/GameLighting.h"
#include "app/LanguageSettings.h"
#include "app/SkinObserver.h"
#include "devices/DeviceConnector.h"
#include "service/SyncLightThread.h"
#include "service/SyncLighting.h"
#include "service/SyncLightingAudio.h"
#include "service/DeviceService.h"
#include "transport/CaptureThread.h"
#include "transport/SlotList.h"
#include "ui/CTrayIcon.h"
#include "ui/WindowImplBase.h"

#include <QLabel>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace t47 {

class AudioConfigLibrary;
class FrontApplicationWatch;
class CBrevantoHS6533Device;
class LightRecorderHost;
class PlannedWindowSize;
class CAboutWnd;
class CDeviceOptionUI;
class CDeviceProfileUI;
class CKeySetControlUI;
class CLightControlUI;
class CMacroControlUI;
class CMpDevicePowerUI;
class CSetWnd;
class InputCaptureHost;
class Dispatcher;
class HidBackend;
class MessageBusHost;
class ReadOnlyGate;
struct BusMessage;

namespace focus {
class FocusWatcher;
} // namespace focus

namespace ui {
class CMenuWnd;
struct MenuCmd;
} // namespace ui

/// What the main window works with; every reference outlives the window.
struct MainWndServices
{
    HidBackend& backend;                        ///< every device's links and the discovery worker's scans
    Dispatcher& dispatcher;                     ///< UI-thread calls and the timers of the window and the tabs
    MessageBusHost* bus = nullptr;              ///< outside programs and a second start; nullptr: none
    AudioConfigLibrary* audioLibrary = nullptr; ///< the headset's audio chip library; nullptr: none
    QString recorderProgram{};                  ///< the light recorder; empty: none is started
    QStringList recorderArguments{};
    std::vector<HotplugSource*> hotplug = {};   ///< wake discovery at once when devices come or go
    focus::FocusWatcher* focus = nullptr;       ///< the application in front; nullptr: profiles do not follow it
    ReadOnlyGate* readOnly = nullptr;           ///< read-only mode's gate in front of `backend`; nullptr: no such mode
};

/// One device kind's page, tab and power widget as the window placed them.
struct DevicePageRecord
{
    int tabRow = -1;
    CBrevantoUSBDevice* device = nullptr;
    QWidget* page = nullptr;
    CDeviceOptionUI* tab = nullptr;
    CMpDevicePowerUI* power = nullptr;
    CDeviceProfileUI* profileBar = nullptr;
};

class CMainWnd : public ui::WindowImplBase,
                 public ReceiverImpl<SkinChangedParam>,
                 public DeviceHost,
                 public DeviceOwner
{
    Q_OBJECT
    friend struct MainWndRoutes;

  public:
    /// The messages of a macro write's result: -1 failed, n > 0 events too many, 0 silent.
    void ReportMacroWrite(int result);
    static constexpr int kLightControlOn = 1;
    static constexpr int kLightControlOff = 0;

    explicit CMainWnd(const MainWndServices& services);
    ~CMainWnd() override;

    QString GetWindowClassName() const override { return QStringLiteral("MainWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("XML_MAIN"); }

    // --- state ------------------------------------------------------------------------------
    /// The device of the first tab that is shown, selected and connected; nullptr when none is.
    CBrevantoUSBDevice* GetCurrentDevice() const;
    const DevicePageRecord* RecordOf(const CBrevantoUSBDevice* device) const;
    const std::vector<DevicePageRecord>& DevicePages() const { return pages_; }
    DeviceConnector& Connector() { return connector_; }
    /// The device service every front end shares: the window's own changes go through it, and
    /// it tells the window what others changed.
    service::DeviceService& Service() { return *service_; }
    SlotList& Slots() { return slots_; }
    int LightControl() const { return lightControl_; }
    bool Awake() const { return awake_; }
    bool InitDone() const { return initDone_; }
    int GetLanguageIndex() const { return language_.CurrentIndex(); }
    LanguageSettings& Language() { return language_; }
    GameLighting& Game() { return game_; }
    SyncLightEngine& SyncEngine() { return syncEngine_; }
    bool HookInstalled() const { return hookInstalled_; }
    CSetWnd* SettingsWindow() const;
    CAboutWnd* AboutWindow() const;
    ui::CTrayIcon& TrayIcon() { return tray_; }
    bool WorkersRunning() const;

    // --- actions ----------------------------------------------------------------------------
    /// Applies language `index` (nothing for the index applied now) and tells the settings and
    /// about windows. False when its language file cannot be read: the language stays and the
    /// user is told.
    bool ApplyLanguage(int index);
    /// One settings window at a time: centred on this window, or under the settings button.
    void OpenSettings(bool centred);
    /// One about window at a time, centred.
    void OpenAbout();
    /// Closes the settings and about windows when open.
    void CloseSecondaryWindows();
    /// Lays the window out for its monitor and centres it; keeps it hidden when it was.
    void FitToMonitor();
    /// Ends the program: the small windows close, the workers stop, the tray icon goes.
    void ExitProgram();
    /// Stops the discovery and lighting workers (idempotent).
    void StopWorkers();
    /// A message from the bus (an outside program or a second start of the program).
    void OnBusMessage(const t47::BusMessage& message);
    /// The machine goes to sleep (true) or woke up (false).
    void OnPowerEvent(bool suspending);

    // --- DeviceHost ---------------------------------------------------------------------------
    CBrevantoUSBDevice* CreateDevicePage(int tabRow) override;
    void SelectDeviceTab(CBrevantoUSBDevice& device) override;
    /// Brings the arriving device to the front only when it is the one the user last had there,
    /// when no other device is in front, or on a first start when its tab comes first.
    void DeviceTabArrived(CBrevantoUSBDevice& device) override;
    void HideDeviceTab(CBrevantoUSBDevice& device) override;
    void DevicesChanged() override;
    void FirstScanDone() override;

    // --- DeviceOwner ---------------------------------------------------------------------------
    void SendOwnerMessage(int message, intptr_t wParam, intptr_t lParam) override;

    // --- skin observer ---------------------------------------------------------------------------
    void Receive(SkinChangedParam param) override;

    // --- real hardware (CMainWndHardware.cpp) -----------------------------------------------------
    /// Read-only mode: nothing but reads reach a device, and the caption says so. False and
    /// ignored without a gate.
    bool HasReadOnlyMode() const { return readOnly_ != nullptr; }
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    /// Looks for supported devices the user may not open and shows or hides the notice.
    void CheckDeviceAccess();
    /// The notice's text now; empty while it is hidden.
    QString DeviceAccessNotice() const;

  signals:
    /// The program should end (the window has stopped its workers).
    void quitRequested();
    /// Devices were connected or disconnected.
    void devicesChanged();

  protected:
    void InitWindow() override;
    QWidget* CreateControl(const QString& name, QWidget* parent) override;
    void Notify(ui::TNotifyUI& msg) override;
    qintptr HandleCustomMessage(ui::WindowMessage& msg, bool& handled) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    // window-init and timers (CMainWnd.cpp)
    void OnWindowInit();
    void ShowReadOnlyMark();
    void OnDeviceAccessTimer();
    void StartWorkers();
    /// Ends the device threads (notification links, previews) of every page.
    void StopDeviceWorkers();
    void OnFitTimer();
    void OnTrayMenuTimer();
    void StartTimer(int id, int delayMs, void (CMainWnd::*handler)());
    void HideToTray();
    void BringToFront();
    void ShowAndBringToFront();
    void OnActivation(qintptr wParam, qintptr lParam);
    void OpenTrayMenu(QPoint at, int alignment);
    void OpenTrayMenuAtCursor();
    void OnMenuCommand(const ui::MenuCmd& command);
    void WatchDisplays();

    // notification routing (CMainWndNotify.cpp)
    bool RouteByName(ui::TNotifyUI& msg);
    void OnWindowSize(ui::TNotifyUI& msg);
    void OnCloseButton(ui::TNotifyUI& msg);
    void OnNoDeviceOk(ui::TNotifyUI& msg);
    void OnLightControlClick(ui::TNotifyUI& msg);
    void OnMinimise(ui::TNotifyUI& msg);
    void OnMaximise(ui::TNotifyUI& msg);
    void OnRestore(ui::TNotifyUI& msg);
    void OnSkinButton(ui::TNotifyUI& msg);
    void OnSettingsButton(ui::TNotifyUI& msg);
    void OnMenuButton(ui::TNotifyUI& msg);
    void OnSystemInputSettings(int index, ui::TNotifyUI& msg);
    void HideUnavailableSystemSettingsLinks();
    void OnSameMode(ui::TNotifyUI& msg);
    void OnProfileAdd(ui::TNotifyUI& msg);
    void OnProfileDelete(ui::TNotifyUI& msg);
    void OnProfileCopy(ui::TNotifyUI& msg);
    void OnProfileRename(ui::TNotifyUI& msg);
    void OnProfileMenuToggle(ui::TNotifyUI& msg);
    void OnProfileComboSelect(ui::TNotifyUI& msg);
    void OnDeviceSelectPrevious(ui::TNotifyUI& msg);
    void OnDeviceSelectNext(ui::TNotifyUI& msg);
    void OnDeviceSelect(ui::TNotifyUI& msg);
    void OnDeviceChosen(ui::TNotifyUI& msg);
    void OnFunctionTab(int tab, ui::TNotifyUI& msg);
    void OnZeltaDpiSliderMoving(int index, ui::TNotifyUI& msg);
    void OnZeltaDpiEditDone(int index, ui::TNotifyUI& msg);
    void OnHookFocus(ui::TNotifyUI& msg);
    void OnHookFocusLost(ui::TNotifyUI& msg);
    void OnMacroActionMenu(ui::TNotifyUI& msg);
    // the mouse's page controls
    void OnDpiSliderChanged(int stage, ui::TNotifyUI& msg);
    void OnDpiSliderMoving(int stage, ui::TNotifyUI& msg);
    void OnDpiEditDone(int stage, ui::TNotifyUI& msg);
    void OnDpiStageCheck(int stage, ui::TNotifyUI& msg);
    void OnMouseSettingsOption(int index, ui::TNotifyUI& msg);
    void OnPointerSpeed(ui::TNotifyUI& msg);
    void OnPointerPrecision(ui::TNotifyUI& msg);
    void OnScrollSpeed(ui::TNotifyUI& msg);
    void OnScrollPage(ui::TNotifyUI& msg);
    void OnDoubleClickSpeed(ui::TNotifyUI& msg);
    void OnShootSave(ui::TNotifyUI& msg);
    // options of mouse and keyboard
    void OnPollingRate(int index, ui::TNotifyUI& msg);
    void OnRepeatDelay(int index, ui::TNotifyUI& msg);
    void OnRepeatRate(ui::TNotifyUI& msg);
    void OnWinKeyLock(ui::TNotifyUI& msg);
    void OnWKeyLock(ui::TNotifyUI& msg);
    void OnSixKeyMode(ui::TNotifyUI& msg);
    void ApplyKeyboardOptionFrom(int option, int value);

    // the profile switch and messages (CMainWndProfiles.cpp)
    void OnProfileSwitchTimer();
    /// Writes the macro image and shows its messages; true when the device took it.
    bool WriteMacrosAndReport(CBrevantoUSBDevice& device);
    /// Says in the footer for a few seconds that a write happened (language key).
    void ShowWriteDone(const QString& key);
    void OnWriteStatusTimer();
    /// Selects the profile just created at the end of the list (the switch follows) and gives it
    /// `name` when one was typed.
    void SelectCreatedProfile(CDeviceProfileUI& bar, const QString& name);
    /// Settings, key table and macros of the device, with the macro write's messages; true when
    /// the macros were written.
    bool WriteEverything(CBrevantoUSBDevice& device);
    /// Asks the question with confirm and cancel; runs `confirmed` only after confirm.
    void AskThen(const QString& key, std::function<void()> confirmed);
    void ShowMessage(const QString& key);
    void ShowNumberMessage(const QString& key, int number);
    CDeviceProfileUI* CurrentProfileBar() const;
    CBrevantoHS6533Device* CurrentHeadset() const;
    /// Hides the page's buttons to the system's keyboard or mouse settings when no desktop
    /// settings program for them is installed.
    void HideMissingInputSettings(QWidget* page) const;

    /// Loads profile `uuid` into the device, shows it and writes it part by part
    /// (WriteProfileStepwise). The profile switch and the automatic one share it.
    void SwitchDeviceToProfile(CBrevantoUSBDevice& device, const std::string& uuid);

    // profiles that follow the application in front (CMainWndAutoSwitch.cpp)
    void StartFollowingFocus();
    void OnFrontApplicationChanged();
    /// Puts the device on the profile linked to the application in front, or back on the
    /// profile the user chose; nothing happens (and nothing is written) when it runs it already.
    void FollowFrontApplication(const DevicePageRecord& record);
    /// The bar shows its profiles' applications and whether links can be made here.
    void ShowProfileLinks(const DevicePageRecord& record);
    /// A device made its first contact: it may belong on the profile of the application in front.
    void OnFirstContact(int tableRow);
    void OnProfileLink(ui::TNotifyUI& msg);
    void OnProfileUnlink(ui::TNotifyUI& msg);
    QString FocusNoteKey() const;

    // the profile switch's write on the device's strand, and what the device service tells the
    // window (CMainWndProfileWrite.cpp)
    void WriteProfileStepwise(CBrevantoUSBDevice& device);
    void ShowProfileWriteProgress();
    void OnServiceEvent(const service::ServiceEvent& event);
    /// A device's whole-profile write in progress (by the device's number in the service): the
    /// latest write (a newer switch supersedes it) and how far it has come.
    struct ProfileWrite
    {
        uint64_t batch = 0;
        size_t done = 0;
        size_t total = 0;
    };
    std::map<int, ProfileWrite> profileWrites_;

    // messages (CMainWndMessages.cpp)
    void OnTrayNotify(qintptr mouseMessage);
    void OnWirelessState(int tableRow, bool linked);
    void OnHookSwitch(bool install);
    void OnShowProgress();
    void OnUpdateSeen();
    void SetLightControl(int flag);
    void PassLightControlToDevices();
    void PassHoverToDevices();
    void BroadcastLightControl(int flag);
    void SendDeviceReport();
    void OnRecorderData(const t47::BusMessage& message);

    // device pages and tabs (CMainWndDevices.cpp)
    DevicePageRecord* MutableRecordOf(const CBrevantoUSBDevice* device);
    DevicePageRecord* RecordOfTabRow(int tableRow);
    void PlaceDevicePage(DevicePageRecord& record);
    void ShowDevicePage(const DevicePageRecord& record);
    void SelectRecord(DevicePageRecord& record);
    bool TabShown(const DevicePageRecord& record) const;
    bool TabSelected(const DevicePageRecord& record) const;
    void ShowTab(DevicePageRecord& record, bool shown);
    bool TabLinked(const DevicePageRecord& record) const;
    bool AnyTabLinked() const;
    /// Selects the next (or previous) linked tab after the selected one; wraps around.
    void StepDeviceSelection(int step);
    /// Selects the first linked tab other than `except`; false when there is none.
    bool SelectAnotherLinkedTab(const DevicePageRecord* except);
    void UpdateNoDeviceIndicator();
    std::vector<CBrevantoUSBDevice*> DevicesOfKinds(std::initializer_list<int> kinds) const;
    template <class Device> Device* CurrentAs() const { return dynamic_cast<Device*>(GetCurrentDevice()); }

    // the key panel and the key picture (CMainWndKeyPanel.cpp)
    void OnKeyPictureClicked(int key, ui::TNotifyUI& msg);
    void OnKeySummaryClicked(ui::TNotifyUI& msg);
    /// The key panel closes and no key stays selected (after a profile reset).
    void LeaveKeyEditing(CBrevantoUSBDevice& device);
    void OnKeyPanelCommand(ui::TNotifyUI& msg);
    void OnKeyPanelIndexed(int index, ui::TNotifyUI& msg);
    void OnKeyPanelControl(ui::TNotifyUI& msg);
    void OnKeyCaptureNotify(ui::TNotifyUI& msg);
    /// A key captured outside the panel (scan code and extended flag): shown and stored.
    void OnCapturedScanCode(int scanCode, bool extended);
    CKeySetControlUI* CurrentKeyPanel() const;
    enum class SaveWhen { kAlways, kChanged };
    /// Stores what the key panel shows for the device's selected key and writes the key table:
    /// always (Apply), or only when it differs from the stored assignment (a choice in the panel).
    void SaveKeyAssignment(SaveWhen when = SaveWhen::kAlways);

    // the lighting panel (CMainWndLightPanel.cpp)
    CLightControlUI* LightPanelOf(const CBrevantoUSBDevice* device) const;
    void ApplyLightSetting(CBrevantoUSBDevice& device, const LightSetting& light);
    void ApplyAudioLightSetting(CBrevantoUSBDevice& device, const AudioLightSetting& setting);
    /// Every panel may offer "deng_same_mode" while more than one device is linked.
    void UpdateSameModeCapability();
    /// "key_"N on a page showing the lighting: paints key N in custom mode. False on other pages.
    bool PickKeyForLighting(int key);
    /// "key_"N while the page shows lighting: key N for per-key lighting.
    void SelectKeyForLighting(int key, ui::TNotifyUI& msg);
    void OnLightPresetColour(int index, ui::TNotifyUI& msg);
    void OnAudioPresetColour(int index, ui::TNotifyUI& msg);
    void OnCustomLightColour(ui::TNotifyUI& msg);
    void OnAudioLightBackgroundOff(ui::TNotifyUI& msg);
    void OnLightPanelControl(ui::TNotifyUI& msg);
    void OnLightSelectionDone(ui::TNotifyUI& msg);

    // the macro editor (CMainWndMacroEditor.cpp)
    CMacroControlUI* CurrentMacroPanel() const;
    /// Starts recording into the current macro editor: capture `mode`, delays by `delayMode`
    /// (1 measured, 2 constant, 3 none).
    void StartMacroCapture(int mode, int delayMode);
    /// The device tabs, the profile bars and the key panel, off while a macro is recorded.
    void SetRecordingLock(bool locked);
    /// Deletes the macro with this Guid (still the selected one) and renumbers the keys.
    void DeleteSelectedMacro(const std::string& guid);
    /// Saves the macro shown; writes the macro image when a key plays that macro.
    void SaveShownMacro();
    /// The macro names changed: the device's lists and the page's wording follow.
    void MacroNamesChanged();
    void OnMacroHookMessage(unsigned message, qintptr wParam, qintptr lParam);

    // handlers of the panels, the capture and the light recorder (CMainWnd<Area>.cpp files)
    void OnRestoreFactorySettings(ui::TNotifyUI& msg);
    void OnResetKeyRepeat(ui::TNotifyUI& msg);
    void OnProfileImport(ui::TNotifyUI& msg);
    void OnProfileExport(ui::TNotifyUI& msg);
    void OnProfileReset(ui::TNotifyUI& msg);
    void OnMacroCommand(ui::TNotifyUI& msg);
    void OnMacroInsertMove(ui::TNotifyUI& msg);
    void OnRecoilCommand(ui::TNotifyUI& msg);
    void OnEqualiserCommand(ui::TNotifyUI& msg);
    void OnRecoilIndexed(int index, ui::TNotifyUI& msg);
    void OnVoiceChangerIndexed(int index, ui::TNotifyUI& msg);
    void OnVoiceChangerControl(ui::TNotifyUI& msg);
    void OnEqualiserIndexed(int index, ui::TNotifyUI& msg);
    void OnHeadsetControl(ui::TNotifyUI& msg);
    void OnMacroEditorControl(ui::TNotifyUI& msg);
    void OnMacroMenuCommand(const ui::MenuCmd& command);
    void OnHookMessage(unsigned message, qintptr wParam, qintptr lParam);
    void InstallInputHook();
    void RemoveInputHook();
    int StartInputCapture(int mode);
    void StopMacroRecording();
    void StartAudioDaemon();
    void StopAudioDaemon();
    void StartLightRecorder();
    void HandWindowToRecorder();
    void StopLightRecorder();
    void ShowRecorderStartFailed();

    HidBackend& backend_;
    std::vector<HotplugSource*> hotplug_;
    Dispatcher& dispatcher_;
    std::unique_ptr<service::DeviceService> service_;
    MessageBusHost* bus_;
    AudioConfigLibrary* audioLibrary_;

    SlotList slots_;
    DeviceConnector connector_;
    DeviceRegistry deviceLists_; ///< what the lighting workers walk
    SyncLightEngine syncEngine_;
    RecorderAudioRelay recorderRelay_;
    std::unique_ptr<LightRecorderHost> recorder_;
    GameLighting game_;
    LanguageSettings language_;
    std::unique_ptr<CaptureThread> capture_;
    std::unique_ptr<SyncLightThread> syncThread_;
    std::vector<DeviceEntry> supportedInterfaces_;
    std::vector<DevicePageRecord> pages_;

    ui::CTrayIcon tray_;
    QPointer<ui::CMenuWnd> popupMenu_;
    QPointer<CSetWnd> settingsWnd_;
    QPointer<CAboutWnd> aboutWnd_;
    QPointer<InputCaptureHost> inputHook_; ///< created at the first capture
    QPointer<CMacroControlUI> recordingPanel_; ///< the macro editor recording, if any
    focus::FocusWatcher* focusWatcher_ = nullptr;
    QPointer<FrontApplicationWatch> frontWatch_; ///< created at window-init when there is a watcher
    QWidget* noDeviceIndicator_ = nullptr;
    ReadOnlyGate* readOnly_ = nullptr;
    QPointer<QLabel> readOnlyMark_;  ///< made when read-only mode is first on
    QPointer<QLabel> accessNotice_;  ///< made when a device is first refused
    QList<QPointer<QWidget>> systemButtons_;

    int lightControl_ = kLightControlOn;
    bool windowActive_ = false;
    bool hover_ = false;
    bool displayChanged_ = false;
    PlannedWindowSize* plannedSize_ = nullptr; ///< the size fitted to the monitor, kept
    bool awake_ = true;
    bool initDone_ = false;
    bool hookInstalled_ = false;
    bool exiting_ = false;
    bool workersStopped_ = false;
    QSize screenSize_;
};

} // namespace t47
