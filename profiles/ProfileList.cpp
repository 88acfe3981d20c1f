/*
 * Manages a device's profile list file and the profile files it names, and holds the state the
 * profile bar shows: names (items_), the selection, the name field and the tab buttons. Changes
 * reload the list file through ReloadList, edit it, write it, and only then update list_ and
 * items_. Adding writes the profile under a pending name before its list entry goes in. Deleting
 * sets the file aside under a deleted name before its entry is removed. RepairProfileFiles, run on
 * every load, settles whatever an interrupted run left. SetFolders and SetDeviceKind must come
 * before LoadProfileList, which uses both.
 */
#include "profiles/ProfileList.h"

#include "profiles/AtomicFile.h"
#include "profiles/DeviceKinds.h"
#include "profiles/JsonFileIO.h"
#include "profiles/JsonValues.h"
#include "profiles/ProfileKeys.h"
#include "profiles/SafeFileStem.h"
#include "profiles/SideFileNames.h"
#include "profiles/TextHelpers.h"

#include <algorithm>
#include <utility>

namespace t47 {

namespace {

constexpr const char* kProfileList = "profilelist";
constexpr const char* kProfileSelect = "profileselect";
constexpr const char* kProfileIsLink = "profileislink";
// The member name as files store it. New entries get it as an empty string, and nothing here reads
// it back.
constexpr const char* kProfileLinkName = "profilelinkmame";
// New profiles are named "profile" plus the lowest free number: with profile1 and profile2 taken,
// AddProfile picks profile3.
constexpr std::string_view kNewProfilePrefix = "profile";
// Copies add " copy" until the name is free, so a second copy of "A" becomes "A copy copy".
constexpr std::string_view kCopySuffix = " copy";
// A profile file is only ever under its own name while the list names it, so a list rebuilt from the
// files never brings back a profile the user did not have: a new file waits under the pending name
// until its entry is written, and a deleted one under the deleted name until its entry is gone.
constexpr std::string_view kPendingSuffix = ".pending";
constexpr std::string_view kDeletedSuffix = ".deleted";
// Time-stamp names only collide with files left by an earlier run at the same millisecond; a few
// retries step past them.
constexpr int kUuidAttempts = 1000;

// One-letter aliases keep the kKindTabs rows readable. Layout keeps the layout's own visibility;
// Shown and Hidden override it.
constexpr auto L = TabVisibility::Layout;
constexpr auto S = TabVisibility::Shown;
constexpr auto H = TabVisibility::Hidden;

// Pairs a device kind with a visibility for each of the eight tab buttons, indexed like tabs_.
struct KindTabs
{
    int kind;
    std::array<TabVisibility, 8> visibility;
};

// Which tab buttons each device kind hides or shows; tabs of other kinds keep the layout's visibility.
constexpr std::array<KindTabs, 4> kKindTabs = {{
    {kKindKeyboard, {L, L, L, L, H, L, L, L}},
    {kKindMouse, {L, L, L, L, L, L, L, L}},
    {kKindMousePad, {L, H, H, H, H, L, L, L}},
    {kKindHeadset, {L, H, H, H, H, S, S, S}},
}};

// The headset's own equalisers survive a reset to the factory profile.
constexpr std::array<const char*, 2> kHeadsetKeptSections = {keys::kCustomEQNameInfo,
                                                             keys::kCustomEQHzValueInfo};

// A fresh entry is never a link: profileislink is 0 and the link name is empty, next to the
// display name and the UUID that also names the profile file.
Json::Value NewListEntry(const std::string& name, const std::string& uuid)
{
    Json::Value entry(Json::objectValue);
    entry[keys::kProfileName] = name;
    entry[keys::kProfileUUID] = uuid;
    entry[kProfileIsLink] = 0;
    entry[kProfileLinkName] = "";
    return entry;
}

// A profile file set aside by an add or a delete (see kPendingSuffix).
bool IsWaitingProfileFile(const std::string& fileName)
{
    // Matches names that end in the profile extension followed by either waiting suffix. The
    // strict size check requires at least one character before that tail.
    for (const std::string_view suffix : {kPendingSuffix, kDeletedSuffix}) {
        const std::string tail = std::string(files::kProfileExtension) + std::string(suffix);
        if (fileName.size() > tail.size() && fileName.compare(fileName.size() - tail.size(), tail.size(), tail) == 0) {
            return true;
        }
    }
    return false;
}

// A list counts only when it is an object with a "profilelist" array. An empty array still passes
// here; LoadProfileList tests for emptiness itself.
bool IsUsableList(const Json::Value& list)
{
    return list.isObject() && JsonMember(list, kProfileList).isArray();
}

} // namespace

ProfileList::ProfileList()
{
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        // Names are copied from kTabButtons by index over the whole of tabs_, so kTabButtons needs
        // at least as many entries as there are tabs.
        tabs_[i].name = kTabButtons[i];
    }
}

