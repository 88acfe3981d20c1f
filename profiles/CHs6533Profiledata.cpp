/*
 * Adds the headset's settings section and its equaliser band tables to the basic profile document.
 * Preset types map to positions in "EQHzValueInfo" through EqPresetPosition, custom slots index
 * "CustomEQHzValueInfo" directly, and both go through ReadBands and WriteBands, which hold each
 * band as an object with a value member. Band access works on the entry for writing, so even
 * reading creates any missing part.
 */
#include "profiles/CHs6533Profiledata.h"

#include "profiles/RecordJson.h"

namespace t47 {

namespace {

// Presets occupy positions 1 to 12; EqPresetPosition never yields position 0.
constexpr int kFirstPreset = 1;
constexpr int kLastPreset = 12;
// Custom slots come from a combo of user equalisers; a slot beyond this would only grow the document.
constexpr int kMaxCustomSlot = 1023;

bool IsCustomSlot(int slot)
{
    return slot >= 0 && slot <= kMaxCustomSlot;
}

} // namespace

std::optional<int> CHs6533Profiledata::EqPresetPosition(int eqType)
{
    if (eqType == kCustomEqType) {
        return std::nullopt;
    }
    if (eqType >= kFirstPreset && eqType <= kLastPreset) {
        return eqType;
    }
    // Any other type, 0 or out of range, falls back to the first preset: e.g. type 20 reads and
    // writes position 1.
    return kFirstPreset;
}

HeadsetSystemSettings CHs6533Profiledata::ReadHeadsetSystem()
{
    const Json::Value& section = SectionForRead(keys::kSystemSetStages);
    HeadsetSystemSettings settings;
    if (section.isObject()) {
        ReadFields(section, settings, keys::kHeadsetSystemKeys);
    }
    settings_ = settings;
    return settings_;
}

void CHs6533Profiledata::WriteHeadsetSystem(const HeadsetSystemSettings& settings)
{
    settings_ = settings;
    WriteFields(ObjectSectionForWrite(keys::kSystemSetStages), settings, keys::kHeadsetSystemKeys);
}

std::vector<int> CHs6533Profiledata::ReadBands(const char* sectionKey, int position)
{
    // Goes through EntryForWrite, so even a read turns a null entry into an object and creates the
    // section and the position's element.
    Json::Value& bands = JsonArrayElement(JsonArrayMember(EntryForWrite(), sectionKey), position);
    std::vector<int> values;
    for (int band = 0; band < kBandCount; ++band) {
        Json::Value& element = JsonObjectElement(bands, band);
        if (!element.isMember(keys::kValue)) {
            // A missing band value is stored as 0 before it is read, so afterwards the document
            // holds all ten bands.
            element[keys::kValue] = 0;
        }
        values.push_back(JsonLowBits<std::int32_t>(element[keys::kValue]));
    }
    return values;
}

void CHs6533Profiledata::WriteBands(const char* sectionKey, int position, const std::vector<int>& values)
{
    // Fewer than ten values write nothing; values past the tenth are ignored.
    if (values.size() < kBandCount) {
        return;
    }
    Json::Value& bands = JsonArrayElement(JsonArrayMember(EntryForWrite(), sectionKey), position);
    for (int band = 0; band < kBandCount; ++band) {
        JsonObjectElement(bands, band)[keys::kValue] = values[static_cast<std::size_t>(band)];
    }
}

std::vector<int> CHs6533Profiledata::ReadEqValues(int eqType)
{
    const auto position = EqPresetPosition(eqType);
    return position ? ReadBands(keys::kEQHzValueInfo, *position) : std::vector<int>();
}

void CHs6533Profiledata::WriteEqValues(int eqType, const std::vector<int>& values)
{
    if (const auto position = EqPresetPosition(eqType)) {
        WriteBands(keys::kEQHzValueInfo, *position, values);
    }
}

std::vector<std::string> CHs6533Profiledata::ReadCustomEqNames()
{
    const Json::Value& section = SectionForRead(keys::kCustomEQNameInfo);
    std::vector<std::string> names;
    if (section.isArray()) {
        for (const Json::Value& element : section) {
            // Each element adds exactly one name, keeping name positions aligned with the array.
            names.push_back(JsonText(JsonMember(element, keys::kName)));
        }
    }
    return names;
}

void CHs6533Profiledata::WriteCustomEqNames(const std::vector<std::string>& names)
{
    // The section is rebuilt from the names alone, so any other members of the old elements are
    // dropped.
    Json::Value section(Json::arrayValue);
    for (const auto& name : names) {
        Json::Value element(Json::objectValue);
        element[keys::kName] = name;
        section.append(element);
    }
    EntryForWrite()[keys::kCustomEQNameInfo] = section;
}

std::vector<int> CHs6533Profiledata::ReadCustomEqValues(int slot)
{
    // Slots above 1023 are refused just as negative ones are.
    return IsCustomSlot(slot) ? ReadBands(keys::kCustomEQHzValueInfo, slot) : std::vector<int>();
}

void CHs6533Profiledata::WriteCustomEqValues(int slot, const std::vector<int>& values)
{
    if (IsCustomSlot(slot)) {
        WriteBands(keys::kCustomEQHzValueInfo, slot, values);
    }
}

} // namespace t47
