#pragma once
// Our devices as SDK controllers, as data: the keyboard's key matrix from the picture's key
// positions, the LED lists of the other kinds, and the on-board effects as modes with the
// speed, brightness, direction and colour controls the lighting panel gives each effect.
// Also the way back: a client's mode as the device's light setting. No threads, no devices
// touched here; DeviceSdkSource puts it to work.

#include "profiles/DefaultLightTable.h"
#include "profiles/ProfileRecords.h"
#include "sdk/SdkTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace t47::sdkdevices {

/// The value of the Direct mode; an on-board mode's value is the effect's position in the
/// device's effect list (the light setting's mode byte).
inline constexpr int32_t kDirectModeValue = 0xFFFF;

/// The device kinds as the protocol names them; nullopt-like Keyboard for unknown kinds is
/// never used: callers check SdkTypeOfKind's result with KnownKind first.
bool KnownKind(int kind);
sdk::DeviceType SdkTypeOfKind(int kind);

/// "light_effect_colour_cycle" → "Colour cycle": the English words of an effect's or area's
/// language key, which is what lighting programs show and match modes by.
std::string WordsOfKey(std::string_view key);

/// The LEDs and zones of a kind: for the keyboard one matrix zone of the picture's keys, LED
/// value = the key's catalogue index (its light zone); for the others one linear zone of
/// `lightZones` LEDs, LED value = the light zone. `areaNames` name the zone.
struct LedLayout
{
    std::vector<sdk::ZoneDescription> zones;
    std::vector<sdk::LedDescription> leds;
};
LedLayout LedLayoutOf(int kind, int lightZones, const std::vector<std::string>& areaNames);

/// The on-board effects the device offers (those its effect list shows), each with the
/// controls the lighting panel enables for it and the current setting's values.
std::vector<sdk::ModeDescription> OnboardModes(int kind, const std::vector<LightEffectName>& effects,
                                               const LightSetting& current);
/// The per-LED mode.
sdk::ModeDescription DirectMode();

/// The light setting a chosen mode stands for: `current` with the mode's effect and, for the
/// controls the effect has, the mode's speed, brightness, direction and colour.
LightSetting LightForMode(int kind, const sdk::ModeDescription& mode, const LightSetting& current);

} // namespace t47::sdkdevices
