/*
 * Checks a data folder against the shapes and factory values the program reads, collecting one
 * message per problem instead of stopping at the first. CheckFactoryData runs four passes in
 * order. The light-effect table goes first, because the visibility flags it yields decide which
 * SelectItem modes each profile may use; then come the profile of each device kind, the language
 * list and the weapon recoil files. Every pass reports through one Checker, whose helpers record a
 * failure and return false, so a caller can skip checks that depend on the failed part. Each
 * message starts with a path to the place, such as "name.Device[0].LightInfo.Light".
 */
#include "profiles/FactoryDataCheck.h"

#include "profiles/DeviceKinds.h"
#include "profiles/FactoryTables.h"
#include "profiles/JsonFileIO.h"
#include "profiles/JsonValues.h"
#include "profiles/MacroFile.h"
#include "profiles/ProfileKeys.h"
#include "profiles/RecoilFile.h"
#include "profiles/SideFileNames.h"

#include <set>

namespace t47 {

namespace {

// Upper bound of LightInfo.Light; LightInfo.Speed uses the next constant, and both ranges start at
// 0.
constexpr int kMaxBrightness = 4;
constexpr int kMaxSpeed = 4;
// StageDPIs must hold exactly this many stages, and StageActive indexes them, so it runs 0..4.
constexpr int kMaxDpiStages = 5;
// ReportStages.StageActive picks one of these options, so it runs 0..4.
constexpr int kReportRateOptions = 5;
// Position 0 of EQHzValueInfo has no preset to match and positions 1 to 12 hold the presets, so
// there are 13 positions; position p is compared with HeadsetEqPresets[p - 1].
constexpr int kEqPositions = factory::kEqPresetCount + 1;
// Highest EqType accepted; the range starts at 1.
constexpr int kLastEqType = 13;
// Effects per profile index: keyboard, mouse, mouse pad, headset.
constexpr std::array<int, 4> kEffectCounts = {static_cast<int>(factory::KeyboardLightEffects.size()),
                                              static_cast<int>(factory::MouseLightEffects.size()),
                                              static_cast<int>(factory::PadLightEffects.size()),
                                              static_cast<int>(factory::PadLightEffects.size())};

// Inclusive bounds for Checker::Integer; {5, 5} accepts only 5.
struct Range
{
    int low;
    int high;
};

// Collects problem texts into a caller-owned vector; a failed check never stops the run, and its
// bool result only lets the caller skip checks that depend on it.
class Checker
{
  public:
    explicit Checker(std::vector<std::string>& problems) : problems_(problems) {}

    // A message reads "<where>: <what>", for example "mouse.json.Device[0].LightInfo.Light: 5
    // outside 0..4".
    void Fail(const std::string& where, const std::string& what) { problems_.push_back(where + ": " + what); }

    bool Object(const Json::Value& value, const std::string& where)
    {
        if (!value.isObject()) {
            Fail(where, "expected an object");
            return false;
        }
        return true;
    }

    // A negative size accepts any length; otherwise the length must match exactly, and an array of
    // the wrong length counts as failed.
    bool Array(const Json::Value& value, const std::string& where, int size = -1)
    {
        if (!value.isArray()) {
            Fail(where, "expected an array");
            return false;
        }
        if (size >= 0 && static_cast<int>(value.size()) != size) {
            Fail(where,
                 "expected " + std::to_string(size) + " elements, found " + std::to_string(value.size()));
            return false;
        }
        return true;
    }

    // Reads object[key], reports under where.key, and checks the value against the inclusive
    // range; with {0, 4}, a value of 5 yields "…Light: 5 outside 0..4" and returns false.
    bool Integer(const Json::Value& object, const char* key, const std::string& where, Range range)
    {
        const Json::Value& member = JsonMember(object, key);
        const std::string place = where + "." + key;
        // A boolean is refused explicitly, so true cannot pass as 1.
        if (!member.isIntegral() || member.isBool()) {
            Fail(place, "expected an integer");
            return false;
        }
        const auto value = JsonInteger(member);
        if (value < range.low || value > range.high) {
            Fail(place, std::to_string(value) + " outside " + std::to_string(range.low) + ".." +
                            std::to_string(range.high));
            return false;
        }
        return true;
    }

