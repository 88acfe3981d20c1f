/*
 * Keeps, for one device folder, a map from each profile UUID to its linked applications, loaded
 * from and written to the ProfileLinks side file. Load rebuilds the map from scratch each time. It
 * skips entries without a UUID or an applications array, and applications that have neither a
 * window class nor an executable. Link and Unlink never edit links_ in place: they work on a copy
 * trimmed to the profiles still listed, write that copy, and adopt it only once the write
 * succeeds. ProfileFor walks the caller's UUID order, so where links overlap, the profile earlier
 * in the list wins.
 */
#include "profiles/ProfileLinks.h"

#include "profiles/JsonFileIO.h"
#include "profiles/JsonValues.h"
#include "profiles/SideFileNames.h"
#include "profiles/TextHelpers.h"

#include <algorithm>

namespace t47 {
namespace {

constexpr const char* kLinks = "ProfileLinks";
constexpr const char* kProfileUuid = "profileUUID";
constexpr const char* kApplications = "Applications";
constexpr const char* kWindowClass = "WindowClass";
constexpr const char* kExecutable = "Executable";

bool Listed(const std::vector<std::string>& profiles, const std::string& uuid)
{
    return std::find(profiles.begin(), profiles.end(), uuid) != profiles.end();
}

} // namespace

// A window class is shown as it is. A program path is shown by its file name, falling back to the
// whole value when the path has no file name, for example one ending in a separator.
std::string LinkedApplication::Label() const
{
    if (by == By::WindowClass)
        return value;
    const std::string name = std::filesystem::path(value).filename().string();
    return name.empty() ? value : name;
}

// An empty link value matches nothing. Executables compare exactly, letter case included. A window
// class matches either WM_CLASS part in any case, so a link "Game" matches an instance "game".
bool Matches(const LinkedApplication& link, const ApplicationIdentity& application)
{
    if (link.value.empty())
        return false;
    if (link.by == LinkedApplication::By::Executable)
        return link.value == application.executable;
    return EqualsIgnoreCase(link.value, application.windowClass) || EqualsIgnoreCase(link.value, application.instance);
}

ProfileLinks::ProfileLinks(std::filesystem::path deviceFolder) : folder_(std::move(deviceFolder)) {}

std::filesystem::path ProfileLinks::FilePath() const
{
    return folder_ / files::kProfileLinks;
}

void ProfileLinks::Load()
{
    links_.clear();
    const Json::Value document = readjsonFile(FilePath());
    const Json::Value& entries = JsonMember(document, kLinks);
    if (!entries.isArray())
        return;
    for (const Json::Value& entry : entries) {
        const std::string uuid = JsonText(JsonMember(entry, kProfileUuid));
        const Json::Value& applications = JsonMember(entry, kApplications);
        if (uuid.empty() || !applications.isArray())
            continue;
        for (const Json::Value& application : applications) {
            LinkedApplication link;
            // A window class takes precedence: an application object holding both members becomes
            // a class link, and one holding neither is skipped.
            if (const std::string text = JsonText(JsonMember(application, kWindowClass)); !text.empty())
                link = {LinkedApplication::By::WindowClass, text};
            else if (const std::string path = JsonText(JsonMember(application, kExecutable)); !path.empty())
                link = {LinkedApplication::By::Executable, path};
            else
                continue;
            // operator[] creates the UUID's list on first use. A repeat within one profile is
            // dropped, but the same application can still sit under two profiles if the file lists
            // it that way.
            std::vector<LinkedApplication>& list = links_[uuid];
            if (std::find(list.begin(), list.end(), link) == list.end())
                list.push_back(link);
        }
    }
}

std::vector<LinkedApplication> ProfileLinks::LinksOf(const std::string& profileUuid) const
{
    const auto found = links_.find(profileUuid);
    // Returns a copy, so the result stays valid across a later Load or Link.
    return found != links_.end() ? found->second : std::vector<LinkedApplication>{};
}

std::string ProfileLinks::LabelOf(const std::string& profileUuid) const
{
    std::string label;
    for (const LinkedApplication& link : LinksOf(profileUuid))
        label += (label.empty() ? "" : ", ") + link.Label();
    return label;
}

std::string ProfileLinks::ProfileFor(const ApplicationIdentity& application,
                                     const std::vector<std::string>& profiles) const
{
    // The order comes from `profiles`, not from the map's sorted keys, so the first listed profile
    // with a match wins.
    for (const std::string& uuid : profiles) {
        const auto found = links_.find(uuid);
        if (found == links_.end())
            continue;
        for (const LinkedApplication& link : found->second)
            if (Matches(link, application))
                return uuid;
    }
    return {};
}

ProfileLinks::LinkTable ProfileLinks::KeepProfiles(const LinkTable& table, const std::vector<std::string>& profiles)
{
    LinkTable kept;
    // Profiles no longer listed and profiles left with no applications both drop out, so the file
    // never carries empty entries.
    for (const auto& [uuid, applications] : table)
        if (Listed(profiles, uuid) && !applications.empty())
            kept[uuid] = applications;
    return kept;
}

bool ProfileLinks::Link(const std::string& profileUuid, const LinkedApplication& application,
                        const std::vector<std::string>& profiles)
{
    // A profile that is not in `profiles` is refused as well, since KeepProfiles would drop its
    // link straight away.
    if (application.value.empty() || !Listed(profiles, profileUuid))
        return false;
    LinkTable table = KeepProfiles(links_, profiles);
    // The application is first removed from every profile, including the target. After the
    // push_back below, it sits under exactly one profile, exactly once.
    for (auto& [uuid, applications] : table)
        std::erase(applications, application);
    table[profileUuid].push_back(application);
    // This second trim drops any profile that has just lost its last application to the target, so
    // it is not written as an empty entry.
    table = KeepProfiles(table, profiles);
    if (!Write(table))
        return false;
    links_ = std::move(table);
    return true;
}

bool ProfileLinks::Unlink(const std::string& profileUuid, const std::vector<std::string>& profiles)
{
    LinkTable table = KeepProfiles(links_, profiles);
    // Erasing a UUID that has no links still rewrites the file, which also drops links of profiles
    // that are no longer listed.
    table.erase(profileUuid);
    if (!Write(table))
        return false;
    links_ = std::move(table);
    return true;
}

bool ProfileLinks::Write(const LinkTable& table) const
{
    Json::Value document(Json::objectValue);
    Json::Value& entries = JsonArrayMember(document, kLinks);
    for (const auto& [uuid, applications] : table) {
        Json::Value entry(Json::objectValue);
        entry[kProfileUuid] = uuid;
        Json::Value& list = JsonArrayMember(entry, kApplications);
        for (const LinkedApplication& application : applications) {
            Json::Value item(Json::objectValue);
            // Each application becomes an object with one member, either WindowClass or
            // Executable. This is the same shape Load reads back.
            item[application.by == LinkedApplication::By::WindowClass ? kWindowClass : kExecutable] =
                application.value;
            list.append(item);
        }
        entries.append(entry);
    }
    // Entries are written in the map's UUID order rather than list order. Load does not depend on
    // that order.
    return writejsonFile(FilePath(), document);
}

} // namespace t47
