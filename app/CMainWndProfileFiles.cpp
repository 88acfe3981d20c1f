// The profile bar's file commands (import, export, reset) and the factory reset of the current
// device, as the main window carries them out.

#include "app/CMainWnd.h"

#include "app/FileDialogs.h"
#include "editors/CDeviceProfileUI.h"
#include "ui/CMsgWnd.h"

#include <QPointer>

#include <filesystem>

namespace t47 {
namespace {

constexpr QLatin1String kProfileFilter{"Profile Files(*.json)"};
constexpr QLatin1String kConfirmResetMessage{"message_text_22"};
constexpr QLatin1String kNotAProfileMessage{"message_profile_import_invalid"};
constexpr QLatin1String kExportFailedMessage{"message_profile_export_failed"};

constexpr int kConfirmed = 1;

std::filesystem::path ToPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

} // namespace

void CMainWnd::AskThen(const QString& key, std::function<void()> confirmed)
{
    QPointer<CMainWnd> self(this);
    ui::CMsgWnd::MessageBoxAsync(this, QString(), key, false, GetDPI(), ui::CMsgWnd::kButtonsConfirmCancel,
                                 [self, confirmed = std::move(confirmed)](int result) {
                                     if (self && result == kConfirmed)
                                         confirmed();
                                 });
}

void CMainWnd::OnProfileImport(ui::TNotifyUI&)
{
    CDeviceProfileUI* bar = CurrentProfileBar();
    if (bar == nullptr || bar->GetSelectedIndex() < 0)
        return;
    const QString path = ChooseFile(this, {false, kProfileFilter});
    if (path.isEmpty())
        return;
    // The list checks the file itself (JSON with "profilename" and "profileUUID") before it
    // adds anything; a refused file leaves the list and the profile files as they were.
    if (!bar->ImportProfile(ToPath(path)))
        ShowMessage(kNotAProfileMessage);
}

void CMainWnd::OnProfileExport(ui::TNotifyUI&)
{
    CDeviceProfileUI* bar = CurrentProfileBar();
    if (bar == nullptr || bar->GetSelectedIndex() < 0)
        return;
    const QString path = ChooseFile(this, {true, kProfileFilter});
    if (path.isEmpty())
        return;
    if (!bar->ExportProfile(ToPath(path)))
        ShowMessage(kExportFailedMessage);
}

void CMainWnd::OnProfileReset(ui::TNotifyUI&)
{
    if (CurrentProfileBar() == nullptr)
        return;
    AskThen(kConfirmResetMessage, [this] {
        // The device may have gone while the question was open.
        CBrevantoUSBDevice* device = GetCurrentDevice();
        CDeviceProfileUI* bar = CurrentProfileBar();
        if (device == nullptr || bar == nullptr)
            return;
        game_.EndPeriodBeforeProfileChange(*device); // before the file is reset under it
        if (!bar->ResetProfile())
            return;
        device->SetProfileName(bar->GetCurrentProfileUUID());
        device->ReloadProfile();
        device->RefreshPanel();
        LeaveKeyEditing(*device);
        WriteEverything(*device);
    });
}

void CMainWnd::OnRestoreFactorySettings(ui::TNotifyUI&)
{
    if (GetCurrentDevice() == nullptr)
        return;
    AskThen(kConfirmResetMessage, [this] {
        CBrevantoUSBDevice* device = GetCurrentDevice();
        if (device == nullptr)
            return;
        game_.EndPeriodBeforeProfileChange(*device);
        // The device's own restore: a keyboard or mouse also learns its key slots afresh from
        // the factory table it is sent.
        const int macros = device->RestoreFactory();
        device->RefreshPanel();
        ReportMacroWrite(macros);
    });
}

bool CMainWnd::WriteEverything(CBrevantoUSBDevice& device)
{
    device.SendSettings();
    device.SendKeyTable();
    return WriteMacrosAndReport(device);
}

} // namespace t47
