// The device service's profile operations: each works on the device's profile list (which the
// window's profile bar shows too), refuses a bad request with its reason before anything is
// written, and puts the device on the profile it runs afterwards.

#include "service/DeviceService.h"

#include "devices/CBrevantoUSBDevice.h"
#include "profiles/ProfileList.h"
#include "profiles/TextHelpers.h"

namespace t47::service {
namespace {

// Wraps a profile name in double quotes for the messages below.
std::string Quoted(std::string_view name)
{
    return "\"" + std::string(name) + "\"";
}

} // namespace

// Gives one summary per name, in list order. Only the position equal to the selected index is
// flagged, so a selected index of -1 or one past the list flags none.
Answer<std::vector<ProfileSummary>> DeviceService::Profiles(int id) const
{
    const Answer<const Entry*> entry = Connected(id);
    if (!entry.Ok())
        return {entry.result};
    const ProfileList& profiles = *entry.value->profiles;
    std::vector<ProfileSummary> summaries;
    const int selected = profiles.GetSelectedIndex();
    for (size_t position = 0; position < profiles.Names().size(); ++position)
        summaries.push_back({profiles.Names()[position], static_cast<int>(position) == selected});
    return {Result::Done(), std::move(summaries)};
}

// The search ignores case and takes the first match, so "Gaming" finds "gaming". Callers use it
// both to locate a profile and to test whether a name is taken.
Answer<int> DeviceService::PositionOf(const Entry& entry, std::string_view name) const
{
    const std::vector<std::string>& names = entry.profiles->Names();
    for (size_t position = 0; position < names.size(); ++position)
        if (EqualsIgnoreCase(names[position], name))
            return {Result::Done(), static_cast<int>(position)};
    return {Result::Fail(Outcome::BadInput, "no profile named " + Quoted(name))};
}

// The checks run in this order: blank, too long, already taken ignoring case, then no room left.
// The length is counted in chars of the view, so a letter stored in several bytes counts more than
// once.
Result DeviceService::CheckNewName(const Entry& entry, std::string_view name) const
{
    if (IsBlank(name))
        return Result::Fail(Outcome::BadInput, "a profile name cannot be blank");
    if (name.size() > kLongestProfileName)
        return Result::Fail(Outcome::BadInput,
                            "a profile name has at most " + std::to_string(kLongestProfileName) + " characters");
    if (PositionOf(entry, name).Ok())
        return Result::Fail(Outcome::BadInput, "a profile named " + Quoted(name) + " exists already");
    // The room check compares the total number of names in the list with kMaxAddedProfiles.
    if (entry.profiles->Names().size() >= static_cast<size_t>(ProfileList::kMaxAddedProfiles))
        return Result::Fail(Outcome::BadInput, "the device has the most profiles it can have");
    return Result::Done();
}

// Only announces that the list changed. The device stays on the profile it runs.
void DeviceService::ProfilesChanged(int id, int origin)
{
    ServiceEvent event{ServiceEvent::Kind::ProfilesChanged, id};
    event.origin = origin;
    Emit(std::move(event));
}

// The entry is indexed without a check, so callers must have passed the id through Connected
// first. The profile name is set to the selected profile's identifier before ReloadProfile so that
// the reload reads that profile. The profile is written to the device only after pruning and
// refreshing.
void DeviceService::SwitchToSelectedProfile(int id, int origin)
{
    Entry& entry = entries_[static_cast<size_t>(id)];
    CBrevantoUSBDevice& device = *entry.device;
    device.SetProfileName(entry.profiles->GetCurrentProfileUUID());
    device.ReloadProfile();
    // Keys of the new profile that play a macro deleted since get their default back before
    // anything is shown or sent.
    device.PruneMacroAssignments();
    device.RefreshPanel();
    WriteProfile(id, origin);
    ServiceEvent event{ServiceEvent::Kind::ProfileChanged, id};
    const int selected = entry.profiles->GetSelectedIndex();
    // When no valid profile is selected, the event goes out with an empty name.
    if (selected >= 0 && static_cast<size_t>(selected) < entry.profiles->Names().size())
        event.what = entry.profiles->Names()[static_cast<size_t>(selected)];
    event.origin = origin;
    Emit(std::move(event));
}

// Runs the profile the list already has selected again, refusing when the list holds no selected
// identifier.
Result DeviceService::RunSelectedProfile(int id, int origin)
{
    const Answer<Entry*> entry = Connected(id);
    if (!entry.Ok())
        return entry.result;
    if (entry.value->profiles->GetCurrentProfileUUID().empty())
        return Result::Fail(Outcome::BadInput, "no profile is selected");
    SwitchToSelectedProfile(id, origin);
    return Result::Done();
}

Result DeviceService::UseProfile(int id, std::string_view name, int origin)
{
    const Answer<Entry*> entry = Connected(id);
    if (!entry.Ok())
        return entry.result;
    const Answer<int> position = PositionOf(*entry.value, name);
    if (!position.Ok())
        return position.result;
    // Even when the name lookup succeeds, the list can still refuse the selection. That is
    // reported as if the name were unknown.
    if (!entry.value->profiles->SelectProfile(position.value, false))
        return Result::Fail(Outcome::BadInput, "no profile named " + Quoted(name));
    SwitchToSelectedProfile(id, origin);
    return Result::Done();
}

// The list gains a profile, but the device keeps running its current one.
Result DeviceService::NewProfile(int id, std::string_view name, int origin)
{
    const Answer<Entry*> entry = Connected(id);
    if (!entry.Ok())
        return entry.result;
    if (Result checked = CheckNewName(*entry.value, name); !checked.Ok())
        return checked;
    if (!entry.value->profiles->AddNamedProfile(std::string(name)))
        return Result::Fail(Outcome::DeviceFailed, "the profile could not be written");
    ProfilesChanged(id, origin);
    return Result::Done();
}

// The source is found by name and the new name must pass every CheckNewName test. The device keeps
// running its current profile.
Result DeviceService::CopyProfile(int id, std::string_view name, std::string_view newName, int origin)
{
    const Answer<Entry*> entry = Connected(id);
    if (!entry.Ok())
        return entry.result;
    const Answer<int> position = PositionOf(*entry.value, name);
    if (!position.Ok())
        return position.result;
    if (Result checked = CheckNewName(*entry.value, newName); !checked.Ok())
        return checked;
    if (!entry.value->profiles->CopyProfileAt(position.value, std::string(newName)))
        return Result::Fail(Outcome::DeviceFailed, "the copy could not be written");
    ProfilesChanged(id, origin);
    return Result::Done();
}

// The checks are written out here rather than calling CheckNewName, because that would refuse the
// profile's own name. It would also apply the room limit, which a rename does not change.
Result DeviceService::RenameProfile(int id, std::string_view name, std::string_view newName, int origin)
{
    const Answer<Entry*> entry = Connected(id);
    if (!entry.Ok())
        return entry.result;
    const Answer<int> position = PositionOf(*entry.value, name);
    if (!position.Ok())
        return position.result;
    // A new spelling of the same name is a rename too.
    const Answer<int> taken = PositionOf(*entry.value, newName);
    // Only a name held by a different profile blocks the rename, so renaming "work" to "Work" is
    // allowed.
    if (taken.Ok() && taken.value != position.value)
        return Result::Fail(Outcome::BadInput, "a profile named " + Quoted(newName) + " exists already");
    if (IsBlank(newName))
        return Result::Fail(Outcome::BadInput, "a profile name cannot be blank");
    if (newName.size() > kLongestProfileName)
        return Result::Fail(Outcome::BadInput,
                            "a profile name has at most " + std::to_string(kLongestProfileName) + " characters");
    if (entry.value->profiles->RenameProfileAt(position.value, std::string(newName)) != RenameResult::Done)
        return Result::Fail(Outcome::DeviceFailed, "the profile list could not be written");
    ProfilesChanged(id, origin);
    return Result::Done();
}

Result DeviceService::DeleteProfile(int id, std::string_view name, int origin)
{
    const Answer<Entry*> entry = Connected(id);
    if (!entry.Ok())
        return entry.result;
    const Answer<int> position = PositionOf(*entry.value, name);
    if (!position.Ok())
        return position.result;
    ProfileList& profiles = *entry.value->profiles;
    // At least one profile must remain in the list.
    if (profiles.Names().size() < 2)
        return Result::Fail(Outcome::BadInput, "the last profile cannot be deleted");
    // Whether the device runs this profile is read before deleting, because afterwards the
    // selected index refers to the shortened list.
    const bool running = position.value == profiles.GetSelectedIndex();
    if (!profiles.DeleteProfileAt(position.value))
        return Result::Fail(Outcome::DeviceFailed, "the profile list could not be written");
    ProfilesChanged(id, origin);
    // The device ran the deleted profile: it runs the one the list selected in its place.
    if (running)
        SwitchToSelectedProfile(id, origin);
    return Result::Done();
}

Result DeviceService::ExportProfile(int id, std::string_view name, const std::filesystem::path& file) const
{
    const Answer<const Entry*> entry = Connected(id);
    if (!entry.Ok())
        return entry.result;
    const Answer<int> position = PositionOf(*entry.value, name);
    if (!position.Ok())
        return position.result;
    // A path ending in a separator, such as a bare folder, has no filename and is refused.
    if (file.empty() || !file.has_filename())
        return Result::Fail(Outcome::BadInput, "no file to export to");
    if (!entry.value->profiles->ExportProfileAt(position.value, file))
        return Result::Fail(Outcome::DeviceFailed, "could not write " + file.string());
    return Result::Done();
}

// The file is checked first, then the room in the list. The imported profile is added without
// switching the device to it.
Result DeviceService::ImportProfile(int id, const std::filesystem::path& file, int origin)
{
    const Answer<Entry*> entry = Connected(id);
    if (!entry.Ok())
        return entry.result;
    if (!ProfileList::IsImportableProfile(file))
        return Result::Fail(Outcome::BadInput, file.string() + " is no profile file");
    if (entry.value->profiles->Names().size() >= static_cast<size_t>(ProfileList::kMaxAddedProfiles))
        return Result::Fail(Outcome::BadInput, "the device has the most profiles it can have");
    if (!entry.value->profiles->ImportProfile(file))
        return Result::Fail(Outcome::DeviceFailed, "the profile could not be written");
    ProfilesChanged(id, origin);
    return Result::Done();
}

Result DeviceService::ResetProfile(int id, int origin)
{
    const Answer<Entry*> entry = Connected(id);
    if (!entry.Ok())
        return entry.result;
    if (!entry.value->profiles->ResetProfile())
        return Result::Fail(Outcome::DeviceFailed, "the profile could not be written");
    ProfilesChanged(id, origin);
    // After the reset, the device is switched again so that it runs the reset contents rather than
    // what it held before.
    SwitchToSelectedProfile(id, origin);
    return Result::Done();
}

} // namespace t47::service