void ProfileList::SetDeviceKind(int kind)
{
    // The kind is normalised once here, so kKindTabs and ResetProfile compare against the
    // normalised value.
    kind_ = NormalizeDeviceKind(kind);
}

void ProfileList::SetFolders(const std::filesystem::path& deviceFolder,
                             const std::filesystem::path& factoryPath)
{
    deviceFolder_ = deviceFolder;
    factoryPath_ = factoryPath;
}

void ProfileList::SetSelectionListener(std::function<void(int position)> listener)
{
    selectionListener_ = std::move(listener);
}

std::filesystem::path ProfileList::ListPath() const
{
    return deviceFolder_ / files::kProfileList;
}

// UUIDs come from the list file and name files in the device folder; one that could reach another
// folder is not used as a file name.
std::filesystem::path ProfileList::ProfilePath(const std::string& uuid) const
{
    return FileInFolder(deviceFolder_, uuid, files::kProfileExtension);
}

std::filesystem::path ProfileList::PendingPath(const std::string& uuid) const
{
    const auto path = ProfilePath(uuid);
    // An unsafe UUID gives an empty ProfilePath. The empty path is passed through unchanged, so
    // callers' empty checks still catch it.
    return path.empty() ? path : std::filesystem::path(path.string() + std::string(kPendingSuffix));
}

std::filesystem::path ProfileList::DeletedPath(const std::string& uuid) const
{
    const auto path = ProfilePath(uuid);
    return path.empty() ? path : std::filesystem::path(path.string() + std::string(kDeletedSuffix));
}

std::filesystem::path ProfileList::GetCurrentProfilePath() const
{
    // With nothing selected the result is an empty path, whatever currentUuid_ still holds.
    return selected_ < 0 ? std::filesystem::path() : ProfilePath(currentUuid_);
}

// Every operation starts from the file, so that members written by others survive; a file that no
// longer matches the combo (unreadable, or edited behind our back) gives way to the list in memory.
Json::Value ProfileList::ReloadList() const
{
    Json::Value list = readjsonFile(ListPath());
    // The file is taken only when its entry count equals items_. Otherwise list_ stands in, so
    // position-based edits never land on entries that name other profiles.
    if (IsUsableList(list) && list[kProfileList].size() == items_.size()) {
        return list;
    }
    return list_;
}

bool ProfileList::WriteList(const Json::Value& list) const
{
    return writejsonFile(ListPath(), list);
}

std::string ProfileList::UuidAt(const Json::Value& list, int position) const
{
    return JsonText(JsonMember(JsonElement(JsonMember(list, kProfileList), position), keys::kProfileUUID));
}

std::string ProfileList::NewUuid() const
{
    std::string uuid = MakeTimestampName();
    std::error_code error;
    // A candidate counts as taken while its plain, pending or deleted file exists. exists()
    // reports false on an error, so an unreadable folder counts as free.
    const auto taken = [&](const std::string& candidate) {
        return std::filesystem::exists(ProfilePath(candidate), error) ||
               std::filesystem::exists(PendingPath(candidate), error) ||
               std::filesystem::exists(DeletedPath(candidate), error);
    };
    // After kUuidAttempts retries, the last candidate is returned even if it is still taken.
    for (int attempt = 0; attempt < kUuidAttempts && taken(uuid); ++attempt) {
        uuid = MakeTimestampName();
    }
    return uuid;
}

