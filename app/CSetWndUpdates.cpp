// The settings window's update list: rows appear when the window opens, fill in as the worker's
// answers arrive, and then follow the user's ticks and the outside installer's progress. The list's
// logic is the core UpdateList; this file only draws it and passes the user's actions on.

#include "app/CSetWnd.h"

#include "app/CAboutWnd.h"
#include "app/MainWndMessages.h"
#include "profiles/AppFolders.h"
#include "profiles/UpdateTimeFile.h"
#include "ui/CListUI.h"
#include "ui/CResourceManager.h"
#include "ui/CUpdateInfoListItemUI.h"
#include "ui/LanguageText.h"
#include "ui/QtDispatcher.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QSignalBlocker>
#include <QStackedWidget>

namespace t47 {
namespace {

constexpr QLatin1String kStatusRing{"update_status_ring"};
constexpr QLatin1String kStatusText{"Update_Status_text"};
constexpr QLatin1String kStatusImage{"update_status_image"};
constexpr QLatin1String kUpdateNowButton{"update_fw_and_ap"};
constexpr QLatin1String kUpdatePages{"get_update_tab_layout"};
constexpr QLatin1String kNotice{"update_tishi_layout"};
constexpr QLatin1String kRetryButton{"update_retry_btn"};

/// Status texts by the window's update status.
QString StatusTextKey(int status)
{
    switch (status) {
    case update_status::kChecking:
        return QStringLiteral("GetUpdateInfoText");
    case update_status::kAvailable:
        return QStringLiteral("HaveUpdateInfoText");
    case update_status::kNoInformation:
        return QStringLiteral("NoUpdateInfoText");
    case update_status::kUpdating:
        return QStringLiteral("ISUpdateINGText");
    default:
        return QStringLiteral("UpdateIsLastText");
    }
}

/// The language key naming a catalogue kind in the list.
QString KindNameKey(int kind)
{
    switch (kind) {
    case kUpdateKindKeyboard:
        return QStringLiteral("keyboard");
    case kUpdateKindMouse:
        return QStringLiteral("mouse");
    case kUpdateKindMousePad:
        return QStringLiteral("MousePad");
    case kUpdateKindHeadset:
        return QStringLiteral("HD");
    default:
        return QStringLiteral("update_app_row_text");
    }
}

QString Translate(const QString& key)
{
    return ui::CResourceManager::Instance().GetText(key);
}

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// A row's check box may show a tick only in states whose rule keeps it.
bool TickShown(const UpdateListRow& row)
{
    return row.checked && row.state != update_state::kCurrent && row.state != update_state::kInstalling;
}

} // namespace

void CSetWnd::StartUpdateWorkers()
{
    // A first opening starts the file with today's date, so that a check always has a date to name.
    const std::filesystem::path lastCheckFile = UpdateTimePathIn(UserDataFolder());
    lastCheckDate_ = ReadLastUpdateDate(lastCheckFile).value_or(std::string());
    if (lastCheckDate_.empty()) {
        lastCheckDate_ = TodayUpdateDate();
        WriteLastUpdateDate(lastCheckFile, lastCheckDate_);
    }
    updateList_.Begin(updateRows_);
    BuildUpdateListRows();
    ShowUpdateStatus();
    ShowUpdateButton();
    ShowRetryButton();
    updateThread_ = std::make_unique<UpdateCheckThread>(*dispatcher_, updateConfig_);
    updateThread_->Start(
        updateRows_, [this](size_t index, const UpdateInfo& info) { OnUpdateRowChecked(index, info); },
        [this] { OnUpdateCheckDone(); });
}

void CSetWnd::StopUpdateWorkers()
{
    if (updateThread_)
        updateThread_->Stop();
    updateThread_.reset();
}

ui::CUpdateInfoListItemUI* CSetWnd::UpdateRowItem(int index) const
{
    return index >= 0 && index < rowItems_.size() ? rowItems_[index].data() : nullptr;
}

void CSetWnd::BuildUpdateListRows()
{
    rowItems_.clear();
    if (updateListControl_ == nullptr)
        return;
    updateListControl_->RemoveAll();
    for (size_t index = 0; index < updateList_.Rows().size(); ++index) {
        ui::CUpdateInfoListItemUI* item = ui::CUpdateInfoListItemUI::CreateFromLayout(nullptr, &PaintManager());
        if (item == nullptr)
            break;
        item->setFixedHeight(50);
        updateListControl_->Add(item);
        rowItems_.append(item);
        if (QCheckBox* check = item->GetCheckBox()) {
            // Only the user's clicks count: the list's own changes to the box are not choices.
            connect(check, &QAbstractButton::clicked, this,
                    [this, index](bool ticked) { OnRowTicked(index, ticked); });
        }
        ShowUpdateRow(index);
    }
}

QString CSetWnd::UpdateRowName(const UpdateCatalogueRow& row) const
{
    if (row.IsApp())
        return Translate(KindNameKey(kUpdateKindApp));
    return Translate(KindNameKey(row.kind)) + QLatin1Char(' ') + FromUtf8(row.displayName);
}

void CSetWnd::ShowUpdateRow(size_t index)
{
    ui::CUpdateInfoListItemUI* item = UpdateRowItem(static_cast<int>(index));
    if (item == nullptr || index >= updateList_.Rows().size())
        return;
    const UpdateListRow& row = updateList_.Rows()[index];
    item->SetItemName(UpdateRowName(row.source));
    // The program's version as the about window spells it ("V0.1.0"), not the number the
    // server compares; a device whose firmware version is unknown says so.
    if (row.source.IsApp())
        item->SetInstalledVersion(ProgramVersionText());
    else
        item->SetInstalledVersion(VersionUnknown(row.source) ? Translate(QStringLiteral("UpdateVersionUnknownText"))
                                                             : FromUtf8(row.info.installedLabel));
    QString available = row.state == update_state::kUpdated ? QString() : FromUtf8(row.info.availableLabel);
    // The program's versions are spelt alike: "V0.1.0" installed, "V0.1.1" available.
    if (row.source.IsApp() && !available.isEmpty() && !available.startsWith(QLatin1Char('V')))
        available.prepend(QLatin1Char('V'));
    item->SetAvailableVersion(available);
    item->SetUserData(FromUtf8(row.info.downloadPath));
    item->SetState(row.state);
    // A row is only "up to date" when the server said so; until then it is being checked, and a
    // row the server could not answer says that instead.
    if (!row.checkDone)
        item->SetStatusText(QStringLiteral("UpdateCheckingText"));
    else if (row.info.outcome != UpdateCheckOutcome::Answered)
        item->SetStatusText(QStringLiteral("UpdateUnknownText"));
    else
        item->SetStatusText(ui::CUpdateInfoListItemUI::StateTextKey(row.state));
    if (row.state == update_state::kDownloading || row.state == update_state::kInstalling)
        item->SetProgress(row.progress);
    if (QCheckBox* check = item->GetCheckBox()) {
        const QSignalBlocker quiet(check);
        check->setChecked(TickShown(row));
        check->setEnabled(row.checkEnabled);
    }
}

void CSetWnd::ShowAllUpdateRows()
{
    for (size_t index = 0; index < updateList_.Rows().size(); ++index)
        ShowUpdateRow(index);
}

void CSetWnd::OnUpdateRowChecked(size_t index, const UpdateInfo& info)
{
    updateList_.ApplyResult(index, info);
    ShowUpdateRow(index);
}

void CSetWnd::OnUpdateCheckDone()
{
    updateList_.Finish();
    // The file keeps the date of the last check made, answered or not; the window names it only
    // with the status of a check that got answers.
    lastCheckDate_ = TodayUpdateDate();
    WriteLastUpdateDate(UpdateTimePathIn(UserDataFolder()), lastCheckDate_);
    ShowAllUpdateRows();
    ShowUpdateStatus();
    ShowUpdateButton();
    ShowRetryButton();
    // The rows offered for update are the news: scroll the first into view.
    for (size_t index = 0; index < updateList_.Rows().size(); ++index) {
        if (updateList_.Rows()[index].checked && updateListControl_ != nullptr) {
            updateListControl_->EnsureVisible(static_cast<int>(index));
            break;
        }
    }
    emit updateCheckFinished();
}

void CSetWnd::ShowUpdateStatus()
{
    const int status = updateList_.Status();
    const bool busy = status == update_status::kChecking || status == update_status::kUpdating;
    if (QWidget* ring = FindControl(kStatusRing))
        ring->setVisible(busy);
    if (QWidget* image = FindControl(kStatusImage))
        image->setVisible(status == update_status::kAvailable);
    if (QWidget* text = FindControl(kStatusText)) {
        if (status == update_status::kUpToDate)
            ui::SetControlPlainText(text, Translate(StatusTextKey(status)) + FromUtf8(lastCheckDate_));
        else
            ui::SetControlText(text, StatusTextKey(status));
    }
    // The notice above the list tells of updates only when there are some to see.
    if (QWidget* notice = FindControl(kNotice))
        notice->setVisible(status == update_status::kAvailable && !noticeDismissed_);
    if (status == update_status::kUpToDate && mainWindow_ != nullptr)
        mainWindow_->SendMessage(UM_UPDATE_SEEN);
}

void CSetWnd::ShowRetryButton()
{
    // A check that left rows unanswered can be run again; while one runs there is nothing to retry.
    // A device whose version is unknown is never asked about: a retry would not change its row.
    bool unanswered = false;
    for (const UpdateListRow& row : updateList_.Rows())
        unanswered = unanswered || (!VersionUnknown(row.source) && row.checkDone &&
                                    row.info.outcome != UpdateCheckOutcome::Answered);
    if (QWidget* retry = FindControl(kRetryButton))
        retry->setVisible(updateList_.CheckFinished() && unanswered &&
                          updateList_.Status() != update_status::kUpdating);
}

void CSetWnd::RetryUpdateCheck()
{
    StopUpdateWorkers();
    StartUpdateWorkers();
}

void CSetWnd::ShowUpdateButton()
{
    if (auto* button = FindControl(kUpdateNowButton)) {
        const bool ticked = updateList_.AnyTicked();
        button->setEnabled(ticked);
        button->setVisible(ticked);
    }
}

void CSetWnd::OnRowTicked(size_t index, bool ticked)
{
    updateList_.SetChecked(index, ticked);
    ShowUpdateRow(index);
    ShowUpdateButton();
}

void CSetWnd::OnUpdateNow()
{
    if (auto* pages = FindControl<QStackedWidget>(kUpdatePages))
        pages->setCurrentIndex(1);
}

void CSetWnd::OnUpdateConfirmed()
{
    updateList_.ConfirmUpdate();
    ShowAllUpdateRows();
    // Nothing more to start until the installer is done: the button goes until rows are ticked again.
    if (auto* button = FindControl(kUpdateNowButton)) {
        button->setEnabled(false);
        button->hide();
    }
    if (auto* pages = FindControl<QStackedWidget>(kUpdatePages))
        pages->setCurrentIndex(0);
}

void CSetWnd::OnDismissUpdateNotice()
{
    noticeDismissed_ = true;
    if (QWidget* notice = FindControl(kNotice))
        notice->hide();
    resize(kSettingsWidth, kSettingsHeight);
}

void CSetWnd::OnUpdateServiceMessage(qint64 wParam, qint64 lParam)
{
    size_t row = 0;
    switch (updateList_.OnInstallerMessage(wParam, lParam, &row)) {
    case UpdateList::InstallEffect::None:
        return;
    case UpdateList::InstallEffect::Progress:
        ShowUpdateRow(row);
        break;
    case UpdateList::InstallEffect::RowDone:
        ShowAllUpdateRows();
        ShowUpdateButton();
        break;
    }
    ShowUpdateStatus();
}

} // namespace t47
