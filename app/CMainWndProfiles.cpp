// The profile bar's commands as the main window carries them out, the profile switch that follows
// a choice in the profile combo, and the messages they show.

#include "app/CMainWnd.h"

#include "app/MainWndMessages.h"
#include "editors/CDeviceProfileUI.h"
#include "ui/CMsgWnd.h"
#include "ui/CResourceManager.h"
#include "ui/LanguageText.h"

#include <QPointer>

namespace t47 {
namespace {

constexpr QLatin1String kNameTakenMessage{"message_text_5"};
constexpr QLatin1String kBlankNameMessage{"message_text_25"};
constexpr QLatin1String kMacroWriteFailedMessage{"message_text_7"};
constexpr QLatin1String kMacrosTooLongMessage{"message_text_16"};
constexpr QLatin1String kFormatProbe{"str_test"};
constexpr QLatin1String kDeleteProfileQuestion{"message_profile_delete"};
constexpr QLatin1String kLastProfileMessage{"message_profile_last"};
constexpr QLatin1String kNameTooLongMessage{"message_profile_name_long"};
constexpr QLatin1String kProfileWriteFailedMessage{"message_profile_write_failed"};
constexpr QLatin1String kWriteStatus{"write_status_text"};
/// Profile names are kept to what the device family's programs show.
constexpr int kLongestProfileName = 32;
constexpr int kRenameWriteFailed = -1;

constexpr int kRenameTaken = 0;
constexpr int kRenameBlank = 2;
constexpr int kMacrosWritten = 0;
constexpr int kMacrosFailed = -1;

} // namespace

CDeviceProfileUI* CMainWnd::CurrentProfileBar() const
{
    const DevicePageRecord* record = RecordOf(GetCurrentDevice());
    return record != nullptr ? record->profileBar : nullptr;
}

void CMainWnd::OnProfileAdd(ui::TNotifyUI&)
{
    CDeviceProfileUI* bar = CurrentProfileBar();
    if (bar == nullptr)
        return;
    // A name typed over the current profile's is the new profile's name.
    const QString typed = bar->GetProfileNameEdit().trimmed();
    const bool named = !typed.isEmpty() && typed != bar->ItemName(bar->GetSelectedIndex());
    if (bar->AddProfile())
        SelectCreatedProfile(*bar, named ? typed : QString());
}

void CMainWnd::SelectCreatedProfile(CDeviceProfileUI& bar, const QString& name)
{
    const int created = bar.ProfileCount() - 1;
    if (!name.isEmpty()) {
        // The list renames the selected profile: the new one is selected first, quietly.
        bar.SelectProfile(created, false);
        if (name.size() > kLongestProfileName)
            ShowMessage(kNameTooLongMessage);
        else if (const int result = bar.RenameProfile(name); result == kRenameTaken)
            ShowMessage(kNameTakenMessage);
        else if (result == kRenameWriteFailed)
            ShowMessage(kProfileWriteFailedMessage);
    }
    // The device switches to it as after a choice in the combo.
    bar.SelectProfile(created, false);
    if (CBrevantoUSBDevice* device = GetCurrentDevice())
        SwitchDeviceToProfile(*device, bar.GetCurrentProfileUUID());
}

void CMainWnd::OnProfileDelete(ui::TNotifyUI&)
{
    CDeviceProfileUI* bar = CurrentProfileBar();
    if (bar == nullptr)
        return;
    if (bar->ProfileCount() <= 1) {
        ShowMessage(kLastProfileMessage);
        return;
    }
    // Deleting cannot be undone: the user confirms first. The bar is looked up again when the
    // answer comes, as the device may have gone meanwhile.
    ui::CMsgWnd::MessageBoxAsync(this, QString(), kDeleteProfileQuestion, false, GetDPI(),
                                 ui::CMsgWnd::kButtonsConfirmCancel, [this, bar = QPointer(bar)](int confirmed) {
                                     // The bar's combo moves its selection and raises "itemselect":
                                     // the profile switch follows.
                                     if (confirmed == 1 && bar && bar == CurrentProfileBar())
                                         bar->DeleteProfile();
                                 });
}

void CMainWnd::OnProfileCopy(ui::TNotifyUI&)
{
    if (CDeviceProfileUI* bar = CurrentProfileBar(); bar != nullptr && bar->CopyProfile())
        SelectCreatedProfile(*bar, QString());
}

void CMainWnd::OnProfileRename(ui::TNotifyUI&)
{
    CDeviceProfileUI* bar = CurrentProfileBar();
    if (bar == nullptr)
        return;
    const QString name = bar->GetProfileNameEdit();
    // An empty or over-long name is refused with the reason, never silently.
    if (name.trimmed().isEmpty()) {
        ShowMessage(kBlankNameMessage);
        return;
    }
    if (name.size() > kLongestProfileName) {
        ShowMessage(kNameTooLongMessage);
        return;
    }
    const int result = bar->RenameProfile(name);
    if (result == kRenameTaken)
        ShowMessage(kNameTakenMessage);
    else if (result == kRenameBlank)
        ShowMessage(kBlankNameMessage);
    else if (result == kRenameWriteFailed)
        ShowMessage(kProfileWriteFailedMessage);
}

void CMainWnd::OnProfileMenuToggle(ui::TNotifyUI&)
{
    if (CDeviceProfileUI* bar = CurrentProfileBar())
        bar->ToggleProfileMenu();
}

void CMainWnd::OnProfileComboSelect(ui::TNotifyUI&)
{
    // The switch waits a moment, so that a quick run through the combo switches once.
    StartTimer(kTimerProfileSwitch, kTimerProfileSwitchMs, &CMainWnd::OnProfileSwitchTimer);
}

void CMainWnd::OnProfileSwitchTimer()
{
    CBrevantoUSBDevice* device = GetCurrentDevice();
    CDeviceProfileUI* bar = CurrentProfileBar();
    if (device == nullptr || bar == nullptr)
        return;
    const int index = bar->GetSelectedIndex();
    if (index < 0 || !bar->SelectProfile(index, false))
        return;
    SwitchDeviceToProfile(*device, bar->GetCurrentProfileUUID());
}

void CMainWnd::SwitchDeviceToProfile(CBrevantoUSBDevice& device, const std::string& uuid)
{
    game_.EndPeriodBeforeProfileChange(device);
    // The bar's list runs `uuid` already (chosen in the combo or shown as the linked one): the
    // service loads it into the device, shows it and writes it on the device's strand.
    const DevicePageRecord* record = RecordOf(&device);
    if (record == nullptr || record->profileBar == nullptr ||
        record->profileBar->List().GetCurrentProfileUUID() != uuid)
        return;
    service_->RunSelectedProfile(service_->IdOf(device), service::kCallerWindow);
}

bool CMainWnd::WriteMacrosAndReport(CBrevantoUSBDevice& device)
{
    const int result = device.SendMacros();
    ReportMacroWrite(result);
    return result == kMacrosWritten;
}

void CMainWnd::ShowWriteDone(const QString& key)
{
    QWidget* status = FindControl(kWriteStatus);
    if (status == nullptr)
        return;
    ui::SetControlText(status, key);
    status->show();
    StartTimer(kTimerWriteStatus, kTimerWriteStatusMs, &CMainWnd::OnWriteStatusTimer);
}

void CMainWnd::OnWriteStatusTimer()
{
    if (QWidget* status = FindControl(kWriteStatus))
        status->hide();
}

void CMainWnd::ReportMacroWrite(int result)
{
    if (result == kMacrosWritten)
        return;
    if (result == kMacrosFailed)
        ShowMessage(kMacroWriteFailedMessage);
    else if (result > 0)
        ShowNumberMessage(kMacrosTooLongMessage, result);
}

void CMainWnd::ShowMessage(const QString& key)
{
    ui::CMsgWnd::MessageBoxAsync(this, QString(), key, false, GetDPI(), ui::CMsgWnd::kButtonsConfirm, {});
}

void CMainWnd::ShowNumberMessage(const QString& key, int number)
{
    // The translation is read back through the hidden label and takes the number in place of
    // its "%d"; a translation with other format marks keeps them as text.
    QString text = ui::CResourceManager::Instance().GetText(key);
    if (QWidget* probe = FindControl(kFormatProbe)) {
        ui::SetControlText(probe, key);
        text = ui::GetControlText(probe);
    }
    const qsizetype mark = text.indexOf(QLatin1String("%d"));
    if (mark >= 0)
        text.replace(mark, 2, QString::number(number));
    ui::CMsgWnd::MessageBoxAsync(this, QString(), text, false, GetDPI(), ui::CMsgWnd::kButtonsConfirm, {});
}

} // namespace t47
