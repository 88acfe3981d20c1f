#pragma once
// What a lighting program sees of one of our devices: a controller with its modes, zones and LEDs,
// in the shape the SDK protocol sends it. Plain data, filled by whoever knows the devices.

#include "sdk/SdkProtocol.h"

#include <cstdint>
#include <string>
#include <vector>

namespace t47::sdk {

struct Rgb
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

struct ModeDescription
{
    std::string name;
    int32_t value = 0; ///< ours: which effect (clients send it back with a mode change)
    uint32_t flags = 0;
    uint32_t speedMin = 0;
    uint32_t speedMax = 0;
    uint32_t brightnessMin = 0; ///< protocol 3 and later
    uint32_t brightnessMax = 0; ///< protocol 3 and later
    uint32_t colorsMin = 0;
    uint32_t colorsMax = 0;
    uint32_t speed = 0;
    uint32_t brightness = 0; ///< protocol 3 and later
    uint32_t direction = 0;
    ColorMode colorMode = ColorMode::None;
    std::vector<Rgb> colors;
    bool operator==(const ModeDescription&) const = default;
};

struct ZoneDescription
{
    std::string name;
    ZoneType type = ZoneType::Linear;
    uint32_t ledsMin = 0;
    uint32_t ledsMax = 0;
    uint32_t ledsCount = 0;
    /// Matrix zones: height × width LED indexes within the zone, row by row, kNoLed where none.
    uint32_t matrixHeight = 0;
    uint32_t matrixWidth = 0;
    std::vector<uint32_t> matrix;
    bool operator==(const ZoneDescription&) const = default;
};

struct LedDescription
{
    std::string name;
    uint32_t value = 0;
    bool operator==(const LedDescription&) const = default;
};

/// One device as a controller. `id` stays the same while the device stays connected; the
/// protocol's device index is only the position in the current list.
struct ControllerDescription
{
    uint32_t id = 0;
    DeviceType type = DeviceType::Keyboard;
    std::string name;
    std::string vendor;
    std::string description;
    std::string version;
    std::string serial;
    std::string location;
    int32_t activeMode = 0;
    std::vector<ModeDescription> modes;
    std::vector<ZoneDescription> zones; ///< their LEDs follow each other in `leds`
    std::vector<LedDescription> leds;
    std::vector<Rgb> colors; ///< one per LED
    bool operator==(const ControllerDescription&) const = default;

    /// The index of the per-LED ("Direct") mode, or -1 when the device offers none now.
    int DirectModeIndex() const
    {
        for (size_t i = 0; i < modes.size(); ++i)
            if (modes[i].colorMode == ColorMode::PerLed && (modes[i].flags & modeflag::kHasPerLedColor) != 0)
                return static_cast<int>(i);
        return -1;
    }
    /// The first LED of zone `zone` in `leds`.
    uint32_t ZoneStart(size_t zone) const
    {
        uint32_t start = 0;
        for (size_t i = 0; i < zone && i < zones.size(); ++i)
            start += zones[i].ledsCount;
        return start;
    }
};

} // namespace t47::sdk
