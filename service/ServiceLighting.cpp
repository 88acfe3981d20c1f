// The device service's lighting: the effects a device offers and which parameters each uses come
// from the same tables as the lighting panel's (the shipped light-effect table and
// LightPanelRules), so a request is held to what the panel would let a user do.

#include "service/DeviceService.h"

#include "devices/CBrevantoUSBDevice.h"
#include "lighting/LightPanelRules.h"
#include "profiles/AppFolders.h"
#include "profiles/DefaultLightTable.h"

namespace t47::service {
namespace {

int PanelKindOf(const CBrevantoUSBDevice& device)
{
    if (device.KindName() == "keyboard")
        return 1;
    if (device.KindName() == "mouse")
        return 2;
    if (device.KindName() == "MousePad")
        return 3;
    return 7;
}

std::vector<LightEffectName> EffectNamesOf(const CBrevantoUSBDevice& device)
{
    return DefaultLightTable::Load(DefaultLightTable::PathIn(DefaultDataFolder())).Effects(device.GetProfileIndex());
}

EffectInfo InfoOf(int panelKind, int mode, const LightEffectName& name)
{
    const lightpanel::GroupState groups = lightpanel::GroupsFor(panelKind, mode, false, lightpanel::GroupState{});
    EffectInfo info;
    info.mode = mode;
    info.nameKey = name.name;
    info.brightness = groups.enabled[lightpanel::kBrightness];
    info.speed = groups.speedShown && groups.enabled[lightpanel::kSpeed];
    info.direction = groups.enabled[lightpanel::kDirection];
    info.colour = groups.enabled[lightpanel::kColour];
    info.multiColour = groups.enabled[lightpanel::kMultiColour];
    return info;
}

/// The reason a parameter given for an effect that does not use it is refused; empty when none is.
std::string UnusedParameter(const LightRequest& request, const EffectInfo& effect)
{
    const std::string of = " (effect " + std::to_string(effect.mode) + ")";
    if (request.brightness && !effect.brightness)
        return "this effect has no brightness" + of;
    if (request.speed && !effect.speed)
        return "this effect has no speed" + of;
    if (request.direction && !effect.direction)
        return "this effect has no direction" + of;
    if (request.colour && !effect.colour)
        return "this effect has no colour of its own" + of;
    if (request.multiColour && !effect.multiColour)
        return "this effect has no rainbow colours" + of;
    return {};
}

std::string OutOfRange(const LightRequest& request, int levels)
{
    auto outside = [](const std::optional<int>& value, int highest) {
        return value && (*value < 0 || *value > highest);
    };
    if (outside(request.brightness, levels))
        return "brightness runs from 0 to " + std::to_string(levels);
    if (outside(request.speed, levels))
        return "speed runs from 0 to " + std::to_string(levels);
    if (outside(request.direction, 1))
        return "direction is 0 or 1";
    return {};
}

} // namespace

Answer<LightSetting> DeviceService::Lighting(int id) const
{
    const Answer<const Entry*> entry = Connected(id);
    if (!entry.Ok())
        return {entry.result};
    return {Result::Done(), entry.value->device->CurrentLight()};
}

Answer<std::vector<EffectInfo>> DeviceService::Effects(int id) const
{
    const Answer<const Entry*> entry = Connected(id);
    if (!entry.Ok())
        return {entry.result};
    const CBrevantoUSBDevice& device = *entry.value->device;
    const std::vector<LightEffectName> names = EffectNamesOf(device);
    std::vector<EffectInfo> effects;
    for (size_t mode = 0; mode < names.size(); ++mode)
        if (names[mode].visible)
            effects.push_back(InfoOf(PanelKindOf(device), static_cast<int>(mode), names[mode]));
    return {Result::Done(), std::move(effects)};
}

Result DeviceService::SetLighting(int id, const LightRequest& request, int origin)
{
    const Answer<Entry*> entry = Connected(id);
    if (!entry.Ok())
        return entry.result;
    CBrevantoUSBDevice& device = *entry.value->device;
    LightSetting light = device.CurrentLight();
    const int mode = request.mode.value_or(light.mode);
    const std::vector<LightEffectName> names = EffectNamesOf(device);
    if (mode < 0 || static_cast<size_t>(mode) >= names.size() || !names[static_cast<size_t>(mode)].visible)
        return Result::Fail(Outcome::BadInput, "effect " + std::to_string(mode) + " is not offered by this device");
    const EffectInfo effect = InfoOf(PanelKindOf(device), mode, names[static_cast<size_t>(mode)]);
    if (const std::string unused = UnusedParameter(request, effect); !unused.empty())
        return Result::Fail(Outcome::BadInput, unused);
    if (const std::string outside = OutOfRange(request, kLevels); !outside.empty())
        return Result::Fail(Outcome::BadInput, outside);

    light.mode = static_cast<uint8_t>(mode);
    if (request.brightness)
        light.brightness = static_cast<uint8_t>(*request.brightness);
    if (request.speed)
        light.speed = static_cast<uint8_t>(*request.speed);
    if (request.direction)
        light.direction = static_cast<uint8_t>(*request.direction);
    if (request.colour) {
        light.red = (*request.colour)[0];
        light.green = (*request.colour)[1];
        light.blue = (*request.colour)[2];
        // A colour of its own is what the user asked for: the rainbow gives way to it.
        if (!request.multiColour)
            light.multiColor = 0;
    }
    if (request.multiColour)
        light.multiColor = *request.multiColour ? 1 : 0;
    if (light == device.CurrentLight())
        return Result::Done();

    device.SetLight(light); // each kind keeps it in its profile document as well
    std::vector<WritePart> parts;
    parts.push_back({0, "settings", device.PrepareSettingsWrite(), kResultSuccess, origin});
    Queue(id, std::move(parts));
    // The state record and the preview follow the setting (custom mode brings its group in and
    // makes it the profile's group); then the profile is saved with all of it.
    device.LoadLightState();
    device.SaveProfile();
    device.RefreshPanel();
    SettingChanged(id, "lighting", origin);
    return Result::Done();
}

} // namespace t47::service