bool ProfileList::NameTaken(std::string_view name, int except) const
{
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Names compare ignoring case, so "Profile1" counts as taken beside "profile1". `except`
        // lets a rename keep its own name.
        if (static_cast<int>(i) != except && EqualsIgnoreCase(items_[i], name)) {
            return true;
        }
    }
    return false;
}

bool ProfileList::WriteNamedDocument(Json::Value document, const std::string& name, const std::string& uuid,
                                     const std::filesystem::path& path) const
{
    // A non-object source, such as a missing factory file, becomes an empty object. The profile
    // file is then written with only its name and UUID.
    if (!document.isObject()) {
        document = Json::Value(Json::objectValue);
    }
    document[keys::kProfileName] = name;
    document[keys::kProfileUUID] = uuid;
    // An empty path, which comes from an unsafe UUID, gives false before anything is written.
    return !path.empty() && writejsonFile(path, document);
}

bool ProfileList::WriteProfileFile(Json::Value document, const std::string& name, const std::string& uuid)
{
    return WriteNamedDocument(std::move(document), name, uuid, ProfilePath(uuid));
}

// The steps run in a fixed order: profile under the pending name, then the list, then the rename
// to the real name. If the list write fails, the pending file is removed. If the rename fails, the
// pending file is removed and `previousList` is written back, so the list keeps no entry without
// its file.
bool ProfileList::CommitNewProfile(const Json::Value& list, const Json::Value& previousList,
                                   const std::string& name, const std::string& uuid, Json::Value document)
{
    const auto pending = PendingPath(uuid);
    if (!WriteNamedDocument(std::move(document), name, uuid, pending)) {
        return false;
    }
    std::error_code error;
    if (!WriteList(list)) {
        std::filesystem::remove(pending, error);
        return false;
    }
    std::filesystem::rename(pending, ProfilePath(uuid), error);
    if (error) {
        // The entry would name a file that is not there: the list goes back to what it was.
        std::filesystem::remove(pending, error);
        WriteList(previousList);
        return false;
    }
    return true;
}

bool ProfileList::AppendProfile(const std::string& name, Json::Value document)
{
    const std::string uuid = NewUuid();
    // `previous` is kept so that CommitNewProfile can write it back if the final rename fails.
    const Json::Value previous = ReloadList();
    Json::Value list = previous;
    JsonArrayMember(list, kProfileList).append(NewListEntry(name, uuid));
    if (!CommitNewProfile(list, previous, name, uuid, std::move(document))) {
        return false;
    }
    // Memory follows only after the whole commit has succeeded, so a failed add leaves items_ and
    // list_ as they were.
    list_ = list;
    items_.push_back(name);
    return true;
}

void ProfileList::RepairProfileFiles(const Json::Value& list)
{
    std::error_code error;
    // For each listed UUID, a missing profile file is first restored from a waiting file. Then the
    // file's own name and UUID are made to agree with the entry.
    for (const Json::Value& entry : JsonMember(list, kProfileList)) {
        const std::string uuid = JsonText(JsonMember(entry, keys::kProfileUUID));
        const auto path = ProfilePath(uuid);
        if (path.empty()) {
            continue;
        }
        if (!std::filesystem::exists(path, error)) {
            // Listed, so an add had written its list entry and a delete had not: both stand.
            for (const auto& waiting : {PendingPath(uuid), DeletedPath(uuid)}) {
                std::error_code renameError;
                if (std::filesystem::exists(waiting, error)) {
                    std::filesystem::rename(waiting, path, renameError);
                    break;
                }
            }
        }
        // A rename writes the list before the file; the list's name is the one the bar shows.
        const std::string name = JsonText(JsonMember(entry, keys::kProfileName));
        // Files that are not JSON objects are left alone. A name or UUID that differs from the
        // entry is overwritten, because the list wins.
        Json::Value document = readjsonFile(path);
        if (document.isObject() && (JsonText(JsonMember(document, keys::kProfileName)) != name ||
                                    JsonText(JsonMember(document, keys::kProfileUUID)) != uuid)) {
            WriteNamedDocument(std::move(document), name, uuid, path);
        }
    }
    // Whatever still waits belongs to no entry: an add that never reached the list, a finished delete.
    std::vector<std::filesystem::path> leftOver;
    // Paths are collected first and removed after the walk, so the folder is not changed while it
    // is being iterated.
    for (std::filesystem::directory_iterator file(deviceFolder_, error), end; !error && file != end;
         file.increment(error)) {
        if (IsWaitingProfileFile(file->path().filename().string())) {
            leftOver.push_back(file->path());
        }
    }
    for (const auto& path : leftOver) {
        std::filesystem::remove(path, error);
    }
}

