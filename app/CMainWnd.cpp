#include "app/CMainWnd.h"

#include "bus/BusMessage.h"
#include "app/CAboutWnd.h"
#include "app/CSetWnd.h"
#include "app/CSkinFrame.h"
#include "app/LightRecorderHost.h"
#include "app/MainWndMessages.h"
#include "bus/MessageBus.h"
#include "app/PlannedWindowSize.h"
#include "app/UpdateRowsOfDevices.h"
#include "app/WindowPlacement.h"
#include "profiles/AppFolders.h"
#include "transport/DebugLog.h"
#include "ui/CControlFactory.h"
#include "ui/CDialogBuilder.h"
#include "ui/CMenuWnd.h"
#include "ui/CResourceManager.h"
#include "ui/Dpi.h"
#include "ui/FreedMemory.h"
#include "ui/NotifyTypes.h"
#include "ui/SkinPaths.h"
#include "ui/StackSizing.h"
#include "ui/UserFocusGuard.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QLayout>
#include <QScreen>

namespace t47 {
namespace {

constexpr QLatin1String kTrayMenuFile{"menu.xml"};
constexpr QLatin1String kNoDeviceIndicator{"No_device_Link"};
constexpr char kIconFile[] = "icons/logo.svg";
constexpr char kLanguageUnreadableMessage[] = "message_language_unreadable";
/// The buttons of the caption, looked up once when the layout is built.
constexpr std::array<QLatin1String, 9> kSystemButtons = {
    QLatin1String("closebtn"), QLatin1String("maxbtn"),       QLatin1String("restorebtn"),
    QLatin1String("minbtn"),   QLatin1String("skinbtn"),      QLatin1String("gamemodebtn"),
    QLatin1String("cloudbtn"), QLatin1String("smarteyesbtn"), QLatin1String("setbtn"),
};

QString Title()
{
    return QString::fromUtf8(kApplicationTitle.data(), static_cast<qsizetype>(kApplicationTitle.size()));
}

void Debug(const QString& line)
{
    if (DebugEnabled())
        DebugWrite(line.toStdString());
}

/// The window's control factory: element names of its layouts that the toolkit does not know.
/// Most stand for a registered control; the panel names stand for a layout file of their own,
/// built without a factory of their own (so those files use only the toolkit's element names).
struct ControlFactoryRow
{
    QLatin1String element;
    QLatin1String registered; ///< the registered control, or empty
    QLatin1String layout;     ///< the layout file, or empty
};
// clang-format off
constexpr ControlFactoryRow kControlFactory[] = {
    {QLatin1String("CircleProgress"), QLatin1String("CCircleProgressUI"), {}},
    {QLatin1String("SelectPanel"), QLatin1String("CSelectPanelUI"), {}},
    {QLatin1String("DeviceKeyButton"), QLatin1String("CDeviceKeyButtonUI"), {}},
    {QLatin1String("HandImgButton"), QLatin1String("CHandImgButtonUI"), {}},
    {QLatin1String("AudioRecord"), QLatin1String("CAudioRecordUI"), {}},
    {QLatin1String("HandImgSelectButton"), QLatin1String("CHandImgSelectButtonUI"), {}},
    {QLatin1String("RedioMacroButton"), QLatin1String("CRedioMacroButtonUI"), {}},
    {QLatin1String("ComboEditContainerElement"), QLatin1String("CComboEditContainerElementUI"), {}},
    {QLatin1String("BrevantoMousePadDevice"), QLatin1String("CBrevantoMousePadDevice"), {}},
    {QLatin1String("BrevantoHS6533Device"), QLatin1String("CBrevantoHS6533Device"), {}},
    {QLatin1String("BrevantoMouseDevice"), QLatin1String("CBrevantoMouseDevice"), {}},
    {QLatin1String("BrevantoKeyboardDevice"), QLatin1String("CBrevantoKeyboardDevice"), {}},
    {QLatin1String("DeviceProfile"), QLatin1String("CDeviceProfileUI"), {}},
    {QLatin1String("LightControl"), QLatin1String("CLightControlUI"), {}},
    {QLatin1String("MagicControl"), QLatin1String("CMagicControlUI"), {}},
    {QLatin1String("Voice6533Control"), QLatin1String("CVoice6533ControlUI"), {}},
    {QLatin1String("KeySetControl"), QLatin1String("CKeySetControlUI"), {}},
    {QLatin1String("ShootControl"), QLatin1String("CShootControlUI"), {}},
    {QLatin1String("DeviceProfileUI"), {}, QLatin1String("XML\\CustomControlXML\\DeviceProfile.xml")},
    {QLatin1String("LightSetControlUI"), {}, QLatin1String("XML\\CustomControlXML\\LightControl.xml")},
    {QLatin1String("Voice6533SetControlUI"), {}, QLatin1String("XML\\CustomControlXML\\Voice6533Control.xml")},
    {QLatin1String("MagicSetControlUI"), {}, QLatin1String("XML\\CustomControlXML\\MagicControl.xml")},
    {QLatin1String("KeySetControlUI"), {}, QLatin1String("XML\\CustomControlXML\\KeySetControl.xml")},
    {QLatin1String("MacroSetControlUI"), {}, QLatin1String("XML\\CustomControlXML\\MacroControl.xml")},
    {QLatin1String("ShootKeySetControlUI"), {}, QLatin1String("XML\\CustomControlXML\\ShootControl.xml")},
    {QLatin1String("VirtualSetControlUI"), {}, QLatin1String("XML\\CustomControlXML\\VirtualSet.xml")},
};
// clang-format on

} // namespace

CMainWnd::CMainWnd(const MainWndServices& services)
    : WindowImplBase(nullptr, Qt::Window), backend_(services.backend), hotplug_(services.hotplug),
      dispatcher_(services.dispatcher), service_(std::make_unique<service::DeviceService>(services.dispatcher)),
      bus_(services.bus), audioLibrary_(services.audioLibrary), connector_(slots_, *this),
      syncEngine_(deviceLists_), recorderRelay_(deviceLists_),
      recorder_(std::make_unique<LightRecorderHost>(bus_, dispatcher_, services.recorderProgram,
                                                    services.recorderArguments)),
      game_(dispatcher_, [this] { return GetCurrentDevice(); }),
      language_(LanguageSettings::FromDefaultData()), focusWatcher_(services.focus),
      readOnly_(services.readOnly)
{
    setWindowTitle(Title());
    setWindowIcon(QIcon(ui::ResolveSkinFile(QLatin1String(kIconFile))));
    // "mainpage" takes the notifications of the pages' own handlers, which do nothing.
    MessageMap().SetHandler(QLatin1String(ui::notify::kItemActivate), [this](ui::TNotifyUI& msg) {
        if (msg.SenderIs(QLatin1String("macro_action")))
            OnMacroActionMenu(msg);
    });
    MessageMap().SetHandler(QLatin1String(ui::notify::kSetFocus),
                            [this](ui::TNotifyUI& msg) { OnHookFocus(msg); });
    // In the tray or minimised the window shows nothing: its pixels need not stay in memory.
    ui::ReleaseBackingStoreWhileHidden(this);
    service_->Subscribe([this](const service::ServiceEvent& event) { OnServiceEvent(event); });
}

CMainWnd::~CMainWnd()
{
    StopWorkers();
    // The tabs (and their timers) go with the window's children: first end every thread that
    // could reach them.
    StopDeviceWorkers();
    dispatcher_.StopTimers(this);
    tray_.DeleteTrayIcon();
    CloseSecondaryWindows();
}

// --- start -------------------------------------------------------------------------------------

void CMainWnd::InitWindow()
{
    Debug(QStringLiteral("InitWindow"));
    // Keys no language file knows are shown as they are: the window answers every text query
    // with nothing of its own.
    ui::CResourceManager::Instance().SetTextQueryInterface({});
    ui::CResourceManager::Instance().LoadLanguage(QLatin1String(ui::kBaseLanguageFile));
    // The main window keeps the program's own name as its title in every language: it is how the
    // desktop, a second start and scripts find the window.
    SkinObserver().AddReceiver(this);
    new ui::UserFocusGuard(this); // no field takes the focus the user did not give it
    for (QLatin1String name : kSystemButtons)
        systemButtons_.append(FindControl(name));
    noDeviceIndicator_ = FindControl(kNoDeviceIndicator);
    ui::SizeStacksToCurrentPage(GetRoot()); // the window's size suits the page in front
    // The base size until the window is fitted to its monitor.
    plannedSize_ = new PlannedWindowSize(this);
    plannedSize_->SetPlannedSize(MainWindowSize(ui::kDefaultDpi, QRect()));
    SetLightControl(lightControl_); // the switch shows its state from the start
    tray_.CreateTrayIcon(this, windowIcon(), Title());
    WatchDisplays();
}

QWidget* CMainWnd::CreateControl(const QString& name, QWidget* parent)
{
    for (const ControlFactoryRow& row : kControlFactory) {
        if (name.compare(row.element, Qt::CaseInsensitive) != 0)
            continue;
        if (!row.layout.isEmpty())
            return ui::CDialogBuilder::Create(row.layout, parent, &PaintManager());
        // A control whose feature is not built yet is not registered: no control, as for any
        // unknown name.
        return ui::CControlFactory::Instance().CreateControl(row.registered, parent);
    }
    return nullptr;
}

void CMainWnd::WatchDisplays()
{
    const auto markChanged = [this] {
        Debug(QStringLiteral("显示器分辨率发生变化"));
        displayChanged_ = true;
    };
    for (QScreen* screen : QGuiApplication::screens())
        connect(screen, &QScreen::geometryChanged, this, markChanged);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, markChanged](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, markChanged);
        markChanged();
    });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, markChanged);
}