    // Requires a string member; unless allowEmpty is set, an empty string fails as well.
    bool Text(const Json::Value& object, const char* key, const std::string& where, bool allowEmpty = false)
    {
        const Json::Value& member = JsonMember(object, key);
        if (!member.isString() || (!allowEmpty && member.asString().empty())) {
            Fail(where + "." + key, allowEmpty ? "expected a text" : "expected a non-empty text");
            return false;
        }
        return true;
    }

    // Runs Integer over every key of a key table; keys marked as flags are held to 0..1 whatever
    // range the caller passes.
    template <typename Record, typename Field, std::size_t N>
    void Fields(const Json::Value& object, const std::array<keys::FieldKey<Record, Field>, N>& table,
                const std::string& where, Range range)
    {
        for (const auto& entry : table) {
            Integer(object, entry.key, where, entry.isFlag ? Range{0, 1} : range);
        }
    }

  private:
    // Reference to the vector that CheckFactoryData owns, which outlives the checker.
    std::vector<std::string>& problems_;
};

// Returns the first element of the document's Device array, or a null value when the document, the
// array or that element has the wrong shape; callers test isNull to skip the profile.
const Json::Value& ProfileEntry(Checker& check, const Json::Value& document, const std::string& file)
{
    // Static, so the returned reference stays valid after the function returns.
    static const Json::Value null;
    if (!check.Object(document, file)) {
        return null;
    }
    const Json::Value& devices = JsonMember(document, keys::kDevice);
    if (!check.Array(devices, file + ".Device")) {
        return null;
    }
    if (devices.empty()) {
        check.Fail(file + ".Device", "no profile entry");
        return null;
    }
    // The reference points into document, so the caller must keep document alive while using it.
    return check.Object(devices[0], file + ".Device[0]") ? devices[0] : null;
}

// Checks the light settings shared by every device kind; SelectItem must index a mode that the
// light-effect table marks visible for this kind.
void CheckLightInfo(Checker& check, const Json::Value& entry, const std::string& where,
                    const std::vector<bool>& visibleModes)
{
    const Json::Value& light = JsonMember(entry, keys::kLightInfo);
    const std::string place = where + ".LightInfo";
    if (!check.Object(light, place)) {
        return;
    }
    check.Fields(light, keys::kLightInfoKeys, place, {0, 255});
    check.Integer(light, "Light", place, {0, kMaxBrightness});
    check.Integer(light, "Speed", place, {0, kMaxSpeed});
    const auto mode = JsonInteger(JsonMember(light, "SelectItem"));
    // An empty visibleModes, left when the table for this kind failed, makes every mode fail here.
    if (mode < 0 || mode >= static_cast<std::int64_t>(visibleModes.size()) || !visibleModes[mode]) {
        check.Fail(place + ".SelectItem", "mode " + std::to_string(mode) + " is not an offered effect");
    }
}

// KeyList must have exactly one entry per factory key; both Assignment and DefaultAssignment of
// entry i must equal expected[i].Encoded(), for example {0x20, 0x00, 0x29} gives 32·65536 + 41 =
// 2097193.
template <std::size_t N>
void CheckKeyList(Checker& check, const Json::Value& entry, const std::string& where,
                  const std::array<factory::FactoryKey, N>& expected)
{
    const Json::Value& list = JsonMember(entry, keys::kKeyList);
    const std::string place = where + ".KeyList";
    if (!check.Array(list, place, static_cast<int>(N))) {
        return;
    }
    for (std::size_t i = 0; i < N; ++i) {
        const std::string element = place + "[" + std::to_string(i) + "]";
        for (const char* key : {keys::kAssignment, keys::kDefaultAssignment}) {
            // A value out of range is reported once by Integer; only an in-range value is compared
            // with the factory code.
            if (check.Integer(list[static_cast<Json::ArrayIndex>(i)], key, element, {0, 0xFFFFFF}) &&
                JsonInteger(list[static_cast<Json::ArrayIndex>(i)][key]) != expected[i].Encoded()) {
                check.Fail(element + "." + key,
                           "differs from the factory assignment " + std::to_string(expected[i].Encoded()));
            }
        }
    }
}

// Checks the keyboard-only parts: audio light bytes, the factory key list, system stage words and
// the custom light colour groups.
void CheckKeyboard(Checker& check, const Json::Value& entry, const std::string& where)
{
    const Json::Value& audio = JsonMember(entry, keys::kAudioLightInfo);
    if (check.Object(audio, where + ".AudioLightInfo")) {
        check.Fields(audio, keys::kAudioLightKeys, where + ".AudioLightInfo", {0, 255});
    }
    CheckKeyList(check, entry, where, factory::KeyboardFactoryKeys);
    const Json::Value& system = JsonMember(entry, keys::kSystemStages);
    if (check.Object(system, where + ".SystemStages")) {
        check.Fields(system, keys::kKeyboardSystemKeys, where + ".SystemStages", {0, 0xFFFF});
    }
    const Json::Value& custom = JsonMember(entry, keys::kCustomLightMode);
    const std::string place = where + ".CustomLightMode";
    if (!check.Object(custom, place) ||
        !check.Array(JsonMember(custom, keys::kLightColorInfo), place + ".LightColorInfo")) {
        return;
    }
    const Json::Value& groups = custom[keys::kLightColorInfo];
    // The group index must name an existing group; with an empty LightColorInfo the range becomes
    // 0..-1 and any index fails.
    check.Integer(custom, keys::kCustomLightModeGroupIndex, place, {0, static_cast<int>(groups.size()) - 1});
    for (Json::ArrayIndex g = 0; g < groups.size(); ++g) {
        const std::string group = place + ".LightColorInfo[" + std::to_string(g) + "]";
        // Each group must cover the whole 170-key catalogue before its colour bytes are checked.
        if (check.Array(groups[g], group, factory::kKeyboardCatalogueSize)) {
            for (Json::ArrayIndex k = 0; k < groups[g].size(); ++k) {
                check.Fields(groups[g][k], keys::kLightColorKeys, group + "[" + std::to_string(k) + "]",
                             {0, 255});
            }
        }
    }
}

// Checks the mouse-only parts: button assignments, DPI stages, system and report stages, and the
// CorrectInfo list.
void CheckMouse(Checker& check, const Json::Value& entry, const std::string& where)
{
    CheckKeyList(check, entry, where, factory::MouseButtonFactoryKeys);
    const Json::Value& dpi = JsonMember(entry, keys::kDPIStages);
    const std::string place = where + ".DPIStages";
    if (check.Object(dpi, place) &&
        check.Array(JsonMember(dpi, keys::kStageDPIs), place + ".StageDPIs", kMaxDpiStages)) {
        check.Integer(dpi, keys::kStageActive, place, {0, kMaxDpiStages - 1});
        for (Json::ArrayIndex i = 0; i < dpi[keys::kStageDPIs].size(); ++i) {
            const std::string stage = place + ".StageDPIs[" + std::to_string(i) + "]";
            check.Fields(dpi[keys::kStageDPIs][i], keys::kDpiStageByteKeys, stage, {0, 255});
            // Word fields start at 1, so a zero word value is refused while zero bytes are
            // accepted.
            check.Fields(dpi[keys::kStageDPIs][i], keys::kDpiStageWordKeys, stage, {1, 0xFFFF});
        }
    }
    const Json::Value& system = JsonMember(entry, keys::kSystemStages);
    if (check.Object(system, where + ".SystemStages")) {
        check.Fields(system, keys::kMouseSystemKeys, where + ".SystemStages", {0, 0xFFFF});
    }
    const Json::Value& report = JsonMember(entry, keys::kReportStages);
    if (check.Object(report, where + ".ReportStages")) {
        check.Integer(report, keys::kStageActive, where + ".ReportStages", {0, kReportRateOptions - 1});
    }
    const Json::Value& correct = JsonMember(entry, keys::kCorrectInfo);
    if (check.Array(correct, where + ".CorrectInfo")) {
        // Counts entries whose CorrectSelect is non-zero; none or one may be selected.
        int selected = 0;
        for (Json::ArrayIndex i = 0; i < correct.size(); ++i) {
            const std::string element = where + ".CorrectInfo[" + std::to_string(i) + "]";
            check.Fields(correct[i], keys::kCorrectKeys, element, {0, 255});
            check.Text(correct[i], keys::kCorrectName, element);
            selected += JsonInteger(JsonMember(correct[i], "CorrectSelect")) != 0 ? 1 : 0;
        }
        if (selected > 1) {
            check.Fail(where + ".CorrectInfo", "more than one entry selected");
        }
    }
}

// Checks that there are exactly ten band values in -128..127; when expected is non-null, each
// value must also equal the preset value of its band.
void CheckBands(Checker& check, const Json::Value& bands, const std::string& where, const int* expected)
{
    if (!check.Array(bands, where, factory::kEqBandCount)) {
        return;
    }
    for (int band = 0; band < factory::kEqBandCount; ++band) {
        const std::string place = where + "[" + std::to_string(band) + "]";
        // An out-of-range value is reported by Integer alone and is not also reported as
        // differing.
        if (check.Integer(bands[band], keys::kValue, place, {-128, 127}) && expected &&
            JsonInteger(bands[band][keys::kValue]) != expected[band]) {
            check.Fail(place + ".value", "differs from the preset");
        }
    }
}

// Checks the headset's system settings, its preset equaliser bands against HeadsetEqPresets, and
// that custom equaliser names and values pair up.
void CheckHeadset(Checker& check, const Json::Value& entry, const std::string& where)
{
    const Json::Value& system = JsonMember(entry, keys::kSystemSetStages);
    if (check.Object(system, where + ".SystemSetStages")) {
        // The generic headset fields accept -1..100; EqType and MagicType then get their own
        // ranges.
        check.Fields(system, keys::kHeadsetSystemKeys, where + ".SystemSetStages", {-1, 100});
        check.Integer(system, "EqType", where + ".SystemSetStages", {1, kLastEqType});
        check.Integer(system, "MagicType", where + ".SystemSetStages", {1, 4});
    }
    const Json::Value& presets = JsonMember(entry, keys::kEQHzValueInfo);
    if (check.Array(presets, where + ".EQHzValueInfo", kEqPositions)) {
        for (int position = 0; position < kEqPositions; ++position) {
            // Position 0 has no preset, so only its ranges are checked.
            const int* expected = position == 0 ? nullptr : factory::HeadsetEqPresets[position - 1].data();
            CheckBands(check, presets[position], where + ".EQHzValueInfo[" + std::to_string(position) + "]",
                       expected);
        }
    }
    const Json::Value& names = JsonMember(entry, keys::kCustomEQNameInfo);
    const Json::Value& values = JsonMember(entry, keys::kCustomEQHzValueInfo);
    // The length comparison runs only when both members are arrays; otherwise Array has already
    // reported the shape.
    if (check.Array(names, where + ".CustomEQNameInfo") &&
        check.Array(values, where + ".CustomEQHzValueInfo") && names.size() != values.size()) {
        check.Fail(where + ".CustomEQNameInfo", "a name for every custom equaliser expected");
    }
}

// Checks the light-effect table and returns its visible flags by profile index: keyboard, mouse,
// mouse pad, headset.
std::vector<std::vector<bool>> CheckDefaultLight(Checker& check, const std::filesystem::path& folder)
{
    const std::string file(files::kDefaultLight);
    const Json::Value document = readjsonFile(folder / files::kDefaultLight);
    // Always four inner vectors, so CheckProfiles can index them even when the file fails; a
    // failed kind keeps an empty vector.
    std::vector<std::vector<bool>> visible(kEffectCounts.size());
    if (!check.Object(document, file)) {
        return visible;
    }
    const Json::Value& effects = JsonMember(document, "DefaultLightName");
    if (check.Array(effects, file + ".DefaultLightName", static_cast<int>(kEffectCounts.size()))) {
        for (std::size_t kind = 0; kind < kEffectCounts.size(); ++kind) {
            const std::string place = file + ".DefaultLightName[" + std::to_string(kind) + "]";
            const Json::Value& list = effects[static_cast<Json::ArrayIndex>(kind)];
            // A list of the wrong length is skipped entirely, which leaves its kind without any
            // offered mode.
            if (!check.Array(list, place, kEffectCounts[kind])) {
                continue;
            }
            for (Json::ArrayIndex j = 0; j < list.size(); ++j) {
                const std::string element = place + "[" + std::to_string(j) + "]";
                check.Text(list[j], "LightName", element);
                check.Integer(list[j], "value", element, {0, 255});
                if (!JsonMember(list[j], "visible").isBool()) {
                    check.Fail(element + ".visible", "expected a boolean");
                }
                // A flag is pushed for every element, false when "visible" is not a boolean, so
                // flag j stays the flag of mode j.
                visible[kind].push_back(JsonMember(list[j], "visible").isBool() &&
                                        list[j]["visible"].asBool());
            }
        }
    }
    // Area names need four lists like the effects, but each list may have any length.
    const Json::Value& areas = JsonMember(document, "AreaLightName");
    if (check.Array(areas, file + ".AreaLightName", static_cast<int>(kEffectCounts.size()))) {
        for (Json::ArrayIndex kind = 0; kind < areas.size(); ++kind) {
            const std::string place = file + ".AreaLightName[" + std::to_string(kind) + "]";
            if (check.Array(areas[kind], place)) {
                for (Json::ArrayIndex j = 0; j < areas[kind].size(); ++j) {
                    check.Text(areas[kind][j], "LightName", place + "[" + std::to_string(j) + "]");
                }
            }
        }
    }
    return visible;
}

// Loads each kind's profile file, checks the light settings common to all kinds, then the checks
// for its kind; kinds with no branch below get only the common part.
void CheckProfiles(Checker& check, const std::filesystem::path& folder,
                   const std::vector<std::vector<bool>>& visible)
{
    for (const DeviceKindInfo& kind : kDeviceKinds) {
        const std::string file = std::string(kind.kindName) + std::string(files::kProfileExtension);
        const Json::Value document = readjsonFile(folder / file);
        // document lives for this iteration, which covers every use of entry.
        const Json::Value& entry = ProfileEntry(check, document, file);
        if (entry.isNull()) {
            continue;
        }
        const std::string where = file + ".Device[0]";
        CheckLightInfo(check, entry, where, visible[static_cast<std::size_t>(kind.profileIndex)]);
        if (kind.kind == kKindKeyboard) {
            CheckKeyboard(check, entry, where);
        } else if (kind.kind == kKindMouse) {
            CheckMouse(check, entry, where);
        } else if (kind.kind == kKindHeadset) {
            CheckHeadset(check, entry, where);
        }
    }
}

// Checks the language list: at least two entries, each with an ID in 1..65535 and non-empty name,
// file and text, and no ID used twice.
void CheckLanguages(Checker& check, const std::filesystem::path& folder)
{
    const std::string file(files::kLanguageList);
    const Json::Value document = readjsonFile(folder / files::kLanguageList);
    if (!check.Object(document, file) || !check.Array(JsonMember(document, "Language"), file + ".Language")) {
        return;
    }
    const Json::Value& list = document["Language"];
    if (list.size() < 2) {
        check.Fail(file + ".Language", "at least two languages expected");
    }
    std::set<std::int64_t> ids;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const std::string element = file + ".Language[" + std::to_string(i) + "]";
        check.Integer(list[i], "Language_ID", element, {1, 0xFFFF});
        check.Text(list[i], "Language_name", element);
        check.Text(list[i], "Language_file", element);
        check.Text(list[i], "Language_text", element);
        // The set keeps the IDs seen so far; an insert that finds the ID already present reports
        // the second use.
        if (!ids.insert(JsonInteger(JsonMember(list[i], "Language_ID"))).second) {
            check.Fail(element + ".Language_ID", "used twice");
        }
    }
}

// Each bullet is a click, the two moves and their releases, with the delays the recoil editor writes.
void CheckRecoilEvent(Checker& check, const Json::Value& object, int index, const std::string& where)
{
    // Position of this event within its bullet; each bullet's events take the same slots in the
    // same order.
    const int slot = index % RecoilFile::kEventsPerBullet;
    // Required Type per slot: 1 for the click's down and up, then 4 and 5 for the moves and again
    // for their releases.
    constexpr std::array<int, RecoilFile::kEventsPerBullet> kTypes = {1, 1, 4, 5, 4, 5};
    const std::string place = where + "[" + std::to_string(index) + "]";
    const MacroEvent event = MacroEventFromJson(object);
    if (event.action != "down" && event.action != "up") {
        check.Fail(place + ".Action", "expected \"down\" or \"up\"");
    }
    check.Integer(object, "Button", place, {0, 255});
    // The range {t, t} demands exactly t; slot 3 with Type 4 reports "4 outside 5..5".
    check.Integer(object, "Type", place, {kTypes[slot], kTypes[slot]});
    const Json::Value& delay = JsonMember(object, "Delay");
    // The delay must be a non-empty string of ASCII digits only; a number or a signed value fails.
    const bool digits = delay.isString() && !delay.asString().empty() &&
                        delay.asString().find_first_not_of("0123456789") == std::string::npos;
    if (!digits) {
        check.Fail(place + ".Delay", "expected decimal digits as text");
    }
    const bool clickSlot = slot < 2;
    // Slot 0 must press and slot 1 must release button 1.
    if (clickSlot && (event.button != 1 || event.action != (slot == 0 ? "down" : "up"))) {
        check.Fail(place, "expected the left-button click of the bullet");
    }
    // Slots 4 and above are move releases, whose Button must be 0.
    if (slot >= 4 && event.button != 0) {
        check.Fail(place + ".Button", "a move release carries no distance");
    }
}

// Checks each weapon's recoil file; a file without exactly kEventCount events is reported once and
// its events are skipped.
void CheckRecoilFiles(Checker& check, const std::filesystem::path& folder)
{
    for (int weapon = 0; weapon < RecoilFile::kWeaponCount; ++weapon) {
        const auto path = RecoilFile::PathIn(folder, weapon);
        const std::string file = path.filename().string();
        const Json::Value document = readjsonFile(path);
        if (!check.Object(document, file) ||
            !check.Array(JsonMember(document, "Events"), file + ".Events", RecoilFile::kEventCount)) {
            continue;
        }
        for (int i = 0; i < RecoilFile::kEventCount; ++i) {
            CheckRecoilEvent(check, document["Events"][i], i, file + ".Events");
        }
    }
}

} // namespace

// Returns every problem found in the folder; an empty result means that every check passed.
std::vector<std::string> CheckFactoryData(const std::filesystem::path& folder)
{
    std::vector<std::string> problems;
    Checker check(problems);
    // Must run before CheckProfiles, which needs the visible flags.
    const auto visible = CheckDefaultLight(check, folder);
    CheckProfiles(check, folder, visible);
    CheckLanguages(check, folder);
    CheckRecoilFiles(check, folder);
    return problems;
}

} // namespace t47
