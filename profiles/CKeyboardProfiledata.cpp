/*
 * Adds the keyboard's options section and its per-key custom colours to the basic profile
 * document. Colours live in the custom light mode section as an array of groups, each an array of
 * key objects; groups are limited to 0 to 255 and keys to the first 512 before any element is
 * created.
 */
#include "profiles/CKeyboardProfiledata.h"

#include "profiles/RecordJson.h"

#include <algorithm>

namespace t47 {

namespace {

// Groups are addressed by a settings byte and keys by the catalogue; anything beyond is not a colour
// the keyboard can hold and would only grow the document.
constexpr int kMaxGroup = 255;
constexpr int kMaxKeys = 512;

bool IsGroup(int group)
{
    return group >= 0 && group <= kMaxGroup;
}

} // namespace

KeyboardSystemSettings CKeyboardProfiledata::ReadKeyboardSystem()
{
    const Json::Value& section = SectionForRead(keys::kSystemStages);
    KeyboardSystemSettings settings;
    if (section.isObject()) {
        ReadFields(section, settings, keys::kKeyboardSystemKeys);
    }
    settings_ = settings;
    return settings_;
}

void CKeyboardProfiledata::WriteKeyboardSystem(const KeyboardSystemSettings& settings)
{
    settings_ = settings;
    WriteFields(ObjectSectionForWrite(keys::kSystemStages), settings, keys::kKeyboardSystemKeys);
}

std::vector<LightColor> CKeyboardProfiledata::ReadCustomLightColors(int group, int count)
{
    std::vector<LightColor> colors;
    // A negative count reads no keys; a count above 512 is cut to 512.
    count = std::min(count, kMaxKeys);
    if (!IsGroup(group)) {
        customColors_ = colors;
        return colors;
    }
    // Opening the section for writing also turns a null entry into an object.
    Json::Value& groups =
        JsonArrayMember(ObjectSectionForWrite(keys::kCustomLightMode), keys::kLightColorInfo);
    Json::Value& keyColors = JsonArrayElement(groups, group);
    for (int key = 0; key < count; ++key) {
        Json::Value& element = JsonObjectElement(keyColors, key);
        LightColor color;
        // An empty element, new or left empty, receives the default colour's fields, so the
        // document then matches what is returned.
        if (element.empty()) {
            WriteFields(element, color, keys::kLightColorKeys);
        } else {
            ReadFields(element, color, keys::kLightColorKeys);
        }
        colors.push_back(color);
    }
    customColors_ = colors;
    return colors;
}

void CKeyboardProfiledata::WriteCustomLightColors(const std::vector<LightColor>& colors, int group)
{
    // The cache takes the colours even when the group is refused and the document stays unchanged.
    customColors_ = colors;
    if (!IsGroup(group)) {
        return;
    }
    Json::Value& groups =
        JsonArrayMember(ObjectSectionForWrite(keys::kCustomLightMode), keys::kLightColorInfo);
    Json::Value& keyColors = JsonArrayElement(groups, group);
    // Colours past the 512th are not written.
    for (std::size_t key = 0; key < colors.size() && key < kMaxKeys; ++key) {
        WriteFields(JsonObjectElement(keyColors, static_cast<int>(key)), colors[key], keys::kLightColorKeys);
    }
}

int CKeyboardProfiledata::ReadCustomLightGroupIndex()
{
    const Json::Value& section = SectionForRead(keys::kCustomLightMode);
    // Read through SectionForRead, so, unlike the colour reads, a missing section is not made into
    // an object here.
    customGroup_ = JsonLowBits<std::int32_t>(JsonMember(section, keys::kCustomLightModeGroupIndex));
    return customGroup_;
}

void CKeyboardProfiledata::WriteCustomLightGroupIndex(int group)
{
    customGroup_ = group;
    ObjectSectionForWrite(keys::kCustomLightMode)[keys::kCustomLightModeGroupIndex] = group;
}

} // namespace t47