void CMainWnd::OnWindowInit()
{
    if (initDone_)
        return;
    // Outside programs reach the window over the bus; there is no message filter to open.
    BroadcastLightControl(kLightControlOn);
    const int startLanguage = language_.StartIndex(DesktopMessagesLocale());
    // A saved language whose file went missing: the user is told, and the first language serves.
    if (!ApplyLanguage(startLanguage) && startLanguage != 0)
        ApplyLanguage(0);
    supportedInterfaces_.clear();
    for (const SupportedRow& row : kSupportedDevices)
        supportedInterfaces_.push_back(row.ToEntry());
    // Mouse and keyboard pages exist from the start; the others come with their first arrival.
    for (int tabRow : {0, 1})
        if (CBrevantoUSBDevice* device = CreateDevicePage(tabRow))
            connector_.AddDevice(*device);
    HideUnavailableSystemSettingsLinks();
    StartFollowingFocus();
    if (QScreen* shown = screen())
        screenSize_ = shown->geometry().size();
    hide();
    StartWorkers();
    StartLightRecorder();
    StartTimer(kTimerFitWindow, kTimerFitWindowMs, &CMainWnd::OnFitTimer);
    ShowReadOnlyMark();
    StartTimer(kTimerDeviceAccess, kTimerDeviceAccessMs, &CMainWnd::OnDeviceAccessTimer);
    initDone_ = true;
}