// A lost or damaged list would hide every profile the user made; the profile files name themselves, so
// the list is rebuilt from them (oldest first, since their UUIDs are creation times).
Json::Value ProfileList::RecoveredList() const
{
    std::vector<std::pair<std::string, std::string>> found; // UUID, name
    std::error_code error;
    for (std::filesystem::directory_iterator file(deviceFolder_, error), end; !error && file != end;
         file.increment(error)) {
        // Pending and deleted files end in their suffix rather than the profile extension, so this
        // walk skips them.
        if (file->path().extension() != files::kProfileExtension) {
            continue;
        }
        const Json::Value document = readjsonFile(file->path());
        const Json::Value& name = JsonMember(document, keys::kProfileName);
        const std::string uuid = file->path().stem().string();
        // A file is taken only if its stem equals its stored UUID and it stores a string name.
        // Copies under other file names are therefore ignored.
        if (name.isString() && JsonText(JsonMember(document, keys::kProfileUUID)) == uuid && !uuid.empty()) {
            found.emplace_back(uuid, name.asString());
        }
    }
    // Sorting the pairs sorts by UUID first. The name could only break ties, and one file per stem
    // never produces a tie.
    std::sort(found.begin(), found.end());
    Json::Value list(Json::objectValue);
    for (const auto& [uuid, name] : found) {
        list[kProfileList].append(NewListEntry(name, uuid));
    }
    // If nothing is found, the result is an object without "profilelist"; LoadProfileList treats
    // that as unusable and creates a fresh profile. The list file is written only when something
    // was recovered.
    if (!found.empty()) {
        list[kProfileSelect] = 0;
        WriteList(list);
    }
    return list;
}

void ProfileList::LoadProfileList()
{
    // Stale temporary files are cleared before anything in the folder is read.
    RemoveStaleTempFiles(deviceFolder_);
    Json::Value list = readjsonFile(ListPath());
    // An empty list counts as lost too, so the profile files get a chance to rebuild it.
    if (!IsUsableList(list) || list[kProfileList].empty()) {
        list = RecoveredList();
    }
    // With still nothing usable, one factory profile named "profile1" is created as the whole list
    // and selected.
    if (!IsUsableList(list) || list[kProfileList].empty()) {
        const std::string uuid = NewUuid();
        const std::string name = std::string(kNewProfilePrefix) + "1";
        const Json::Value previous = list;
        list = Json::Value(Json::objectValue);
        list[kProfileList].append(NewListEntry(name, uuid));
        list[kProfileSelect] = 0;
        CommitNewProfile(list, previous, name, uuid, readjsonFile(factoryPath_));
    }
    // Repair runs on every load, after any recovery, so waiting files are settled before the bar
    // shows the list.
    RepairProfileFiles(list);
    list_ = list;
    items_.clear();
    for (const Json::Value& entry : list[kProfileList]) {
        items_.push_back(JsonText(JsonMember(entry, keys::kProfileName)));
    }
    // A stored selection outside the list (hand-edited or stale) falls back to the first profile.
    auto select = JsonInteger(JsonMember(list, kProfileSelect));
    if (select < 0 || select >= static_cast<std::int64_t>(items_.size())) {
        select = 0;
    }
    // Clearing selected_ first makes SelectProfile treat the stored position as a change. notify
    // is false, so no listener runs during a load.
    selected_ = -1;
    SelectProfile(static_cast<int>(select), false);
    ApplyTabVisibility();
}

