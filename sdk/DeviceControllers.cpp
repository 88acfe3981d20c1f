/*
 * Describes the program's devices to an SDK and maps SDK mode choices back onto a device's light
 * setting. Device kinds are normalised first, then mapped to an SDK device type and an LED layout.
 * The keyboard gets a matrix built from the picture key table, and every other kind gets one zone
 * of numbered LEDs. OnboardModes turns each visible light effect into a mode whose speed,
 * brightness, direction and colour options follow the light panel groups for that kind and effect.
 * LightForMode reverses that mapping with the same groups and DirectionsOf, so the two must stay
 * in step.
 */
#include "sdk/DeviceControllers.h"

#include "KeyboardLayoutTable.h"
#include "lighting/LightPanelRules.h"
#include "profiles/DeviceKinds.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace t47::sdkdevices {

namespace {

using sdk::Direction;
namespace modeflag = sdk::modeflag;

constexpr uint32_t kPanelMaximum = 4; // brightness and speed sliders run 0 to 4 on every device

/// Which way a direction label pair runs, as the protocol's directions: the first option
/// (direction byte 1) and the second (byte 0). Directions that are neither left/right nor
/// up/down (inward, clockwise) are offered as left for the first and right for the second.
struct DirectionPair
{
    // The mode flag announcing this direction pair, left/right or up/down.
    uint32_t flag;
    Direction first;
    Direction second;
};

// Only the first label is compared; a null first label counts as empty and so falls through to
// left/right.
DirectionPair DirectionsOf(const lightpanel::DirectionLabels& labels)
{
    const std::string_view first = labels.first ? labels.first : "";
    if (first == lightpanel::kDownUpLabels.first)
        return {modeflag::kHasDirectionUD, Direction::Up, Direction::Down};
    if (first == lightpanel::kUpDownLabels.first)
        return {modeflag::kHasDirectionUD, Direction::Down, Direction::Up};
    return {modeflag::kHasDirectionLR, Direction::Left, Direction::Right};
}

lightpanel::GroupState GroupsOf(int kind, int mode)
{
    // One fixed call, so OnboardModes and LightForMode derive the same groups for a kind and
    // effect.
    return lightpanel::GroupsFor(kind, mode, false, lightpanel::GroupState{});
}

LedLayout KeyboardLayout()
{
    using kblayout::kPictureKeys;
    // Rows are the picture's distinct key tops; columns its key units (four quarters). Two keys
    // that would share a cell take the next free one to the right.
    std::set<int> tops;
    // widest is one past the last column any key rounds to, and two spare columns are added below
    // for keys pushed right.
    int widest = 0;
    for (const auto& key : kPictureKeys) {
        tops.insert(key.y);
        widest = std::max(widest, (key.x + 2) / 4 + 1);
    }
    // rows holds the distinct tops in ascending order, so a key's row is the rank of its y.
    const std::vector<int> rows(tops.begin(), tops.end());
    const uint32_t width = static_cast<uint32_t>(widest + 2);
    const uint32_t height = static_cast<uint32_t>(rows.size());
    LedLayout layout;
    sdk::ZoneDescription zone;
    zone.name = "Keyboard";
    zone.type = sdk::ZoneType::Matrix;
    zone.ledsMin = zone.ledsMax = zone.ledsCount = static_cast<uint32_t>(kPictureKeys.size());
    zone.matrixHeight = height;
    zone.matrixWidth = width;
    zone.matrix.assign(static_cast<size_t>(height) * width, sdk::kNoLed);
    for (size_t led = 0; led < kPictureKeys.size(); ++led) {
        const auto& key = kPictureKeys[led];
        const size_t row = static_cast<size_t>(std::find(rows.begin(), rows.end(), key.y) - rows.begin());
        // x is in quarter units, and adding 2 rounds to the nearest whole key: x 6 gives column 2,
        // while x 5 gives column 1.
        size_t column = static_cast<size_t>((key.x + 2) / 4);
        // An occupied cell pushes the key right until it finds a free cell or reaches the last
        // column.
        while (column + 1 < width && zone.matrix[row * width + column] != sdk::kNoLed)
            ++column;
        zone.matrix[row * width + column] = static_cast<uint32_t>(led);
        // The LED index is the key's position in kPictureKeys, and its value is the key's
        // catalogue number.
        layout.leds.push_back({"Key: " + std::string(key.label), static_cast<uint32_t>(key.catalogue)});
    }
    layout.zones.push_back(std::move(zone));
    return layout;
}

} // namespace

