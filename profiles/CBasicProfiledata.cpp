/*
 * Keeps one element of a document's "Device" array as the in-memory entry and maps its sections to
 * typed records. LoadProfile fills the entry, each Read method parses a section and caches the
 * result, Write methods change only the entry, and Save merges it back into the file. On an entry
 * that is not an object the readers return default records. ReadCustomEffect also needs
 * LoadLightLibrary and a light mode set by ReadLightInfo or WriteLightInfo.
 */
#include "profiles/CBasicProfiledata.h"

#include "profiles/JsonFileIO.h"
#include "profiles/LightLibrary.h"
#include "profiles/RecordJson.h"

namespace t47 {

namespace {

const Json::Value& NullValue()
{
    // A function-local static lets SectionForRead return a null reference that stays valid after
    // the call.
    static const Json::Value null;
    return null;
}

} // namespace

void CBasicProfiledata::SetProfilePath(const std::filesystem::path& path)
{
    if (!path.empty()) {
        profilePath_ = path;
    }
}

void CBasicProfiledata::SetDefaultProfilePath(const std::filesystem::path& path)
{
    if (!path.empty()) {
        factoryPath_ = path;
    }
}

void CBasicProfiledata::SetDeviceIndex(int index)
{
    // A negative index keeps the previous one, so index_ is never negative where it is cast to an
    // array index below.
    if (index >= 0) {
        index_ = index;
    }
}

Json::Value CBasicProfiledata::LoadProfile(const std::filesystem::path& path)
{
    Json::Value document = readjsonFile(path);
    // The entry is element index_ of "Device"; anything but an object (missing, null, an array)
    // counts as no entry.
    Json::Value entry = JsonElement(JsonMember(document, keys::kDevice), index_);
    if (!entry.isObject()) {
        // Fallback to the same element of the factory document: e.g. index_ 1 with a profile file
        // holding one device takes Device[1] of the factory file.
        entry = JsonElement(JsonMember(readjsonFile(factoryPath_), keys::kDevice), index_);
        if (!entry.isObject()) {
            entry = Json::Value();
        } else if (!path.empty()) {
            // A profile document that is not a JSON object is replaced by one holding only the
            // "Device" array, so nothing else it held is kept.
            if (!document.isObject()) {
                document = Json::Value(Json::objectValue);
            }
            JsonArrayMember(document, keys::kDevice)[static_cast<Json::ArrayIndex>(index_)] = entry;
            WriteDocument(document, path);
        }
    }
    entry_ = entry;
    return entry_;
}

bool CBasicProfiledata::Save()
{
    return SaveEntry(entry_, profilePath_);
}

bool CBasicProfiledata::SaveEntry(const Json::Value& entry, const std::filesystem::path& path)
{
    if (entry.isNull() || path.empty()) {
        return false;
    }
    // The file is read again instead of reusing what LoadProfile saw, so other members and other
    // "Device" elements written meanwhile survive; only element index_ is replaced.
    Json::Value document = readjsonFile(path);
    if (!document.isObject()) {
        document = Json::Value(Json::objectValue);
    }
    JsonArrayMember(document, keys::kDevice)[static_cast<Json::ArrayIndex>(index_)] = entry;
    return WriteDocument(document, path);
}

bool CBasicProfiledata::WriteDocument(const Json::Value& document, const std::filesystem::path& path)
{
    return writejsonFile(path, document);
}

Json::Value CBasicProfiledata::LoadLightLibrary(const std::filesystem::path& path)
{
    lightLibrary_ = readjsonFile(path);
    return lightLibrary_;
}

const Json::Value& CBasicProfiledata::SectionForRead(const char* key)
{
    return entry_.isObject() ? entry_[key] : NullValue();
}

Json::Value& CBasicProfiledata::EntryForWrite()
{
    // A null entry before LoadProfile, or one of another type, becomes an empty object, and
    // whatever it held is dropped.
    if (!entry_.isObject()) {
        entry_ = Json::Value(Json::objectValue);
    }
    return entry_;
}

Json::Value& CBasicProfiledata::ObjectSectionForWrite(const char* key)
{
    return JsonObjectMember(EntryForWrite(), key);
}

LightSetting CBasicProfiledata::ReadLightInfo()
{
    const Json::Value& section = SectionForRead(keys::kLightInfo);
    if (!section.isObject()) {
        // A missing section also resets the cache to the default, so ReadCustomEffect then works
        // from the default mode.
        lightSetting_ = defaultLightSetting_;
        return lightSetting_;
    }
    LightSetting setting;
    ReadFields(section, setting, keys::kLightInfoKeys);
    lightSetting_ = setting;
    return lightSetting_;
}

void CBasicProfiledata::WriteLightInfo(const LightSetting& setting)
{
    lightSetting_ = setting;
    Json::Value section(Json::objectValue);
    WriteFields(section, setting, keys::kLightInfoKeys);
    EntryForWrite()[keys::kLightInfo] = section;
}

AudioLightSetting CBasicProfiledata::ReadAudioLightInfo()
{
    const Json::Value& section = SectionForRead(keys::kAudioLightInfo);
    AudioLightSetting setting;
    if (section.isObject()) {
        ReadFields(section, setting, keys::kAudioLightKeys);
    }
    audioLightSetting_ = setting;
    return audioLightSetting_;
}

void CBasicProfiledata::WriteAudioLightInfo(const AudioLightSetting& setting)
{
    audioLightSetting_ = setting;
    Json::Value section(Json::objectValue);
    WriteFields(section, setting, keys::kAudioLightKeys);
    EntryForWrite()[keys::kAudioLightInfo] = section;
}

std::vector<LightSetting> CBasicProfiledata::ReadLightList()
{
    const Json::Value& section = SectionForRead(keys::kLightList);
    std::vector<LightSetting> list;
    if (section.isArray()) {
        for (const Json::Value& element : section) {
            LightSetting setting;
            // Non-object elements still take a slot with the default setting, so list positions
            // stay equal to array positions; only parsed elements get present set to 1.
            if (element.isObject()) {
                ReadFields(element, setting, keys::kLightListKeys);
                setting.present = 1;
            }
            list.push_back(setting);
        }
    }
    lightList_ = list;
    return lightList_;
}

std::vector<LedEffectStep> CBasicProfiledata::ReadCustomEffect()
{
    return ReadCustomEffect(index_, firstCustomMode_);
}

std::vector<LedEffectStep> CBasicProfiledata::ReadCustomEffect(int libraryRow, int firstCustomMode)
{
    // Cleared first so a failed lookup never returns the previous mode's steps.
    customEffect_.clear();
    // The mode's offset into the library row: mode 7 with firstCustomMode 5 gives position 2,
    // while mode 3 gives -2 and an empty result.
    const int position = lightSetting_.mode - firstCustomMode;
    if (!lightLibrary_.isNull() && position >= 0) {
        const std::string guid = LightLibrary::EffectGuid(lightLibrary_, libraryRow, position);
        if (!guid.empty()) {
            customEffect_ = ReadLightEffectFile(LightEffectFilePath(guid, lightLibraryPath_));
        }
    }
    return customEffect_;
}

std::vector<KeyAssignmentEntry> CBasicProfiledata::ReadKeyList()
{
    const Json::Value& section = SectionForRead(keys::kKeyList);
    std::vector<KeyAssignmentEntry> list;
    if (section.isArray()) {
        for (Json::ArrayIndex i = 0; i < section.size(); ++i) {
            // The key code is the element's array position, truncated to 16 bits.
            const auto key = static_cast<std::uint16_t>(i);
            const Json::Value& element = section[i];
            list.push_back(
                {KeyAssignment::FromEncoded(key, JsonInteger(JsonMember(element, keys::kAssignment))),
                 KeyAssignment::FromEncoded(key,
                                            JsonInteger(JsonMember(element, keys::kDefaultAssignment)))});
        }
    }
    keyList_ = list;
    return keyList_;
}

void CBasicProfiledata::WriteKeyList(const std::vector<KeyAssignmentEntry>& list)
{
    keyList_ = list;
    // Only "Assignment" is set, so other members of each element, and elements past the list's
    // end, are left as they are.
    Json::Value& section = JsonArrayMember(EntryForWrite(), keys::kKeyList);
    for (std::size_t i = 0; i < list.size(); ++i) {
        JsonObjectElement(section, static_cast<int>(i))[keys::kAssignment] = list[i].current.Encoded();
    }
}

} // namespace t47
