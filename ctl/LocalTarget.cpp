/*
 * Serves each Target request from the device service of an in-process HeadlessDesk, asking as the
 * command line. Every change passes through Changed, which notes the device when the change
 * succeeds. The subscription made in the constructor, and removed in the destructor, records the
 * first failed command-line write and every removed device. Finish waits for pending writes, then
 * checks those records. Watch runs the OwnerLoop until its callback asks to stop.
 */
#include "ctl/LocalTarget.h"

#include "service/HeadlessDesk.h"
#include "service/OwnerLoop.h"

namespace t47::ctl {

using service::kCallerCommandLine;
using service::Outcome;
using service::ServiceEvent;

LocalTarget::LocalTarget(service::HeadlessDesk& desk, service::OwnerLoop& loop, std::chrono::milliseconds writeTimeout)
    : desk_(desk), loop_(loop), writeTimeout_(writeTimeout)
{
    // Only a write failure from the command-line caller is kept, and only the first. Removals are
    // recorded for every device, but Finish looks only at the devices that were changed.
    subscription_ = Service().Subscribe([this](const ServiceEvent& event) {
        if (event.kind == ServiceEvent::Kind::WriteFailed && event.origin == kCallerCommandLine && failedWrite_.empty())
            failedWrite_ = event.what.empty() ? "a write" : event.what;
        if (event.kind == ServiceEvent::Kind::DeviceRemoved)
            removed_.insert(event.device);
    });
}

LocalTarget::~LocalTarget()
{
    Service().Unsubscribe(subscription_);
}

// The service is fetched from the desk on each call rather than stored.
service::DeviceService& LocalTarget::Service()
{
    return desk_.Service();
}

std::vector<service::DeviceSummary> LocalTarget::Devices() { return Service().Devices(); }
Answer<service::DeviceSummary> LocalTarget::Describe(int id) { return Service().Describe(id); }
Answer<int> LocalTarget::Find(std::string_view selector) { return Service().Find(selector); }

Answer<std::vector<service::ProfileSummary>> LocalTarget::Profiles(int id) { return Service().Profiles(id); }
Result LocalTarget::UseProfile(int id, std::string_view name) { return Changed(id, Service().UseProfile(id, name, kCallerCommandLine)); }
Result LocalTarget::NewProfile(int id, std::string_view name) { return Changed(id, Service().NewProfile(id, name, kCallerCommandLine)); }
Result LocalTarget::CopyProfile(int id, std::string_view name, std::string_view newName)
{
    return Changed(id, Service().CopyProfile(id, name, newName, kCallerCommandLine));
}
Result LocalTarget::RenameProfile(int id, std::string_view name, std::string_view newName)
{
    return Changed(id, Service().RenameProfile(id, name, newName, kCallerCommandLine));
}
Result LocalTarget::DeleteProfile(int id, std::string_view name) { return Changed(id, Service().DeleteProfile(id, name, kCallerCommandLine)); }
Result LocalTarget::ExportProfile(int id, std::string_view name, const std::filesystem::path& file)
{
    // Export writes a file, not the device, so it is not noted as a change and Finish does not
    // check it.
    return Service().ExportProfile(id, name, file);
}
Result LocalTarget::ImportProfile(int id, const std::filesystem::path& file)
{
    return Changed(id, Service().ImportProfile(id, file, kCallerCommandLine));
}
Result LocalTarget::ResetProfile(int id) { return Changed(id, Service().ResetProfile(id, kCallerCommandLine)); }

Answer<LightSetting> LocalTarget::Lighting(int id) { return Service().Lighting(id); }
Answer<std::vector<service::EffectInfo>> LocalTarget::Effects(int id) { return Service().Effects(id); }
Result LocalTarget::SetLighting(int id, const service::LightRequest& request)
{
    return Changed(id, Service().SetLighting(id, request, kCallerCommandLine));
}

Answer<service::DeviceService::DpiState> LocalTarget::Dpi(int id) { return Service().Dpi(id); }
Answer<int> LocalTarget::SetDpi(int id, int dpi)
{
    // Only the result goes through Changed; the value the service answered is passed on unchanged.
    Answer<int> set = Service().SetDpi(id, dpi, kCallerCommandLine);
    set.result = Changed(id, set.result);
    return set;
}
Result LocalTarget::SetDpiStages(int id, const std::vector<int>& dpis)
{
    return Changed(id, Service().SetDpiStages(id, dpis, kCallerCommandLine));
}
Answer<int> LocalTarget::ReportRate(int id) { return Service().ReportRate(id); }
Result LocalTarget::SetReportRate(int id, int hertz) { return Changed(id, Service().SetReportRate(id, hertz, kCallerCommandLine)); }

Answer<std::vector<service::KeyState>> LocalTarget::Keys(int id) { return Service().Keys(id); }
Answer<std::vector<std::string>> LocalTarget::MacroNames(int id) { return Service().MacroNames(id); }
Result LocalTarget::SetKey(int id, int index, KeyCode code) { return Changed(id, Service().SetKey(id, index, code, kCallerCommandLine)); }
Result LocalTarget::DefaultKey(int id, int index) { return Changed(id, Service().DefaultKey(id, index, kCallerCommandLine)); }

// A failed request leaves the device unrecorded, so Finish does not blame a later removal on it.
Result LocalTarget::Changed(int id, Result result)
{
    if (result.Ok())
        changed_.insert(id);
    return result;
}

// The order matters. Waiting first lets write failures reported during the wait reach failedWrite_
// before it is checked, and a removed device is reported only after the writes have settled or
// failed.
Result LocalTarget::Finish()
{
    if (!desk_.FinishWrites(writeTimeout_))
        return Result::Fail(Outcome::DeviceFailed, "the device did not take the change in time");
    if (!failedWrite_.empty())
        return Result::Fail(Outcome::DeviceFailed, "the device refused the " + failedWrite_ + " write");
    for (int id : changed_)
        if (removed_.count(id) != 0)
            return Result::Fail(Outcome::NoDevice, "the device went away before it had the change");
    return Result::Done();
}

void LocalTarget::Watch(const std::function<bool(const ServiceEvent&)>& keepGoing)
{
    bool going = true;
    // A second subscription just for this watch. It captures `going` by reference, so it must be
    // removed before returning; once the callback returns false, later events are not passed on.
    const int subscription = Service().Subscribe([&](const ServiceEvent& event) {
        if (going)
            going = keepGoing(event);
    });
    // The loop runs discovery and the devices' timers meanwhile; it is woken by every event.
    while (going)
        loop_.RunUntil([&] { return !going; }, std::chrono::hours(1));
    Service().Unsubscribe(subscription);
}

} // namespace t47::ctl
