/*
 * Builds the JSON documents of the factory data set: a profile for each device kind, the default
 * light effect and area names, the language list, and one recoil file per weapon. Fixed constexpr
 * tables hold the values, and small helpers turn records into JSON objects through the field key
 * tables given to WriteFields. Each profile wraps its single entry in an array under the device
 * key. AllFactoryFiles pairs every document with its file name. Nothing is cached, so each call
 * builds fresh values.
 */
#include "tools/factorydata/FactoryDocuments.h"

#include "profiles/DeviceKinds.h"
#include "profiles/FactoryTables.h"
#include "profiles/ProfileKeys.h"
#include "profiles/RecoilFile.h"
#include "profiles/RecordJson.h"
#include "profiles/SideFileNames.h"

#include <algorithm>

namespace t47::factory {

namespace {

// Factory lighting: a visible, lively effect on every device.
constexpr LightSetting kKeyboardLight{1, 4, 2, 1, 1, 255, 0, 0, 0, 0, 0, 1, 0, 1};
constexpr LightSetting kMouseLight{0, 4, 2, 1, 1, 255, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr LightSetting kMousePadLight{0, 4, 2, 1, 1, 0, 128, 255, 0, 0, 0, 0, 0, 0};
constexpr LightSetting kHeadsetLight{2, 4, 2, 1, 1, 0, 255, 128, 0, 0, 0, 0, 0, 0};
constexpr AudioLightSetting kKeyboardAudioLight{0, 0, 0, 255, 255, 0, 0, 1, 1};

// Keyboard options as the desktop's own defaults: fastest repeat, 500 ms delay, full key rollover.
constexpr KeyboardSystemSettings kKeyboardSystem{31, 1, 0, 3, 0, 0};
// CustomLightMode writes this many groups, each holding one colour per key of the keyboard
// catalogue, all kCustomKeyLit.
constexpr int kCustomLightGroups = 3;
constexpr LightColor kCustomKeyLit{255, 255, 255, 255};

// Five DPI stages in slider steps of a 50 DPI step: 800, 1600, 2400, 3200 and 6400 DPI.
constexpr std::array<DpiStage, 5> kDpiStages = {{
    {1, 0, 16, 16, 255, 0, 0},
    {1, 0, 32, 32, 0, 255, 0},
    {1, 0, 48, 48, 0, 0, 255},
    {1, 0, 64, 64, 255, 255, 0},
    {1, 0, 128, 128, 255, 0, 255},
}};
// Written as the DPI section's active stage. kDpiStages's repeated step values are multiples of 50
// DPI: 16 gives 800 and 128 gives 6400.
constexpr int kActiveDpiStage = 1;
// Besides the mouse's system section, this record's reportRate also becomes the report section's
// active stage.
constexpr MouseSystemSettings kMouseSystem{500, 10, 1, 0, 3, 3};

// A correction preset as listed here. CorrectInfo copies it into a CorrectEntry and writes the
// name separately from the key table.
struct Correction
{
    const char* name;
    std::uint8_t pixThresh;
    std::uint8_t minSq;
    std::uint8_t select;
};
constexpr std::array<Correction, 3> kCorrections = {{
    {"Light", 2, 4, 0},
    {"Standard", 4, 9, 1},
    {"Strong", 8, 25, 0},
}};

constexpr HeadsetSystemSettings kHeadsetSystem{0, 1, 5, -1, 1, 80, 0, 50};

// Only the first count entries of names are read, so the unused null slots are never written out.
struct AreaNames
{
    std::array<const char*, 3> names;
    int count;
};
// DefaultLightDocument appends one area list per element, in this order.
constexpr std::array<AreaNames, 4> kAreaNames = {{
    {{"light_area_keys", "light_area_edge", nullptr}, 2},
    {{"light_area_logo", "light_area_wheel", "light_area_strip"}, 3},
    {{"light_area_edge", nullptr, nullptr}, 1},
    {{"light_area_earcups", nullptr, nullptr}, 1},
}};

// Each field becomes one key of a Language entry: Language_ID, Language_name, Language_file and
// Language_text.
struct Language
{
    int id;
    const char* name;
    const char* file;
    const char* text;
};
constexpr std::array<Language, 2> kLanguages = {{
    {2052, "cn", "lan_cn.xml", "简体中文"},
    {1033, "en", "lan_en.xml", "English"},
}};

// Recoil compensation per weapon: the mouse is pulled down by a growing amount that levels off, and
// swayed left and right around the line of fire.
struct RecoilPattern
{
    int delay;         ///< milliseconds between shots
    int verticalStart; ///< pull-down of the first bullet
    int verticalRise;  ///< added pull-down per ten bullets
    int verticalMax;
    int swayAmount;
    int swayPeriod; ///< bullets per left-right sway
};
// One pattern per weapon, indexed by weapon number. More patterns than kWeaponCount would not
// compile, while fewer would be zero-filled, and a swayPeriod of 0 would divide by zero in
// RecoilBulletOf.
constexpr std::array<RecoilPattern, RecoilFile::kWeaponCount> kRecoilPatterns = {{
    {100, 3, 5, 9, 1, 8},
    {70, 2, 3, 6, 2, 6},
    {90, 4, 6, 12, 2, 10},
    {150, 6, 2, 8, 1, 4},
}};

// Returns a new object filled by WriteFields with every field that the key table names.
template <typename Record, typename Field, std::size_t N>
Json::Value Fields(const Record& record, const std::array<keys::FieldKey<Record, Field>, N>& table)
{
    Json::Value object(Json::objectValue);
    WriteFields(object, record, table);
    return object;
}

// Writes each key's encoded assignment as both the current and the default assignment, so a
// factory profile starts with nothing changed.
template <std::size_t N> Json::Value KeyList(const std::array<FactoryKey, N>& keysTable)
{
    Json::Value list(Json::arrayValue);
    for (const FactoryKey& key : keysTable) {
        Json::Value element(Json::objectValue);
        element[keys::kAssignment] = key.Encoded();
        element[keys::kDefaultAssignment] = key.Encoded();
        list.append(element);
    }
    return list;
}

// Appending to the still-null device member turns it into an array, so the entry becomes element
// 0.
Json::Value ProfileDocument(const Json::Value& entry)
{
    Json::Value document(Json::objectValue);
    document[keys::kDevice].append(entry);
    return document;
}

// Builds kCustomLightGroups groups of kKeyboardCatalogueSize colours each and selects group 0.
Json::Value CustomLightMode()
{
    Json::Value groups(Json::arrayValue);
    for (int group = 0; group < kCustomLightGroups; ++group) {
        Json::Value colors(Json::arrayValue);
        for (int key = 0; key < kKeyboardCatalogueSize; ++key) {
            colors.append(Fields(kCustomKeyLit, keys::kLightColorKeys));
        }
        groups.append(colors);
    }
    Json::Value section(Json::objectValue);
    section[keys::kCustomLightModeGroupIndex] = 0;
    section[keys::kLightColorInfo] = groups;
    return section;
}

// Byte fields and word fields of a stage go into the same object through two key tables.
Json::Value DpiStages()
{
    Json::Value stages(Json::arrayValue);
    for (const DpiStage& stage : kDpiStages) {
        Json::Value element = Fields(stage, keys::kDpiStageByteKeys);
        WriteFields(element, stage, keys::kDpiStageWordKeys);
        stages.append(element);
    }
    Json::Value section(Json::objectValue);
    section[keys::kStageActive] = kActiveDpiStage;
    section[keys::kStageDPIs] = stages;
    return section;
}

Json::Value CorrectInfo()
{
    Json::Value list(Json::arrayValue);
    for (const Correction& correction : kCorrections) {
        const CorrectEntry entry{correction.pixThresh, correction.minSq, correction.select, correction.name};
        Json::Value element = Fields(entry, keys::kCorrectKeys);
        element[keys::kCorrectName] = entry.name;
        list.append(element);
    }
    return list;
}

Json::Value Bands(const std::array<int, kEqBandCount>& values)
{
    Json::Value bands(Json::arrayValue);
    for (int value : values) {
        Json::Value band(Json::objectValue);
        band[keys::kValue] = value;
        bands.append(band);
    }
    return bands;
}

// Position 0 is never addressed (type 0 reads preset 1); it is kept flat so the array index is the type.
Json::Value EqPresets()
{
    // Bands({}) gives kEqBandCount zero bands, filling the unused slot 0 so that preset n lands at
    // index n.
    Json::Value presets(Json::arrayValue);
    presets.append(Bands({}));
    for (const auto& preset : HeadsetEqPresets) {
        presets.append(Bands(preset));
    }
    return presets;
}

// Each effect becomes an object holding its name, visibility and code.
template <std::size_t N> Json::Value EffectList(const std::array<LightEffect, N>& effects)
{
    Json::Value list(Json::arrayValue);
    for (const LightEffect& effect : effects) {
        Json::Value element(Json::objectValue);
        element["LightName"] = std::string(effect.name);
        element["visible"] = effect.visible;
        element["value"] = effect.code;
        list.append(element);
    }
    return list;
}

// Worked example with the first pattern {100, 3, 5, 9, 1, 8}. Bullet 0: 0 % 8 = 0 < 4, so left,
// horizontal 0, vertical 3. Bullet 4: 4 % 8 = 4 is not below 4, so right, horizontal 1, vertical 3
// + 20 / 10 = 5. Bullet 20: 3 + 100 / 10 = 13, capped at 9. The multiplication comes before the
// division, so bullet 1 gives 3 + 5 / 10 = 3.
RecoilBullet RecoilBulletOf(const RecoilPattern& pattern, int bullet)
{
    RecoilBullet result;
    result.moveLeft = (bullet % pattern.swayPeriod) < pattern.swayPeriod / 2;
    result.horizontal = bullet == 0 ? 0 : pattern.swayAmount;
    result.moveUp = false;
    result.vertical =
        std::min(pattern.verticalStart + bullet * pattern.verticalRise / 10, pattern.verticalMax);
    result.delay = pattern.delay;
    return result;
}

} // namespace

Json::Value KeyboardProfile()
{
    Json::Value entry(Json::objectValue);
    entry[keys::kLightInfo] = Fields(kKeyboardLight, keys::kLightInfoKeys);
    entry[keys::kAudioLightInfo] = Fields(kKeyboardAudioLight, keys::kAudioLightKeys);
    entry[keys::kKeyList] = KeyList(KeyboardFactoryKeys);
    entry[keys::kSystemStages] = Fields(kKeyboardSystem, keys::kKeyboardSystemKeys);
    entry[keys::kCustomLightMode] = CustomLightMode();
    return ProfileDocument(entry);
}

Json::Value MouseProfile()
{
    Json::Value entry(Json::objectValue);
    entry[keys::kLightInfo] = Fields(kMouseLight, keys::kLightInfoKeys);
    entry[keys::kKeyList] = KeyList(MouseButtonFactoryKeys);
    entry[keys::kDPIStages] = DpiStages();
    entry[keys::kSystemStages] = Fields(kMouseSystem, keys::kMouseSystemKeys);
    entry[keys::kReportStages][keys::kStageActive] = kMouseSystem.reportRate;
    entry[keys::kCorrectInfo] = CorrectInfo();
    return ProfileDocument(entry);
}

Json::Value MousePadProfile()
{
    Json::Value entry(Json::objectValue);
    entry[keys::kLightInfo] = Fields(kMousePadLight, keys::kLightInfoKeys);
    return ProfileDocument(entry);
}

Json::Value HeadsetProfile()
{
    Json::Value entry(Json::objectValue);
    entry[keys::kLightInfo] = Fields(kHeadsetLight, keys::kLightInfoKeys);
    entry[keys::kSystemSetStages] = Fields(kHeadsetSystem, keys::kHeadsetSystemKeys);
    entry[keys::kEQHzValueInfo] = EqPresets();
    // The custom EQ name and value lists start as empty arrays, not absent members.
    entry[keys::kCustomEQNameInfo] = Json::Value(Json::arrayValue);
    entry[keys::kCustomEQHzValueInfo] = Json::Value(Json::arrayValue);
    return ProfileDocument(entry);
}

// Four effect lists are appended: keyboard, mouse, then PadLightEffects twice.
Json::Value DefaultLightDocument()
{
    Json::Value document(Json::objectValue);
    Json::Value& effects = document["DefaultLightName"];
    effects.append(EffectList(KeyboardLightEffects));
    effects.append(EffectList(MouseLightEffects));
    effects.append(EffectList(PadLightEffects));
    effects.append(EffectList(PadLightEffects));
    Json::Value& areas = document["AreaLightName"];
    for (const AreaNames& kind : kAreaNames) {
        Json::Value list(Json::arrayValue);
        for (int i = 0; i < kind.count; ++i) {
            Json::Value element(Json::objectValue);
            element["LightName"] = kind.names[static_cast<std::size_t>(i)];
            list.append(element);
        }
        areas.append(list);
    }
    return document;
}

Json::Value LanguageDocument()
{
    Json::Value document(Json::objectValue);
    for (const Language& language : kLanguages) {
        Json::Value element(Json::objectValue);
        element["Language_ID"] = language.id;
        element["Language_name"] = language.name;
        element["Language_file"] = language.file;
        element["Language_text"] = language.text;
        // The Language member becomes an array on its first append.
        document["Language"].append(element);
    }
    return document;
}

// at() throws std::out_of_range for a weapon outside kRecoilPatterns. Uniform({}) starts every
// bullet from a default value, then each of the kBulletCount bullets is overwritten from the
// pattern.
Json::Value RecoilDocument(int weapon)
{
    const RecoilPattern& pattern = kRecoilPatterns.at(static_cast<std::size_t>(weapon));
    RecoilFile file = RecoilFile::Uniform({});
    for (int bullet = 0; bullet < RecoilFile::kBulletCount; ++bullet) {
        file.SetBullet(bullet, RecoilBulletOf(pattern, bullet));
    }
    return file.Document();
}

std::vector<std::pair<std::string, Json::Value>> AllFactoryFiles()
{
    // Dereferences FindDeviceKind's result, so every kind passed here must be one it finds.
    const auto profileName = [](int kind) {
        return std::string(FindDeviceKind(kind)->kindName) + std::string(files::kProfileExtension);
    };
    std::vector<std::pair<std::string, Json::Value>> all = {
        {profileName(kKindKeyboard), KeyboardProfile()},
        {profileName(kKindMouse), MouseProfile()},
        {profileName(kKindMousePad), MousePadProfile()},
        {profileName(kKindHeadset), HeadsetProfile()},
        {std::string(files::kDefaultLight), DefaultLightDocument()},
        {std::string(files::kLanguageList), LanguageDocument()},
    };
    for (int weapon = 0; weapon < RecoilFile::kWeaponCount; ++weapon) {
        // PathIn with an empty folder gives each recoil file's path relative to the data folder.
        all.emplace_back(RecoilFile::PathIn("", weapon).string(), RecoilDocument(weapon));
    }
    return all;
}

} // namespace t47::factory