bool KnownKind(int kind)
{
    // The kind is normalised first, so any code NormalizeDeviceKind maps onto one of the four
    // counts as known.
    kind = NormalizeDeviceKind(kind);
    return kind == kKindKeyboard || kind == kKindMouse || kind == kKindMousePad || kind == kKindHeadset;
}

sdk::DeviceType SdkTypeOfKind(int kind)
{
    // Any kind that does not normalise to mouse, mouse pad or headset is reported as a keyboard.
    switch (NormalizeDeviceKind(kind)) {
    case kKindMouse:
        return sdk::DeviceType::Mouse;
    case kKindMousePad:
        return sdk::DeviceType::MouseMat;
    case kKindHeadset:
        return sdk::DeviceType::Headset;
    default:
        return sdk::DeviceType::Keyboard;
    }
}

std::string WordsOfKey(std::string_view key)
{
    // Each prefix is checked in turn, so "light_effect_colour_wave" becomes "Colour wave".
    for (std::string_view prefix : {"light_effect_", "light_area_"})
        if (key.substr(0, prefix.size()) == prefix)
            key.remove_prefix(prefix.size());
    std::string words(key);
    std::replace(words.begin(), words.end(), '_', ' ');
    if (!words.empty())
        words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
    return words;
}

LedLayout LedLayoutOf(int kind, int lightZones, const std::vector<std::string>& areaNames)
{
    if (NormalizeDeviceKind(kind) == kKindKeyboard)
        return KeyboardLayout();
    LedLayout layout;
    // A negative zone count gives no LEDs. A count of 1 makes a single zone and any other count a
    // linear one; LEDs are named from 1 but valued from 0.
    const uint32_t count = static_cast<uint32_t>(std::max(lightZones, 0));
    sdk::ZoneDescription zone;
    // One area names the zone; a device with several areas whose LEDs the effect list does
    // not place gets the device's name instead.
    zone.name = areaNames.size() == 1 ? WordsOfKey(areaNames.front()) : "LEDs";
    zone.type = count == 1 ? sdk::ZoneType::Single : sdk::ZoneType::Linear;
    zone.ledsMin = zone.ledsMax = zone.ledsCount = count;
    layout.zones.push_back(zone);
    for (uint32_t led = 0; led < count; ++led)
        layout.leds.push_back({"LED " + std::to_string(led + 1), led});
    return layout;
}

