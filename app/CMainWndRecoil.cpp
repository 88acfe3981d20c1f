// The mouse's recoil panel as the main window drives it: weapons and bullets chosen, a bullet
// committed when an edit loses the focus, the file commands and the send to the mouse.
//
// The bullet the panel shows is committed before anything moves away from it or reads the files
// (another bullet or weapon, an export, the send), because the panel's buttons take no focus: an
// edit typed into and then left by a click on a button never loses its focus.

#include "app/CMainWnd.h"

#include "app/FileDialogs.h"
#include "devices/CBrevantoMouseDevice.h"
#include "editors/CMousePageUI.h"
#include "editors/CShootControlUI.h"
#include "ui/NotifyTypes.h"

#include <filesystem>

namespace t47 {
namespace {

constexpr QLatin1String kShootFilter{"Shoot Files(*.shoot)"};
constexpr QLatin1String kImportInvalidMessage{"message_shoot_import_invalid"};
constexpr QLatin1String kImportFailedMessage{"message_shoot_import_failed"};
constexpr QLatin1String kExportFailedMessage{"message_shoot_export_failed"};
constexpr QLatin1String kResetFailedMessage{"message_shoot_reset_failed"};
constexpr QLatin1String kSendFailedMessage{"message_shoot_save_failed"};
constexpr QLatin1String kBulletFailedMessage{"message_shoot_bullet_failed"};
constexpr QLatin1String kWeaponPrefix{"shoot_gun_op_"};

std::filesystem::path ToPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

CShootControlUI* ShootPanelOf(const DevicePageRecord* record)
{
    auto* page = record != nullptr ? qobject_cast<CMousePageUI*>(record->page) : nullptr;
    return page != nullptr ? page->ShootPanel() : nullptr;
}

} // namespace

void CMainWnd::OnRecoilCommand(ui::TNotifyUI& msg)
{
    auto* mouse = CurrentAs<CBrevantoMouseDevice>();
    CShootControlUI* panel = mouse != nullptr ? ShootPanelOf(RecordOf(mouse)) : nullptr;
    if (panel == nullptr)
        return;
    const auto commit = [&] {
        if (!panel->SaveBullet()) {
            ShowMessage(kBulletFailedMessage);
            return false;
        }
        return true;
    };

    if (msg.IsType(ui::notify::kKillFocus)) {
        commit();
        return;
    }
    if (msg.IsType(ui::notify::kSelectChanged)) {
        // "bullet_x_check", "bullet_y_check": the direction is part of the bullet.
        panel->UpdateCheckTexts();
        commit();
        return;
    }
    if (!msg.IsType(ui::notify::kClick))
        return;
    if (msg.SenderIs(QLatin1String("bullet_selected_prev"))) {
        if (commit())
            panel->PreviousBullet();
    } else if (msg.SenderIs(QLatin1String("bullet_selected_next"))) {
        if (commit())
            panel->NextBullet();
    } else if (msg.SenderIs(QLatin1String("shootdate_reset_btn"))) {
        if (!panel->Reset())
            ShowMessage(kResetFailedMessage);
    } else if (msg.SenderIs(QLatin1String("shootdate_import_btn"))) {
        const QString path = ChooseFile(this, {false, kShootFilter});
        if (path.isEmpty())
            return;
        const RecoilImport result = panel->Import(ToPath(path));
        if (result == RecoilImport::kUnreadable)
            ShowMessage(kImportInvalidMessage);
        else if (result == RecoilImport::kNotWritten)
            ShowMessage(kImportFailedMessage);
    } else if (msg.SenderIs(QLatin1String("shootdate_export_btn"))) {
        if (!commit())
            return;
        const QString path = ChooseFile(this, {true, kShootFilter});
        if (!path.isEmpty() && !panel->Export(ToPath(path)))
            ShowMessage(kExportFailedMessage);
    }
}

void CMainWnd::OnRecoilIndexed(int index, ui::TNotifyUI& msg)
{
    auto* mouse = CurrentAs<CBrevantoMouseDevice>();
    CShootControlUI* panel = mouse != nullptr ? ShootPanelOf(RecordOf(mouse)) : nullptr;
    if (panel == nullptr || !msg.IsType(ui::notify::kSelectChanged))
        return;
    const bool weapon = msg.senderName.startsWith(kWeaponPrefix, Qt::CaseInsensitive);
    // A click on the option already chosen unticks it; it stays chosen.
    if (msg.wParam == 0) {
        if (weapon && index == panel->CurrentWeapon())
            panel->SelectWeapon(index);
        else if (!weapon && index == panel->CurrentBullet())
            panel->SelectBullet(index);
        return;
    }
    if (!panel->SaveBullet())
        ShowMessage(kBulletFailedMessage);
    if (weapon) {
        panel->SelectWeapon(index);
        panel->LoadBullet();
    } else {
        panel->SelectBullet(index);
    }
}

void CMainWnd::OnShootSave(ui::TNotifyUI&)
{
    auto* mouse = CurrentAs<CBrevantoMouseDevice>();
    if (mouse == nullptr)
        return;
    if (CShootControlUI* panel = ShootPanelOf(RecordOf(mouse)); panel != nullptr && !panel->SaveBullet()) {
        ShowMessage(kBulletFailedMessage);
        return;
    }
    // The image goes on the mouse's strand; a failed send is told when it comes back.
    if (const service::Result queued = service_->SendRecoil(service_->IdOf(*mouse), service::kCallerWindow);
        !queued.Ok())
        ShowMessage(kSendFailedMessage);
    else
        ShowWriteDone(QStringLiteral("status_recoil_written"));
}

} // namespace t47