bool ProfileList::SelectProfile(int position, bool notify)
{
    if (position < 0 || position >= static_cast<int>(items_.size())) {
        return false;
    }
    // Selecting the current position again still rewrites "profileselect" and refreshes the UUID.
    // Only the listener call depends on `changed`.
    const bool changed = position != selected_;
    selected_ = position;
    nameEdit_ = items_[static_cast<std::size_t>(position)];
    Json::Value list = ReloadList();
    list[kProfileSelect] = position;
    currentUuid_ = UuidAt(list, position);
    // The selection is held in memory whatever WriteList returns.
    WriteList(list);
    list_ = list;
    if (notify && changed && selectionListener_) {
        selectionListener_(position);
    }
    return true;
}

// Moves the bar to a profile without writing the file or calling the listener, so "profileselect"
// keeps its old value. The UUID is read from list_, not from the file.
bool ProfileList::ShowRunningProfile(int position)
{
    if (position < 0 || position >= static_cast<int>(items_.size())) {
        return false;
    }
    selected_ = position;
    nameEdit_ = items_[static_cast<std::size_t>(position)];
    currentUuid_ = UuidAt(list_, position);
    return true;
}

int ProfileList::StoredSelection() const
{
    // A stored value outside 0 to size-1 gives -1: with three profiles, both 3 and -2 read as no
    // selection.
    const auto select = JsonInteger(JsonMember(list_, kProfileSelect));
    return select >= 0 && select < static_cast<std::int64_t>(items_.size()) ? static_cast<int>(select) : -1;
}

std::string ProfileList::ProfileUUIDAt(int position) const
{
    if (position < 0 || position >= static_cast<int>(items_.size())) {
        return {};
    }
    return UuidAt(list_, position);
}

std::vector<std::string> ProfileList::ProfileUUIDs() const
{
    std::vector<std::string> uuids;
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        uuids.push_back(UuidAt(list_, i));
    }
    return uuids;
}

int ProfileList::PositionOf(const std::string& uuid) const
{
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        if (UuidAt(list_, i) == uuid) {
            return i;
        }
    }
    return -1;
}

bool ProfileList::AddProfile()
{
    // kMaxAddedProfiles caps the list length for new profiles only. Copies and imports do not
    // check it.
    if (items_.size() >= static_cast<std::size_t>(kMaxAddedProfiles)) {
        return false;
    }
    int number = 1;
    std::string name = std::string(kNewProfilePrefix) + std::to_string(number);
    while (NameTaken(name)) {
        name = std::string(kNewProfilePrefix) + std::to_string(++number);
    }
    return AppendProfile(name, readjsonFile(factoryPath_));
}

bool ProfileList::AddNamedProfile(const std::string& name)
{
    // A blank name or one already used, ignoring case, is refused before anything is written.
    if (items_.size() >= static_cast<std::size_t>(kMaxAddedProfiles) || IsBlank(name) || NameTaken(name)) {
        return false;
    }
    return AppendProfile(name, readjsonFile(factoryPath_));
}

bool ProfileList::DeleteProfileAt(int position)
{
    // Deleting the selected profile goes through DeleteProfile, which moves the selection.
    // Deleting any other position keeps the selection on the same profile.
    if (position == selected_) {
        return DeleteProfile();
    }
    // The last remaining profile can never be deleted.
    if (position < 0 || static_cast<std::size_t>(position) >= items_.size() || items_.size() < 2) {
        return false;
    }
    // Another profile than the one the device runs: the selection stays on that one.
    const std::string running = currentUuid_;
    Json::Value list = ReloadList();
    const auto stored = JsonInteger(JsonMember(list, kProfileSelect));
    // A stored selection after the removed entry moves down one: with 4 stored and entry 2
    // removed, 3 is stored.
    if (stored > position) {
        list[kProfileSelect] = static_cast<int>(stored - 1);
    }
    if (!RemoveEntry(list, position)) {
        return false;
    }
    // selected_ follows the same shift, so it still points at the same profile.
    if (selected_ > position) {
        --selected_;
    }
    currentUuid_ = running;
    return true;
}

bool ProfileList::DeleteProfile()
{
    const int position = selected_;
    if (position < 0 || items_.size() < 2) {
        return false;
    }
    Json::Value list = ReloadList();
    // The selection moves to the previous profile, or stays at 0 when the first is deleted.
    // Deleting entry 0 of three selects the profile that was at 1.
    const int next = position > 0 ? position - 1 : 0;
    list[kProfileSelect] = next;
    if (!RemoveEntry(list, position)) {
        return false;
    }
    // Clearing selected_ makes SelectProfile count the move as a change and notify the listener,
    // even when `next` equals the old position.
    selected_ = -1;
    SelectProfile(next, true);
    return true;
}

