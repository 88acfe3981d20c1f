// The profile switch writes a whole profile to the device: its settings, its macro image and its
// key table. Over a 2.4 GHz receiver that takes a second or more, so the window hands the write
// to the device service, which transfers it on the device's strand; "setting_progress" follows
// the parts as the service reports them, and a newer switch of the same device supersedes the
// parts not yet written (it writes everything again).
//
// The window also follows every other change the service reports: a change a command line or
// another program made shows in the window's page at once.

#include "app/CMainWnd.h"

#include "devices/CBrevantoUSBDevice.h"
#include "editors/CDeviceProfileUI.h"
#include "ui/CCircleProgressUI.h"

namespace t47 {
namespace {

constexpr QLatin1String kProgressIndicator{"setting_progress"};
constexpr QLatin1String kProgressRing{"setting_progress_ring"};
constexpr QLatin1String kRecoilSendFailedMessage{"message_shoot_save_failed"};
constexpr int kFullRing = 100;

} // namespace

void CMainWnd::WriteProfileStepwise(CBrevantoUSBDevice& device)
{
    const int id = service_->IdOf(device);
    if (id >= 0)
        service_->WriteProfile(id, service::kCallerWindow);
}

void CMainWnd::OnServiceEvent(const service::ServiceEvent& event)
{
    using Kind = service::ServiceEvent::Kind;
    CBrevantoUSBDevice* device = service_->DeviceOf(event.device);
    const DevicePageRecord* record = device != nullptr ? RecordOf(device) : nullptr;
    switch (event.kind) {
    case Kind::WriteProgress:
        if (!event.wholeProfile)
            return;
        if (event.done >= event.total)
            profileWrites_.erase(event.device);
        else if (event.done == 0 || profileWrites_[event.device].batch == event.batch)
            profileWrites_[event.device] = {event.batch, event.done, event.total};
        ShowProfileWriteProgress();
        return;
    case Kind::WriteFailed:
        // What the window asked for is answered in the window; others answer their own.
        if (event.origin != service::kCallerWindow)
            return;
        if (event.what == "macros")
            ReportMacroWrite(event.result);
        else if (event.what == "recoil")
            ShowMessage(kRecoilSendFailedMessage);
        return;
    case Kind::ProfileChanged:
    case Kind::ProfilesChanged:
        if (event.origin != service::kCallerWindow && record != nullptr && record->profileBar != nullptr)
            record->profileBar->Refresh();
        return;
    case Kind::SettingChanged:  // the service has shown it on the device's page
    case Kind::DeviceAdded:
    case Kind::DeviceRemoved:
        return;
    }
}

void CMainWnd::ShowProfileWriteProgress()
{
    QWidget* indicator = FindControl(kProgressIndicator);
    if (indicator == nullptr)
        return;
    size_t done = 0;
    size_t total = 0;
    for (const auto& [device, write] : profileWrites_) {
        done += write.done;
        total += write.total;
    }
    if (total == 0) {
        if (auto* ring = FindControl<ui::CCircleProgressUI>(QString(kProgressRing)))
            ring->setValue(kFullRing);
        indicator->hide();
        return;
    }
    indicator->show();
    if (auto* ring = FindControl<ui::CCircleProgressUI>(QString(kProgressRing))) {
        ring->setRange(0, kFullRing);
        ring->setValue(static_cast<int>(done * kFullRing / total));
    }
}

} // namespace t47