void CMainWnd::StartWorkers()
{
    workersStopped_ = false;
    capture_ = std::make_unique<CaptureThread>(backend_, slots_, dispatcher_, connector_, hotplug_);
    capture_->Start();
    StartAudioDaemon();
    syncThread_ = std::make_unique<SyncLightThread>(syncEngine_);
    syncThread_->Start();
}

bool CMainWnd::WorkersRunning() const
{
    return (capture_ && capture_->Running()) || (syncThread_ && syncThread_->Running());
}

void CMainWnd::StopWorkers()
{
    if (workersStopped_)
        return;
    workersStopped_ = true;
    hide();
    if (capture_)
        capture_->Stop();
    StopAudioDaemon();
    if (syncThread_)
        syncThread_->Stop();
    StopLightRecorder();
}

void CMainWnd::StopDeviceWorkers()
{
    // The strands first: no write of theirs may run while the devices' own threads go.
    service_->Stop();
    for (const DevicePageRecord& record : pages_)
        if (record.device != nullptr)
            record.device->StopWorkerThreads();
}

// --- timers -------------------------------------------------------------------------------------

void CMainWnd::StartTimer(int id, int delayMs, void (CMainWnd::*handler)())
{
    dispatcher_.StartTimer(this, id, delayMs, [this, id, handler] {
        dispatcher_.StopTimer(this, id);
        (this->*handler)();
    });
}

