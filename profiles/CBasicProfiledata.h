#pragma once
// The profile document of a device: the JSON entry of the active profile held in memory, with typed
// accessors for its sections. Writes change the in-memory entry only; Save puts it on disk. Members the
// program does not interpret are kept, since the whole entry is written back. Used directly by the
// mouse pad; the other kinds derive from it.

#include "profiles/ProfileRecords.h"

#include <json/value.h>

#include <filesystem>
#include <vector>

namespace t47 {

class CBasicProfiledata
{
  public:
    CBasicProfiledata() = default;
    virtual ~CBasicProfiledata() = default;

    // Paths and identity; no file access.
    void SetProfilePath(const std::filesystem::path& path); ///< ignored when empty
    /// The document belongs to no file: Save writes nothing until a path is set again.
    void ClearProfilePath() { profilePath_.clear(); }
    const std::filesystem::path& GetProfilePath() const { return profilePath_; }
    void SetDefaultProfilePath(const std::filesystem::path& path); ///< ignored when empty
    const std::filesystem::path& GetDefaultProfilePath() const { return factoryPath_; }
    void SetLightLibraryPath(const std::filesystem::path& path) { lightLibraryPath_ = path; }
    const std::filesystem::path& GetLightLibraryPath() const { return lightLibraryPath_; }
    void SetDeviceIndex(int index); ///< element of "Device" that holds the entry; negative ignored
    int GetDeviceIndex() const { return index_; }

    /// Loads the entry from the document at the path. When the file has none (missing, empty, malformed,
    /// or an empty "Device" array) the factory entry is taken and written into that file, which keeps
    /// its other members. Returns a copy of the entry (null when neither file has one). With an
    /// empty path the factory entry is taken and nothing is written.
    Json::Value LoadProfile(const std::filesystem::path& path);

    /// SaveEntry with the entry and the profile path. False when nothing was written.
    virtual bool Save();
    /// Replaces element index of the document's "Device" array at the path with the entry. A null entry
    /// is never written, so an unloaded document cannot wipe a profile.
    virtual bool SaveEntry(const Json::Value& entry, const std::filesystem::path& path);
    /// Writes a whole document to the path (atomic replacement).
    virtual bool WriteDocument(const Json::Value& document, const std::filesystem::path& path);

    /// Parses the light library file and keeps it for ReadCustomEffect; returns a copy.
    Json::Value LoadLightLibrary(const std::filesystem::path& path);

    const Json::Value& Entry() const { return entry_; }

    LightSetting ReadLightInfo();
    void WriteLightInfo(const LightSetting& setting);
    AudioLightSetting ReadAudioLightInfo();
    void WriteAudioLightInfo(const AudioLightSetting& setting);
    std::vector<LightSetting> ReadLightList();
    /// The steps of the custom effect of the current light mode, from the light library's ".light" file.
    std::vector<LedEffectStep> ReadCustomEffect();
    /// The same for a device whose custom effects are row `libraryRow` of the library and whose
    /// light modes from `firstCustomMode` on are those effects, in order. A mode below it is none
    /// of them: the result is empty.
    std::vector<LedEffectStep> ReadCustomEffect(int libraryRow, int firstCustomMode);
    std::vector<KeyAssignmentEntry> ReadKeyList();
    /// Writes "Assignment" of the first list-size elements; "DefaultAssignment" is never written.
    void WriteKeyList(const std::vector<KeyAssignmentEntry>& list);

  protected:
    /// The section for reading. Like the document's keyed access, a missing member is added as null to
    /// an object entry (so a later Save writes it out as null).
    const Json::Value& SectionForRead(const char* key);
    /// The section as an object to write into (created or replaced when of another type).
    Json::Value& ObjectSectionForWrite(const char* key);
    Json::Value& EntryForWrite();

    Json::Value entry_;

  private:
    std::filesystem::path profilePath_;
    std::filesystem::path factoryPath_;
    int firstCustomMode_ = 0;
    LightSetting lightSetting_;
    const LightSetting defaultLightSetting_{};
    AudioLightSetting audioLightSetting_;
    std::vector<LightSetting> lightList_;
    std::filesystem::path lightLibraryPath_;
    std::vector<LedEffectStep> customEffect_;
    Json::Value lightLibrary_;
    std::vector<KeyAssignmentEntry> keyList_;
    int index_ = 0;
};

} // namespace t47
