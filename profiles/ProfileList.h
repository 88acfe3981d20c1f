#pragma once
// The profile list of one device: owns "ProfileList.ini" (a JSON document) and the profile files in
// the device folder, and holds what the profile bar shows (the combo's items and selection, the name
// edit, the selected tab button and which tab buttons the device kind shows or hides), so that the
// bar itself is a thin view over it. Profile names compare without regard to letter case.

#include <json/value.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace t47 {

/// What a device kind does to a tab button's visibility when the list is loaded.
enum class TabVisibility { Layout, Shown, Hidden };

struct TabButtonState
{
    std::string_view name;
    TabVisibility visibility = TabVisibility::Layout;
    bool selected = false;
};

/// Everything the profile bar shows.
struct ProfileBarState
{
    std::vector<std::string> items; ///< combo items: the profile names in list order
    int selected = -1;              ///< combo selection, -1 for none
    std::string nameEdit;           ///< text of "device_profile_name_edit"
    std::array<TabButtonState, 8> tabs{};
};

enum class RenameResult { WriteFailed = -1, NameTaken = 0, Done = 1, Blank = 2 };

class ProfileList
{
  public:
    static constexpr int kMaxAddedProfiles = 50;
    /// The tab buttons in tab-number order (tab n is element n − 1).
    static constexpr std::array<std::string_view, 8> kTabButtons = {
        "deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
        "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};

    ProfileList();

    void SetDeviceKind(int kind);
    /// The device folder that holds the list and the profile files, and the kind's factory profile.
    void SetFolders(const std::filesystem::path& deviceFolder, const std::filesystem::path& factoryPath);

    /// Reads the list; on first start (no list, or an empty one) creates "profile1" from the factory
    /// profile. A list that cannot be read is rebuilt from the profile files in the folder first. Fills the
    /// items, selects "profileselect" without notification and applies the kind's tab visibility.
    void LoadProfileList();

    /// Called whenever the combo would raise its selection notification; the owner then switches the
    /// device to GetCurrentProfileUUID().
    void SetSelectionListener(std::function<void(int position)> listener);

    int GetSelectedIndex() const { return selected_; }
    /// Selects the item, shows its name in the name edit, stores "profileselect" and takes its UUID.
    /// The listener runs when notify is set and the selection changed. False for a position not in the list.
    bool SelectProfile(int position, bool notify);
    const std::string& GetCurrentProfileUUID() const { return currentUuid_; }
    /// Shows profile `position` as the one the device runs while an application linked to it is in
    /// front: selection, name edit and current UUID follow, but "profileselect" (the user's own
    /// choice) is neither changed nor written. False for a position not in the list.
    bool ShowRunningProfile(int position);
    /// The position the user chose last ("profileselect"), -1 when the list has none.
    int StoredSelection() const;
    /// The UUID of the profile at `position`; empty when out of range.
    std::string ProfileUUIDAt(int position) const;
    /// The UUIDs of every profile in list order.
    std::vector<std::string> ProfileUUIDs() const;
    /// The position of the profile with this UUID, -1 when none has it.
    int PositionOf(const std::string& uuid) const;
    /// Device folder + current UUID + ".Json"; empty when there is no current profile.
    std::filesystem::path GetCurrentProfilePath() const;

    /// A new "profile%d" from the factory profile, unless 50 profiles exist. The selection stays.
    bool AddProfile();
    /// A new profile of this name from the factory profile; false when the name is blank or taken,
    /// or 50 profiles exist. The selection stays.
    bool AddNamedProfile(const std::string& name);
    /// Deletes the selected profile and its file, never the last one; selects the one before it (or
    /// the first) with notification.
    bool DeleteProfile();
    /// Deletes the profile at `position`, never the last one. The selected profile: as
    /// DeleteProfile; another: the selection stays on the profile it names.
    bool DeleteProfileAt(int position);
    /// A copy of the selected profile named "%s copy" (repeated until the name is free).
    bool CopyProfile();
    /// A copy of the profile at `position` named `name`; false when the name is blank or taken.
    bool CopyProfileAt(int position, const std::string& name);
    /// Adds a profile file from elsewhere, named after the file ("(%d)" appended while taken).
    bool ImportProfile(const std::filesystem::path& path);
    /// Writes the selected profile's document to the path, unchanged.
    bool ExportProfile(const std::filesystem::path& path);
    bool ExportProfileAt(int position, const std::filesystem::path& path) const;
    /// Replaces the selected profile by the factory profile, keeping its names; a headset keeps its
    /// custom equalisers.
    bool ResetProfile();
    RenameResult RenameProfile(const std::string& name);
    RenameResult RenameProfileAt(int position, const std::string& name);
    /// The profile names in list order.
    const std::vector<std::string>& Names() const { return items_; }

    const std::string& GetProfileNameEdit() const { return nameEdit_; }
    void SetProfileNameEdit(const std::string& name) { nameEdit_ = name; }

    /// Marks tab n (1–8) selected; any other value clears the selection of the first seven.
    void SelectTab(int tab);

    ProfileBarState State() const;

    /// True when the file parses and has non-null "profilename" and "profileUUID": what import accepts.
    static bool IsImportableProfile(const std::filesystem::path& path);

  private:
    std::filesystem::path ListPath() const;
    std::filesystem::path ProfilePath(const std::string& uuid) const;
    Json::Value ReloadList() const;
    Json::Value RecoveredList() const;
    bool WriteList(const Json::Value& list) const;
    std::string UuidAt(const Json::Value& list, int position) const;
    std::string NewUuid() const;
    bool NameTaken(std::string_view name, int except = -1) const;
    /// Where a profile file waits until its list entry is written, and where it waits to be removed
    /// once its entry is gone: names a rebuilt list never takes for profiles.
    std::filesystem::path PendingPath(const std::string& uuid) const;
    std::filesystem::path DeletedPath(const std::string& uuid) const;
    bool WriteProfileFile(Json::Value document, const std::string& name, const std::string& uuid);
    bool WriteNamedDocument(Json::Value document, const std::string& name, const std::string& uuid,
                            const std::filesystem::path& path) const;
    /// Writes the new profile's file as pending, then `list` (which already holds its entry), then
    /// gives the file its name. False, with the list file and the folder as before, when a step fails.
    bool CommitNewProfile(const Json::Value& list, const Json::Value& previousList, const std::string& name,
                          const std::string& uuid, Json::Value document);
    bool AppendProfile(const std::string& name, Json::Value document);
    /// Writes `list` without its entry at `position` and removes that profile's file (unless
    /// another entry names it too); false, with the list file and the folder as before, when the
    /// list cannot be written.
    bool RemoveEntry(Json::Value list, int position);
    /// What a run that ended in the middle of an operation left: finishes or undoes it so that the
    /// files match `list`, and gives profile files the names their list entries show.
    void RepairProfileFiles(const Json::Value& list);
    void ApplyTabVisibility();

    int kind_ = 0;
    std::filesystem::path deviceFolder_;
    std::filesystem::path factoryPath_;
    Json::Value list_;
    std::vector<std::string> items_;
    int selected_ = -1;
    std::string nameEdit_;
    std::string currentUuid_;
    std::array<TabButtonState, 8> tabs_{};
    std::function<void(int)> selectionListener_;
};

} // namespace t47