void CMainWnd::OnFitTimer()
{
    FitToMonitor();
    update();
    HandWindowToRecorder();
}

void CMainWnd::OnTrayMenuTimer()
{
    OpenTrayMenuAtCursor();
}

void CMainWnd::FitToMonitor()
{
    const bool wasVisible = isVisible() && !isMinimized();
    if (isMinimized() || isMaximized())
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    QScreen* monitor = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const int dpi = monitor != nullptr ? DpiForMonitor(monitor->geometry().size()) : ui::kDefaultDpi;
    // Qt scales by the screen's pixel ratio itself: the window keeps its logical size, and the
    // windows of the program record the DPI for what lays itself out by it.
    SetDPI(ui::kDefaultDpi);
    // The window keeps its size whatever its texts say: long texts are cut or wrapped inside it.
    const QSize planned = MainWindowSize(dpi, monitor != nullptr ? monitor->availableGeometry() : QRect());
    if (plannedSize_ != nullptr)
        plannedSize_->SetPlannedSize(planned);
    resize(planned);
    if (!SetDPI(dpi))
        Debug(QStringLiteral("MAIN_WND DPI SET ERROR"));
    if (settingsWnd_)
        settingsWnd_->SetDPI(GetDPI());
    if (aboutWnd_)
        aboutWnd_->SetDPI(GetDPI());
    CenterWindow();
    if (wasVisible)
        show();
}

// --- showing, hiding, tray ----------------------------------------------------------------------

void CMainWnd::HideToTray()
{
    ui::CTrayIcon::HideWindow(this);
}

void CMainWnd::BringToFront()
{
    raise();
    activateWindow();
}

void CMainWnd::ShowAndBringToFront()
{
    if (isMinimized())
        showNormal();
    else
        show();
    BringToFront();
    update();
}

void CMainWnd::OnActivation(qintptr wParam, qintptr lParam)
{
    Debug(QStringLiteral("软件标示 %1，%2%3").arg(ui::kWmUser).arg(wParam, 0, 16).arg(lParam, 0, 16));
    UpdateNoDeviceIndicator();
    ShowAndBringToFront();
}

void CMainWnd::OpenTrayMenu(QPoint at, int alignment)
{
    if (popupMenu_)
        popupMenu_->Close();
    popupMenu_ = ui::CMenuWnd::CreateMenu(kTrayMenuFile, this, at, alignment);
}

void CMainWnd::OpenTrayMenuAtCursor()
{
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(cursor);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const MenuPlacement placement =
        screen != nullptr ? PlaceTrayMenu(screen->geometry(), screen->availableGeometry(), cursor)
                          : MenuPlacement{cursor, ui::kMenuAlignLeft | ui::kMenuAlignTop};
    OpenTrayMenu(placement.point, placement.alignment);
}

void CMainWnd::OnMenuCommand(const ui::MenuCmd& command)
{
    const QString& name = command.name;
    if (name == QLatin1String("exit"))
        ExitProgram();
    else if (name == QLatin1String("about_menu"))
        OpenAbout();
    else if (name == QLatin1String("setwnd_menu"))
        OpenSettings(true);
    else
        OnMacroMenuCommand(command);
}

void CMainWnd::ExitProgram()
{
    if (exiting_)
        return;
    exiting_ = true;
    Debug(QStringLiteral("退出测试"));
    CloseSecondaryWindows();
    if (popupMenu_)
        popupMenu_->Close();
    StopWorkers();
    tray_.DeleteTrayIcon();
    close();
    emit quitRequested();
}

void CMainWnd::closeEvent(QCloseEvent* event)
{
    if (exiting_) {
        event->accept();
        return;
    }
    // Closing from the desktop keeps the program running, as the close button does; the menu's
    // "exit" ends it.
    event->ignore();
    CloseSecondaryWindows();
    HideToTray();
}

// --- secondary windows ---------------------------------------------------------------------------

CSetWnd* CMainWnd::SettingsWindow() const
{
    return settingsWnd_.data();
}

CAboutWnd* CMainWnd::AboutWindow() const
{
    return aboutWnd_.data();
}

