/*
 * Builds the settings window and routes its notifications. InitWindow looks the controls up by
 * name. The window-init notification then fills them and starts the update workers; each fill step
 * skips a control it did not find. Every fill runs under a QSignalBlocker, so showing a state
 * never comes back as the user's choice. A language choice goes to the main window as
 * UM_LANGUAGE_CHANGED, and its reply decides whether languageIndex_ moves; the same message
 * arriving here redraws the update rows. Closing is refused while the update list refuses it;
 * otherwise the workers are stopped first.
 */
#include "app/CSetWnd.h"

#include "app/Autostart.h"
#include "app/MainWndMessages.h"
#include "profiles/AppFolders.h"
#include "profiles/LanguageTable.h"
#include "ui/CListUI.h"
#include "ui/LanguageText.h"
#include "ui/NotifyTypes.h"
#include "ui/QtDispatcher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSignalBlocker>

Q_LOGGING_CATEGORY(lcSetWnd, "t47.app.setwnd", QtWarningMsg)

namespace t47 {
namespace {

constexpr QLatin1String kLanguageCombo{"Language_combox_info"};
constexpr QLatin1String kAutostartCheck{"autostart_check"};
constexpr QLatin1String kReadOnlyCheck{"read_only_check"};
constexpr QLatin1String kCloseButton{"closebtn"};
constexpr QLatin1String kLaterButton{"laterbtn"};
constexpr QLatin1String kHomepageButton{"homepage_btn"};
constexpr QLatin1String kMenuButton{"menubtn"};
constexpr QLatin1String kUpdateNowButton{"update_fw_and_ap"};
constexpr QLatin1String kUpdateOkButton{"update_OK_btn"};
constexpr QLatin1String kNoticeButton{"set_in_update_wnd_btn"};

} // namespace

CSetWnd::CSetWnd(ui::WindowImplBase* mainWindow, int languageIndex)
    : WindowImplBase(mainWindow, Qt::Tool), mainWindow_(mainWindow), languageIndex_(languageIndex),
      updateConfig_(DefaultUpdateCheckConfig()), dispatcher_(new ui::QtDispatcher(this))
{
    SetTitleKey(QStringLiteral("set_title_text"));
    // Without a main window the default DPI stays; a failed copy is only logged and the window
    // still opens.
    if (mainWindow != nullptr && !SetDPI(mainWindow->GetDPI()))
        qCDebug(lcSetWnd) << "SET_WND DPI SET ERROR";
}

CSetWnd::~CSetWnd()
{
    // The workers are stopped here as well, for a window destroyed without passing through
    // CanClose.
    StopUpdateWorkers();
}

void CSetWnd::InitWindow()
{
    languageCombo_ = FindControl<QComboBox>(kLanguageCombo);
    autostartCheck_ = FindControl<QCheckBox>(kAutostartCheck);
    readOnlyCheck_ = FindControl<QCheckBox>(kReadOnlyCheck);
    BindSdkServerControls();
    updateListControl_ = FindControl<ui::CListUI>(QStringLiteral("device_update_list_info"));
    resize(kSettingsWidth, kSettingsHeight);
}

void CSetWnd::Notify(ui::TNotifyUI& msg)
{
    if (msg.IsType(ui::notify::kWindowInit)) {
        OnWindowInit();
    } else if (msg.IsType(ui::notify::kItemSelect) && msg.SenderIs(kLanguageCombo)) {
        // For the combo, wParam carries the chosen row index.
        OnLanguageChosen(static_cast<int>(msg.wParam));
    } else if (msg.IsType(ui::notify::kSelectChanged) && msg.SenderIs(kAutostartCheck)) {
        OnAutostartToggled(msg.wParam != 0);
    } else if (msg.IsType(ui::notify::kSelectChanged) && msg.SenderIs(kReadOnlyCheck)) {
        // The callback is empty when no switch was given; the box is hidden in that case, so this
        // guard only matters for a stray notification.
        if (readOnlyChanged_)
            readOnlyChanged_(msg.wParam != 0);
    } else if (msg.IsType(ui::notify::kClick) && (msg.SenderIs(kCloseButton) || msg.SenderIs(kLaterButton))) {
        Close(0);
    } else if (msg.IsType(ui::notify::kClick) && msg.SenderIs(kUpdateNowButton)) {
        OnUpdateNow();
    } else if (msg.IsType(ui::notify::kClick) && msg.SenderIs(QLatin1String("update_retry_btn"))) {
        RetryUpdateCheck();
    } else if (msg.IsType(ui::notify::kClick) && msg.SenderIs(kUpdateOkButton)) {
        OnUpdateConfirmed();
    } else if (msg.IsType(ui::notify::kClick) && msg.SenderIs(kNoticeButton)) {
        OnDismissUpdateNotice();
    } else if (msg.IsType(ui::notify::kClick) &&
               (msg.SenderIs(kHomepageButton) || msg.SenderIs(kMenuButton))) {
        // Neither has anything to do.
    } else {
        WindowImplBase::Notify(msg);
    }
}

void CSetWnd::OnWindowInit()
{
    FillLanguageCombo();
    ShowAutostart();
    ShowReadOnlySwitch();
    ShowSdkServerChoice();
    StartUpdateWorkers();
}

void CSetWnd::ShowAutostart()
{
    if (autostartCheck_ == nullptr)
        return;
    // Showing the state is not a choice: nothing may be written while the box is filled.
    const QSignalBlocker quiet(autostartCheck_);
    autostartCheck_->setChecked(IsAutostartEnabled());
}

void CSetWnd::ShowReadOnlySwitch()
{
    if (readOnlyCheck_ == nullptr)
        return;
    // The box shows only when SetReadOnlySwitch supplied a callback, because a change would
    // otherwise go nowhere.
    readOnlyCheck_->setVisible(static_cast<bool>(readOnlyChanged_));
    const QSignalBlocker quiet(readOnlyCheck_);
    readOnlyCheck_->setChecked(readOnly_);
}

void CSetWnd::OnAutostartToggled(bool enabled)
{
    if (SetAutostart(enabled, QCoreApplication::applicationFilePath()))
        return;
    // The entry could not be written or removed: the box shows what the session will really do.
    qCWarning(lcSetWnd) << "autostart entry not changed:" << AutostartEntryPath();
    ShowAutostart();
}

void CSetWnd::FillLanguageCombo()
{
    if (languageCombo_ == nullptr)
        return;
    // Filling is not a choice: keep the combo's signals (and so its notifications) quiet.
    const QSignalBlocker quiet(languageCombo_);
    languageCombo_->clear();
    const LanguageTable table = LanguageTable::Load(LanguageTable::PathIn(DefaultDataFolder()));
    for (const LanguageEntry& entry : table.Entries())
        languageCombo_->addItem(QString::fromStdString(entry.text));
    // An index outside the filled list leaves the combo on its first entry, which Qt selects on
    // the first addItem. For example, languageIndex_ 5 with three entries shows entry 0.
    if (languageIndex_ >= 0 && languageIndex_ < languageCombo_->count())
        languageCombo_->setCurrentIndex(languageIndex_);
}

void CSetWnd::OnLanguageChosen(int index)
{
    if (index < 0)
        return;
    if (mainWindow_ == nullptr)
        return;
    // A reply of 0 means refused; languageIndex_ still holds the language in use, so the combo can
    // go back to it. For example, choosing 2 while 1 is in use and being refused shows 1 again and
    // keeps languageIndex_ at 1.
    if (mainWindow_->SendMessage(UM_LANGUAGE_CHANGED, index) == 0) {
        // Refused (its file cannot be read): the list shows the language still in use.
        if (languageCombo_ != nullptr) {
            const QSignalBlocker quiet(languageCombo_);
            languageCombo_->setCurrentIndex(languageIndex_);
        }
        return;
    }
    languageIndex_ = index;
}

qintptr CSetWnd::HandleCustomMessage(ui::WindowMessage& msg, bool& handled)
{
    if (msg.id == UM_LANGUAGE_CHANGED) {
        // Row names and the "up to date since" line are put together from translated pieces.
        ShowAllUpdateRows();
        if (updateList_.Status() == update_status::kUpToDate)
            ShowUpdateStatus();
        update();
        handled = true;
        return 0;
    }
    return WindowImplBase::HandleCustomMessage(msg, handled);
}

bool CSetWnd::CanClose()
{
    // Returning false keeps the window open and its workers running until the update ends.
    if (UpdateRunning())
        return false;
    // The check's thread is stopped before the window goes, so no answer arrives for a closed
    // window.
    StopUpdateWorkers();
    return true;
}

bool CSetWnd::UpdateRunning() const
{
    return updateList_.RefusesClose();
}

} // namespace t47