bool ProfileList::RemoveEntry(Json::Value list, int position)
{
    const std::string uuid = UuidAt(list, position);
    // `list` is a copy. The entry is removed from it before the scan, so the scan sees the
    // shortened array.
    list[kProfileList].removeIndex(static_cast<Json::ArrayIndex>(position), nullptr);
    // A damaged list may name one file twice; the file stays while another entry still uses it.
    bool fileStillUsed = false;
    // After the removal the list holds items_.size() - 1 entries, which is what bounds this loop.
    for (int i = 0; i + 1 < static_cast<int>(items_.size()); ++i) {
        fileStillUsed = fileStillUsed || UuidAt(list, i) == uuid;
    }
    // The file leaves its name before the entry goes (see kDeletedSuffix).
    std::error_code error;
    const auto path = ProfilePath(uuid);
    bool setAside = false;
    if (!fileStillUsed && !path.empty() && std::filesystem::exists(path, error)) {
        std::filesystem::rename(path, DeletedPath(uuid), error);
        setAside = !error;
    }
    // If the list write fails, the file is renamed back, so both the file and its entry stay.
    if (!WriteList(list)) {
        if (setAside) {
            std::filesystem::rename(DeletedPath(uuid), path, error);
        }
        return false;
    }
    list_ = list;
    items_.erase(items_.begin() + position);
    // The set-aside file is removed only once the list without its entry is on disk.
    if (setAside) {
        std::filesystem::remove(DeletedPath(uuid), error);
    }
    return true;
}

bool ProfileList::CopyProfile()
{
    if (selected_ < 0) {
        return false;
    }
    // The copy is always made of the selected profile, under a name made free by repeating the
    // suffix.
    std::string name = items_[static_cast<std::size_t>(selected_)] + std::string(kCopySuffix);
    while (NameTaken(name)) {
        name += kCopySuffix;
    }
    return CopyProfileAt(selected_, name);
}

bool ProfileList::CopyProfileAt(int position, const std::string& name)
{
    // Copies are not held to the 50 profiles that AddProfile stops at.
    if (position < 0 || static_cast<std::size_t>(position) >= items_.size() || IsBlank(name) || NameTaken(name)) {
        return false;
    }
    // The source is found through the reloaded list. An unreadable source still produces a
    // profile, written from the empty object that WriteNamedDocument falls back to.
    const Json::Value source = readjsonFile(ProfilePath(UuidAt(ReloadList(), position)));
    return AppendProfile(name, source);
}

bool ProfileList::IsImportableProfile(const std::filesystem::path& path)
{
    const Json::Value document = readjsonFile(path);
    // Only the presence of both members is checked, not their types. AppendProfile overwrites both
    // with the new name and UUID anyway.
    return !JsonMember(document, keys::kProfileName).isNull() &&
           !JsonMember(document, keys::kProfileUUID).isNull();
}

bool ProfileList::ImportProfile(const std::filesystem::path& path)
{
    if (!IsImportableProfile(path)) {
        return false;
    }
    // The file's stem names the profile. Clashes add counters one after another, so with "A" and
    // "A(1)" taken, the name becomes "A(1)(2)".
    std::string name = path.stem().string();
    for (int counter = 1; NameTaken(name); ++counter) {
        name += "(" + std::to_string(counter) + ")";
    }
    if (!AppendProfile(name, readjsonFile(path))) {
        return false;
    }
    // A profile file without a UUID is a leftover of a broken import; it belongs to no list entry.
    std::error_code error;
    std::filesystem::remove(deviceFolder_ / files::kProfileExtension, error);
    return true;
}

bool ProfileList::ExportProfile(const std::filesystem::path& path)
{
    return ExportProfileAt(selected_, path);
}

