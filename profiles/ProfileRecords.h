#pragma once
// The fixed records that the profile document translates its JSON sections into, and that the devices
// send to the hardware. Field order and widths are those of the device-side settings.

#include <array>
#include <cstdint>
#include <string>

namespace t47 {

/// The unit of all lighting state (14 bytes).
struct LightSetting
{
    std::uint8_t mode = 0;
    std::uint8_t brightness = 0;
    std::uint8_t speed = 0;
    std::uint8_t direction = 0;
    std::uint8_t multiColor = 0; ///< 0 or 1
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t reserved1 = 0; ///< carried, never stored
    std::uint8_t reserved2 = 0; ///< carried, never stored
    std::uint8_t present = 0;   ///< 1 for an entry that exists in "LightList"
    std::uint8_t zoneMode = 0;  ///< second-zone mode
    std::uint8_t customGroup = 0;
    std::uint8_t previousMode = 0;

    static constexpr std::size_t kSize = 14;
    std::array<std::uint8_t, kSize> ToBytes() const
    {
        return {mode, brightness, speed,     direction, multiColor, red,         green,
                blue, reserved1,  reserved2, present,   zoneMode,   customGroup, previousMode};
    }
    static LightSetting FromBytes(const std::array<std::uint8_t, kSize>& b)
    {
        return {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13]};
    }
    bool operator==(const LightSetting&) const = default;
};

struct AudioLightSetting
{
    std::uint8_t audioMode = 0;
    std::uint8_t bkRed = 0;
    std::uint8_t bkGreen = 0;
    std::uint8_t bkBlue = 0;
    std::uint8_t fgRed = 0;
    std::uint8_t fgGreen = 0;
    std::uint8_t fgBlue = 0;
    std::uint8_t sevenColor = 0; ///< 0 or 1
    std::uint8_t colorType = 0;  ///< 0 background, 1 foreground
    bool operator==(const AudioLightSetting&) const = default;
};

/// One step of a custom light effect: only mode to blue of the light setting come from the file.
struct LedEffectStep
{
    LightSetting light;
    std::int32_t time = 0; ///< milliseconds
    std::int32_t cycle = 0;
    bool operator==(const LedEffectStep&) const = default;
};

/// A 3-byte key assignment as the device key table holds it: type, then two code bytes.
struct KeyCode
{
    std::uint8_t type = 0;
    std::uint8_t high = 0;
    std::uint8_t low = 0;
    constexpr bool operator==(const KeyCode&) const = default;
};

/// A key's function; stored in JSON as type × 65536 + high × 256 + low.
struct KeyAssignment
{
    std::uint16_t keyIndex = 0;
    std::uint8_t type = 0;
    std::uint8_t high = 0;
    std::uint8_t low = 0;

    constexpr std::int32_t Encoded() const { return type * 65536 + high * 256 + low; }
    static constexpr KeyAssignment FromEncoded(std::uint16_t key, std::int64_t value)
    {
        return {key, static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value)};
    }
    bool operator==(const KeyAssignment&) const = default;
};

/// The current assignment of a key followed by its default.
struct KeyAssignmentEntry
{
    KeyAssignment current;
    KeyAssignment defaults;
    bool operator==(const KeyAssignmentEntry&) const = default;
};

struct KeyboardSystemSettings
{
    std::uint16_t repeatRate = 0;
    std::uint16_t repeatDelay = 0;
    std::uint16_t sixKeyFlag = 0;
    std::uint16_t pollingRate = 0;
    std::uint16_t wFlag = 0;
    std::uint16_t winFlag = 0;
    bool operator==(const KeyboardSystemSettings&) const = default;
};

struct MouseSystemSettings
{
    std::uint16_t doubleClickTime = 0;
    std::uint16_t mouseSpeed = 0;
    std::uint16_t pointerPrecision = 0;
    std::uint16_t scrollPage = 0;
    std::uint16_t wheelScrollLines = 0;
    std::uint16_t reportRate = 0; ///< "ReportStages"."StageActive"
    bool operator==(const MouseSystemSettings&) const = default;
};

struct HeadsetSystemSettings
{
    std::int32_t magicEnable = 0;
    std::int32_t magicType = 0;
    std::int32_t eqType = 0;
    std::int32_t customEqSelectIndex = 0;
    std::int32_t micInSelect = 0;
    std::int32_t micInValue = 0;
    std::int32_t micMonitorSelect = 0;
    std::int32_t micMonitorValue = 0;
    bool operator==(const HeadsetSystemSettings&) const = default;
};

struct DpiStage
{
    std::uint8_t active = 0;
    std::uint8_t separateXY = 0;
    std::uint16_t dpiX = 0; ///< slider steps, not DPI
    std::uint16_t dpiY = 0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const DpiStage&) const = default;
};

struct CorrectEntry
{
    std::uint8_t pixThresh = 0;
    std::uint8_t minSq = 0;
    std::uint8_t select = 0;
    std::string name; ///< UTF-8
    bool operator==(const CorrectEntry&) const = default;
};

struct LightColor
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
    bool operator==(const LightColor&) const = default;
};

} // namespace t47
