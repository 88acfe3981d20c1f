/*
 * Wraps a device's macro list document and keeps the whole parsed JSON, so changes touch only the
 * "MacroInfo" array and Save writes every other member back unchanged. Load replaces anything that
 * is not a JSON object with an empty object, so every later call works on an object. Entries are
 * addressed by their position in the array: Rename and Remove check that position against Count
 * first, and Add appends. The static helpers only build paths inside the device folder, and
 * nothing reaches disk until Save.
 */
#include "profiles/MacroLibrary.h"

#include "profiles/JsonFileIO.h"
#include "profiles/JsonValues.h"
#include "profiles/SafeFileStem.h"
#include "profiles/SideFileNames.h"

namespace t47 {

namespace {

constexpr const char* kMacroInfo = "MacroInfo";
constexpr const char* kMacroName = "MacroName";
constexpr const char* kGuid = "Guid";

} // namespace

MacroLibrary MacroLibrary::Load(const std::filesystem::path& path)
{
    MacroLibrary library;
    library.document_ = readjsonFile(path);
    // A parse failure or a top-level array also ends as an empty object, so List() always works on
    // an object document.
    if (!library.document_.isObject()) {
        library.document_ = Json::Value(Json::objectValue);
    }
    return library;
}

std::filesystem::path MacroLibrary::PathIn(const std::filesystem::path& deviceFolder)
{
    return deviceFolder / files::kMacroList;
}

std::filesystem::path MacroLibrary::PadPathIn(const std::filesystem::path& deviceFolder)
{
    return deviceFolder / files::kPadMacroList;
}

std::filesystem::path MacroLibrary::MacroFilePath(const std::filesystem::path& deviceFolder,
                                                  const std::string& guid)
{
    return FileInFolder(deviceFolder, guid, files::kMacroExtension);
}

std::vector<MacroInfo> MacroLibrary::Macros() const
{
    std::vector<MacroInfo> macros;
    // Each element gives one MacroInfo in array order, so a vector index equals the position that
    // Rename and Remove take.
    const Json::Value& list = JsonMember(document_, kMacroInfo);
    if (list.isArray()) {
        for (const Json::Value& element : list) {
            macros.push_back(
                {JsonText(JsonMember(element, kMacroName)), JsonText(JsonMember(element, kGuid))});
        }
    }
    return macros;
}

int MacroLibrary::Count() const
{
    const Json::Value& list = JsonMember(document_, kMacroInfo);
    // A missing or non-array member counts as zero, which makes every position invalid for Rename
    // and Remove.
    return list.isArray() ? static_cast<int>(list.size()) : 0;
}

Json::Value& MacroLibrary::List()
{
    // Writers reach the array through JsonArrayMember, while the const readers use JsonMember.
    return JsonArrayMember(document_, kMacroInfo);
}

MacroInfo MacroLibrary::Add(const std::string& name)
{
    // The Guid comes from MakeTimestampName and also names the macro's ".mac" file. It is not
    // checked against the Guids already in the list.
    MacroInfo info{name, MakeTimestampName()};
    Json::Value element(Json::objectValue);
    element[kMacroName] = info.name;
    element[kGuid] = info.guid;
    List().append(element);
    return info;
}

bool MacroLibrary::Rename(int position, const std::string& name)
{
    if (position < 0 || position >= Count()) {
        return false;
    }
    JsonObjectElement(List(), position)[kMacroName] = name;
    return true;
}

bool MacroLibrary::Remove(int position)
{
    if (position < 0 || position >= Count()) {
        return false;
    }
    // removeIndex shifts later elements down one position, so key assignments that address later
    // macros must follow (ForgetDeletedMacro).
    Json::Value removed;
    return List().removeIndex(static_cast<Json::ArrayIndex>(position), &removed);
}

bool MacroLibrary::Save(const std::filesystem::path& path) const
{
    return writejsonFile(path, document_);
}

} // namespace t47
