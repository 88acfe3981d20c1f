// Profiles that follow the application in front: each device runs the profile linked to the
// application in front and returns to the profile the user chose when that application leaves the
// front. The profile bar links the current profile to an application and unlinks it.
//
// The user's choice stays what "profileselect" holds: an automatic switch shows the running
// profile in the bar but neither stores nor writes the list, so a restart begins on the user's
// own profile. Our own windows in front change nothing (FrontApplicationWatch).

#include "app/CMainWnd.h"

#include "app/CLinkAppWnd.h"
#include "app/FrontApplicationWatch.h"
#include "editors/CDeviceOptionUI.h"
#include "editors/CDeviceProfileUI.h"
#include "focus/FocusWatcher.h"
#include "profiles/AppFolders.h"
#include "profiles/ProfileLinks.h"

#include <QPointer>

#include <map>

namespace t47 {
namespace {

constexpr QLatin1String kLinkFailedMessage{"message_link_failed"};

ProfileLinks LinksOf(const CBrevantoUSBDevice& device)
{
    ProfileLinks links(DeviceFolder(device.KindName()));
    links.Load();
    return links;
}

ApplicationIdentity IdentityOf(const focus::FrontApplication& application)
{
    return {application.instance, application.windowClass, application.executable};
}

} // namespace

void CMainWnd::StartFollowingFocus()
{
    if (focusWatcher_ != nullptr && frontWatch_.isNull())
        frontWatch_ = new FrontApplicationWatch(focusWatcher_, [this] { OnFrontApplicationChanged(); }, this);
    // What the watcher read while it connected is handled now, as any later change.
    if (frontWatch_)
        frontWatch_->Pump();
    OnFrontApplicationChanged();
}

QString CMainWnd::FocusNoteKey() const
{
    switch (frontWatch_ ? frontWatch_->Support() : focus::FocusSupport::NoDisplay) {
    case focus::FocusSupport::Full:
        return {};
    case focus::FocusSupport::X11ApplicationsOnly:
        return QStringLiteral("profile_link_note_xwayland");
    case focus::FocusSupport::NoWindowManager:
        return QStringLiteral("profile_link_note_nowm");
    case focus::FocusSupport::Wayland:
        return QStringLiteral("profile_link_note_wayland");
    case focus::FocusSupport::NoDisplay:
        break;
    }
    return QStringLiteral("profile_link_note_nodisplay");
}

void CMainWnd::OnFrontApplicationChanged()
{
    for (const DevicePageRecord& record : pages_) {
        ShowProfileLinks(record);
        FollowFrontApplication(record);
    }
}

void CMainWnd::ShowProfileLinks(const DevicePageRecord& record)
{
    if (record.profileBar == nullptr || record.device == nullptr)
        return;
    const ProfileLinks links = LinksOf(*record.device);
    std::map<std::string, QString> labels;
    for (const std::string& uuid : record.profileBar->List().ProfileUUIDs())
        if (const std::string label = links.LabelOf(uuid); !label.empty())
            labels[uuid] = QString::fromStdString(label);
    record.profileBar->SetLinkLabels(std::move(labels));
    const bool follows = frontWatch_ && focus::Follows(frontWatch_->Support());
    record.profileBar->SetLinking(follows, FocusNoteKey());
}

void CMainWnd::FollowFrontApplication(const DevicePageRecord& record)
{
    CDeviceProfileUI* bar = record.profileBar;
    CBrevantoUSBDevice* device = record.device;
    if (bar == nullptr || device == nullptr)
        return;
    const ProfileList& list = bar->List();
    std::string target;
    if (frontWatch_ && focus::Follows(frontWatch_->Support()) && !frontWatch_->Front().Empty())
        target = LinksOf(*device).ProfileFor(IdentityOf(frontWatch_->Front()), list.ProfileUUIDs());
    if (target.empty())
        target = list.ProfileUUIDAt(list.StoredSelection());
    if (target.empty() || target == device->ProfileName())
        return;
    // A device not linked now is switched after its first contact, which reads the device's own
    // state into the profile it runs: the linked profile must not take that state.
    const DeviceTabTimers* timers = record.tab != nullptr ? record.tab->GetTabTimers() : nullptr;
    if (!TabLinked(record) || timers == nullptr || !timers->ContactMade())
        return;
    bar->ShowRunningProfile(list.PositionOf(target));
    SwitchDeviceToProfile(*device, target);
}

void CMainWnd::OnFirstContact(int tableRow)
{
    if (const DevicePageRecord* record = RecordOfTabRow(tableRow))
        FollowFrontApplication(*record);
}

void CMainWnd::OnProfileLink(ui::TNotifyUI&)
{
    CBrevantoUSBDevice* device = GetCurrentDevice();
    CDeviceProfileUI* bar = CurrentProfileBar();
    if (device == nullptr || bar == nullptr || !frontWatch_ || !focus::Follows(frontWatch_->Support()))
        return;
    const std::string uuid = bar->GetCurrentProfileUUID();
    CLinkAppWnd::ChooseAsync(
        this, frontWatch_->OpenApplications(), FocusNoteKey(),
        [this, device, bar = QPointer(bar), uuid](std::optional<LinkedApplication> choice) {
            // The device may have gone while the window was open.
            const DevicePageRecord* record = RecordOf(device);
            if (!choice || !bar || record == nullptr || record->profileBar != bar)
                return;
            ProfileLinks links = LinksOf(*device);
            if (!links.Link(uuid, *choice, bar->List().ProfileUUIDs())) {
                ShowMessage(kLinkFailedMessage);
                return;
            }
            ShowProfileLinks(*record);
            FollowFrontApplication(*record);
        });
}

void CMainWnd::OnProfileUnlink(ui::TNotifyUI&)
{
    CBrevantoUSBDevice* device = GetCurrentDevice();
    const DevicePageRecord* record = RecordOf(device);
    if (record == nullptr || record->profileBar == nullptr)
        return;
    ProfileLinks links = LinksOf(*device);
    if (!links.Unlink(record->profileBar->GetCurrentProfileUUID(), record->profileBar->List().ProfileUUIDs())) {
        ShowMessage(kLinkFailedMessage);
        return;
    }
    ShowProfileLinks(*record);
    FollowFrontApplication(*record);
}

} // namespace t47