void CMainWnd::OpenSettings(bool centred)
{
    if (settingsWnd_)
        return;
    auto* window = new CSetWnd(this, language_.CurrentIndex());
    window->SetUpdateRows(UpdateRowsOfDevices(*this));
    if (HasReadOnlyMode())
        window->SetReadOnlySwitch(ReadOnly(), [this](bool readOnly) { SetReadOnly(readOnly); });
    if (!window->Create()) {
        delete window;
        return;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    settingsWnd_ = window;
    if (centred) {
        window->CenterWindow();
    } else {
        const QRect frame = frameGeometry();
        const int right = frame.right() - ScaleForDpi(kSettingsRightInset, GetDPI());
        window->move(right - window->width() + 1, frame.top() + ScaleForDpi(kSettingsTopInset, GetDPI()));
    }
    window->ShowModalAsync([this](int) { settingsWnd_.clear(); });
}

void CMainWnd::OpenAbout()
{
    if (aboutWnd_)
        return;
    auto* window = new CAboutWnd(this);
    if (!window->Create()) {
        delete window;
        return;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    aboutWnd_ = window;
    window->CenterWindow();
    window->ShowModalAsync([this](int) { aboutWnd_.clear(); });
}

void CMainWnd::CloseSecondaryWindows()
{
    // A settings window busy with an update may refuse; it then stays open.
    if (settingsWnd_)
        settingsWnd_->Close(0);
    if (aboutWnd_)
        aboutWnd_->Close(0);
}

// --- language ------------------------------------------------------------------------------------

bool CMainWnd::ApplyLanguage(int index)
{
    const LanguageChoice choice = language_.Choose(index);
    if (choice == LanguageChoice::Unreadable) {
        // The language stays as it is; the user learns why the choice did not take.
        ShowMessage(QLatin1String(kLanguageUnreadableMessage));
        return false;
    }
    if (choice == LanguageChoice::Unchanged)
        return true;
    update();
    if (settingsWnd_)
        settingsWnd_->SendMessage(UM_LANGUAGE_CHANGED, 0);
    if (aboutWnd_)
        aboutWnd_->SendMessage(UM_LANGUAGE_CHANGED, 0);
    if (GetRoot() != nullptr && GetRoot()->layout() != nullptr)
        GetRoot()->layout()->invalidate();
    return true;
}

// --- window events ------------------------------------------------------------------------------

void CMainWnd::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        windowActive_ = isActiveWindow();
        hover_ = windowActive_;
        PassHoverToDevices();
    }
    WindowImplBase::changeEvent(event);
}

void CMainWnd::enterEvent(QEnterEvent* event)
{
    Debug(QStringLiteral("鼠标移入"));
    if (!windowActive_) {
        hover_ = true;
        PassHoverToDevices();
    }
    WindowImplBase::enterEvent(event);
}

void CMainWnd::leaveEvent(QEvent* event)
{
    Debug(QStringLiteral("鼠标移出"));
    if (!windowActive_) {
        hover_ = false;
        PassHoverToDevices();
    }
    WindowImplBase::leaveEvent(event);
}

// --- skin ----------------------------------------------------------------------------------------

void CMainWnd::Receive(SkinChangedParam param)
{
    QWidget* root = FindControl(QStringLiteral("root"));
    if (root == nullptr)
        return;
    QString sheet;
    if (param.colorFlag) {
        root->setProperty("bkcolor", param.bkcolor);
        root->setProperty("bkimage", QString());
        sheet = QStringLiteral("QWidget#root { border-image: none; background-image: none; "
                               "background-color: %1; }")
                    .arg(QColor::fromRgba(param.bkcolor).name(QColor::HexArgb));
    } else {
        root->setProperty("bkcolor", 0u);
        root->setProperty("bkimage", param.bgimage);
        const QString file = ui::ResolveSkinFile(param.bgimage);
        // Stretched over the window, whatever its size.
        sheet = QStringLiteral("QWidget#root { background-color: transparent; background-image: none; "
                               "border-image: url(\"%1\") 0 0 0 0 stretch stretch; }")
                    .arg(file);
    }
    root->setStyleSheet(sheet);
}

} // namespace t47