bool ProfileList::ExportProfileAt(int position, const std::filesystem::path& path) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= items_.size()) {
        return false;
    }
    const Json::Value document = readjsonFile(ProfilePath(UuidAt(ReloadList(), position)));
    // The stored file is exported exactly as it is. A missing or non-object file gives false and
    // nothing is written.
    return document.isObject() && writejsonFile(path, document);
}

bool ProfileList::ResetProfile()
{
    if (selected_ < 0) {
        return false;
    }
    const Json::Value list = ReloadList();
    const std::string uuid = UuidAt(list, selected_);
    const Json::Value& entry = JsonElement(JsonMember(list, kProfileList), selected_);
    const std::string name = JsonText(JsonMember(entry, keys::kProfileName));
    Json::Value factory = readjsonFile(factoryPath_);
    if (!factory.isObject()) {
        return false;
    }
    // For a headset, each kept EQ section present in the old profile's first "Device" element is
    // copied into the factory document's first element before the write.
    if (kind_ == kKindHeadset) {
        const Json::Value existing = readjsonFile(ProfilePath(uuid));
        const Json::Value& oldEntry = JsonElement(JsonMember(existing, keys::kDevice), 0);
        for (const char* key : kHeadsetKeptSections) {
            if (!JsonMember(oldEntry, key).isNull()) {
                JsonObjectElement(JsonArrayMember(factory, keys::kDevice), 0)[key] = oldEntry[key];
            }
        }
    }
    // The name and UUID come from the list entry, so the reset file keeps both.
    return WriteProfileFile(factory, name, uuid);
}

RenameResult ProfileList::RenameProfile(const std::string& name)
{
    return RenameProfileAt(selected_, name);
}

RenameResult ProfileList::RenameProfileAt(int position, const std::string& name)
{
    // An empty list reports NameTaken before the name is even checked.
    if (items_.empty()) {
        return RenameResult::NameTaken;
    }
    if (IsBlank(name)) {
        return RenameResult::Blank;
    }
    if (position < 0 || static_cast<std::size_t>(position) >= items_.size() || NameTaken(name, position)) {
        return RenameResult::NameTaken;
    }
    Json::Value list = ReloadList();
    JsonObjectElement(list[kProfileList], position)[keys::kProfileName] = name;
    // The list is written first, and its name is the one that counts. The profile file is updated
    // afterwards without affecting the result, and RepairProfileFiles takes the list's name on the
    // next load.
    if (!WriteList(list)) {
        return RenameResult::WriteFailed;
    }
    list_ = list;
    items_[static_cast<std::size_t>(position)] = name;
    if (position == selected_) {
        nameEdit_ = name;
    }
    const auto path = ProfilePath(UuidAt(list, position));
    Json::Value document = readjsonFile(path);
    if (document.isObject()) {
        document[keys::kProfileName] = name;
        writejsonFile(path, document);
    }
    return RenameResult::Done;
}

void ProfileList::SelectTab(int tab)
{
    // A tab from 1 to tabs_.size() is selected on its own. Any other value clears only the first
    // seven flags and leaves the later ones as they were.
    constexpr int kFirstTabsCleared = 7;
    const bool valid = tab >= 1 && tab <= static_cast<int>(tabs_.size());
    for (int i = 0; i < static_cast<int>(tabs_.size()); ++i) {
        if (valid) {
            tabs_[static_cast<std::size_t>(i)].selected = i == tab - 1;
        } else if (i < kFirstTabsCleared) {
            tabs_[static_cast<std::size_t>(i)].selected = false;
        }
    }
}

void ProfileList::ApplyTabVisibility()
{
    for (auto& tab : tabs_) {
        // All tabs reset to Layout first, so a kind missing from kKindTabs shows the layout's own
        // visibility.
        tab.visibility = TabVisibility::Layout;
    }
    for (const auto& kindTabs : kKindTabs) {
        if (kindTabs.kind == kind_) {
            for (std::size_t i = 0; i < tabs_.size(); ++i) {
                tabs_[i].visibility = kindTabs.visibility[i];
            }
        }
    }
}

ProfileBarState ProfileList::State() const
{
    // The bar state is returned as a value, built from the current names, selection, name field
    // and tabs.
    return {items_, selected_, nameEdit_, tabs_};
}

} // namespace t47