std::vector<sdk::ModeDescription> OnboardModes(int kind, const std::vector<LightEffectName>& effects,
                                               const LightSetting& current)
{
    kind = NormalizeDeviceKind(kind);
    std::vector<sdk::ModeDescription> modes;
    for (size_t position = 0; position < effects.size(); ++position) {
        if (!effects[position].visible)
            continue;
        // The mode value is the effect's position in the full list, hidden effects included, so
        // skipping one does not renumber the rest.
        const int effect = static_cast<int>(position);
        const lightpanel::GroupState groups = GroupsOf(kind, effect);
        sdk::ModeDescription mode;
        mode.name = WordsOfKey(effects[position].name);
        mode.value = effect;
        mode.flags = modeflag::kManualSave;
        // Speed is offered only when its group is both enabled and shown. Stored values above 4
        // are clamped, so speed 7 shows as 4.
        if (groups.enabled[lightpanel::kSpeed] && groups.speedShown) {
            mode.flags |= modeflag::kHasSpeed;
            mode.speedMax = kPanelMaximum;
            mode.speed = std::min<uint32_t>(current.speed, kPanelMaximum);
        }
        if (groups.enabled[lightpanel::kBrightness]) {
            mode.flags |= modeflag::kHasBrightness;
            mode.brightnessMax = kPanelMaximum;
            mode.brightness = std::min<uint32_t>(current.brightness, kPanelMaximum);
        }
        if (groups.enabled[lightpanel::kDirection]) {
            const DirectionPair pair = DirectionsOf(groups.labels);
            mode.flags |= pair.flag;
            // A non-zero direction byte selects the pair's first direction, and zero selects its
            // second.
            mode.direction = static_cast<uint32_t>(current.direction != 0 ? pair.first : pair.second);
        }
        const bool colour = groups.enabled[lightpanel::kColour];
        const bool multi = groups.enabled[lightpanel::kMultiColour];
        if (colour) {
            mode.flags |= modeflag::kHasModeSpecificColor;
            mode.colorsMin = mode.colorsMax = 1;
            mode.colors = {{current.red, current.green, current.blue}};
            mode.colorMode = sdk::ColorMode::ModeSpecific;
        }
        if (multi) {
            mode.flags |= modeflag::kHasRandomColor;
            // Random becomes the colour mode when multi-colour is on, or when the effect has no
            // single colour to show.
            if (current.multiColor != 0 || !colour)
                mode.colorMode = sdk::ColorMode::Random;
        }
        modes.push_back(std::move(mode));
    }
    return modes;
}

sdk::ModeDescription DirectMode()
{
    sdk::ModeDescription mode;
    mode.name = "Direct";
    mode.value = kDirectModeValue;
    mode.flags = modeflag::kHasPerLedColor;
    mode.colorMode = sdk::ColorMode::PerLed;
    return mode;
}

LightSetting LightForMode(int kind, const sdk::ModeDescription& mode, const LightSetting& current)
{
    kind = NormalizeDeviceKind(kind);
    LightSetting light = current;
    light.mode = static_cast<uint8_t>(mode.value);
    const lightpanel::GroupState groups = GroupsOf(kind, mode.value);
    // Only options whose flag the mode carries change the setting; every other field keeps its
    // current value.
    if ((mode.flags & modeflag::kHasSpeed) != 0)
        light.speed = static_cast<uint8_t>(std::min<uint32_t>(mode.speed, kPanelMaximum));
    if ((mode.flags & modeflag::kHasBrightness) != 0)
        light.brightness = static_cast<uint8_t>(std::min<uint32_t>(mode.brightness, kPanelMaximum));
    if ((mode.flags & (modeflag::kHasDirectionLR | modeflag::kHasDirectionUD)) != 0) {
        const DirectionPair pair = DirectionsOf(groups.labels);
        // A direction matching neither of the pair leaves the current direction byte unchanged.
        if (mode.direction == static_cast<uint32_t>(pair.first))
            light.direction = 1;
        else if (mode.direction == static_cast<uint32_t>(pair.second))
            light.direction = 0;
    }
    if (mode.colorMode == sdk::ColorMode::Random && (mode.flags & modeflag::kHasRandomColor) != 0)
        light.multiColor = 1;
    // A mode-specific colour turns multi-colour off; with an empty colour list, the current colour
    // is kept.
    if (mode.colorMode == sdk::ColorMode::ModeSpecific && (mode.flags & modeflag::kHasModeSpecificColor) != 0) {
        light.multiColor = 0;
        if (!mode.colors.empty()) {
            light.red = mode.colors.front().red;
            light.green = mode.colors.front().green;
            light.blue = mode.colors.front().blue;
        }
    }
    return light;
}

} // namespace t47::sdkdevices
