/*
 * Reads the custom light library and its effect step files. Load keeps the whole library JSON.
 * Effects and EffectGuid walk "LightInfo" by profile index, where each element is an array of
 * named effects. LightEffectFilePath turns an effect's Guid into the path of its step file, and
 * ReadLightEffectFile reads that file's step list.
 */
#include "profiles/LightLibrary.h"

#include "profiles/JsonFileIO.h"
#include "profiles/RecordJson.h"
#include "profiles/SideFileNames.h"

namespace t47 {

namespace {

constexpr const char* kLightInfo = "LightInfo";
constexpr const char* kLightName = "LightName";

} // namespace

LightLibrary LightLibrary::Load(const std::filesystem::path& path)
{
    LightLibrary library;
    library.document_ = readjsonFile(path);
    return library;
}

std::filesystem::path LightLibrary::PathIn(const std::filesystem::path& deviceFolder)
{
    return deviceFolder / (std::string(files::kLightName) + std::string(files::kLightLibraryExtension));
}

std::vector<CustomLightName> LightLibrary::Effects(int profileIndex) const
{
    std::vector<CustomLightName> effects;
    // JsonElement gives null for a missing "LightInfo" or an out-of-range index, so an unknown
    // profile yields no effects.
    const Json::Value& list = JsonElement(JsonMember(document_, kLightInfo), profileIndex);
    if (list.isArray()) {
        for (const Json::Value& element : list) {
            effects.push_back(
                {JsonText(JsonMember(element, kLightName)), JsonText(JsonMember(element, keys::kGuid))});
        }
    }
    return effects;
}

std::string LightLibrary::EffectGuid(const Json::Value& library, int profileIndex, int position)
{
    const Json::Value& effects = JsonElement(JsonMember(library, kLightInfo), profileIndex);
    return JsonText(JsonMember(JsonElement(effects, position), keys::kGuid));
}

std::filesystem::path LightEffectFilePath(const std::string& guid, const std::filesystem::path& libraryPath)
{
    std::filesystem::path path(guid + std::string(files::kLightEffectExtension));
    // An absolute Guid is used as it stands. A relative one sits beside the library: Guid "fx/a"
    // with library "/d/zelta_light.config" gives "/d/fx/a.light".
    if (path.is_relative()) {
        path = libraryPath.parent_path() / path;
    }
    return path;
}

std::vector<LedEffectStep> ReadLightEffectFile(const std::filesystem::path& path)
{
    const Json::Value list = JsonMember(readjsonFile(path), keys::kLEDEffectList);
    std::vector<LedEffectStep> steps;
    if (list.isArray()) {
        for (const Json::Value& element : list) {
            LedEffectStep step;
            ReadFields(element, step.light, keys::kEffectStepKeys);
            // Time and cycle keep only the low 32 bits of the integer in the file.
            step.time = JsonLowBits<std::int32_t>(JsonMember(element, keys::kTime));
            step.cycle = JsonLowBits<std::int32_t>(JsonMember(element, keys::kCycle));
            steps.push_back(step);
        }
    }
    return steps;
}

} // namespace t47
