/*
 * Reads the shipped light table once and answers per-device queries from the parsed document. Each
 * query uses the device's profile index into the top-level effect and area arrays; a missing index
 * or a list that is not an array yields an empty result.
 */
#include "profiles/DefaultLightTable.h"

#include "profiles/JsonFileIO.h"
#include "profiles/JsonValues.h"
#include "profiles/SideFileNames.h"

namespace t47 {

namespace {

constexpr const char* kDefaultLightName = "DefaultLightName";
constexpr const char* kAreaLightName = "AreaLightName";
constexpr const char* kLightName = "LightName";
constexpr const char* kVisible = "visible";
constexpr const char* kValue = "value";

} // namespace

DefaultLightTable DefaultLightTable::Load(const std::filesystem::path& path)
{
    DefaultLightTable table;
    table.document_ = readjsonFile(path);
    return table;
}

std::filesystem::path DefaultLightTable::PathIn(const std::filesystem::path& defaultDataFolder)
{
    return defaultDataFolder / files::kDefaultLight;
}

bool DefaultLightTable::HasEffects(int profileIndex) const
{
    // True only for an array, so an empty list still counts as having effects.
    return JsonElement(JsonMember(document_, kDefaultLightName), profileIndex).isArray();
}

std::vector<LightEffectName> DefaultLightTable::Effects(int profileIndex) const
{
    std::vector<LightEffectName> effects;
    const Json::Value& list = JsonElement(JsonMember(document_, kDefaultLightName), profileIndex);
    if (list.isArray()) {
        for (const Json::Value& element : list) {
            // Visibility is any non-zero flag; the code comes from the value member.
            effects.push_back({JsonText(JsonMember(element, kLightName)),
                               JsonFlag(JsonMember(element, kVisible)) != 0,
                               JsonLowBits<std::int32_t>(JsonMember(element, kValue))});
        }
    }
    return effects;
}

std::vector<std::string> DefaultLightTable::AreaNames(int profileIndex) const
{
    std::vector<std::string> names;
    const Json::Value& list = JsonElement(JsonMember(document_, kAreaLightName), profileIndex);
    if (list.isArray()) {
        for (const Json::Value& element : list) {
            names.push_back(JsonText(JsonMember(element, kLightName)));
        }
    }
    return names;
}

int DefaultLightTable::ModeOfCode(int profileIndex, int code) const
{
    // The list is rebuilt on each call and the first matching entry wins: codes 0, 5, 9 with code
    // 9 give mode 2, and an absent code gives -1.
    const auto effects = Effects(profileIndex);
    for (std::size_t mode = 0; mode < effects.size(); ++mode) {
        if (effects[mode].code == code) {
            return static_cast<int>(mode);
        }
    }
    return -1;
}

} // namespace t47
