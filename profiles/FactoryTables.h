#pragma once
// Factory tables behind the shipped data: the keyboard's and the mouse's factory key assignments, the
// headset's equaliser presets and the light effects of each device kind. The factory profiles and
// "default_light.json" are generated from these tables (tools/factorydata) and checked against them.

#include <array>
#include <cstdint>
#include <string_view>

namespace t47::factory {

/// A factory key assignment: type, code high byte, code low byte.
struct FactoryKey
{
    std::uint8_t type;
    std::uint8_t high;
    std::uint8_t low;
    constexpr std::int32_t Encoded() const { return type * 65536 + high * 256 + low; }
};

inline constexpr int kKeyboardCatalogueSize = 170;

/// The factory assignment of each key of the keyboard's key catalogue; a catalogue key belongs to the
/// device key slot holding the same assignment. Indexes 126 to 169 are all 20 00 00.
inline constexpr std::array<FactoryKey, kKeyboardCatalogueSize> KeyboardFactoryKeys = [] {
    constexpr std::array<FactoryKey, 126> listed = {{
        {0x20, 0x00, 0x29}, {0x20, 0x00, 0x3A}, {0x20, 0x00, 0x3B}, {0x20, 0x00, 0x3C}, {0x20, 0x00, 0x3D},
        {0x20, 0x00, 0x3E}, {0x20, 0x00, 0x3F}, {0x20, 0x00, 0x40}, {0x20, 0x00, 0x41}, {0x20, 0x00, 0x42},
        {0x20, 0x00, 0x43}, {0x20, 0x00, 0x44}, {0x20, 0x00, 0x45}, {0x20, 0x00, 0x46}, {0x20, 0x00, 0x47},
        {0x20, 0x00, 0x48}, {0xA0, 0x1B, 0x00}, {0xA0, 0x24, 0x00}, {0x20, 0x00, 0x00}, {0x20, 0x00, 0x00},
        {0x20, 0x00, 0x00}, {0x20, 0x00, 0x35}, {0x20, 0x00, 0x1E}, {0x20, 0x00, 0x1F}, {0x20, 0x00, 0x20},
        {0x20, 0x00, 0x21}, {0x20, 0x00, 0x22}, {0x20, 0x00, 0x23}, {0x20, 0x00, 0x24}, {0x20, 0x00, 0x25},
        {0x20, 0x00, 0x26}, {0x20, 0x00, 0x27}, {0x20, 0x00, 0x2D}, {0x20, 0x00, 0x2E}, {0x20, 0x00, 0x2A},
        {0x20, 0x00, 0x49}, {0x20, 0x00, 0x4A}, {0x20, 0x00, 0x4B}, {0x20, 0x00, 0x53}, {0x20, 0x00, 0x54},
        {0x20, 0x00, 0x55}, {0x20, 0x00, 0x56}, {0x20, 0x00, 0x2B}, {0x20, 0x00, 0x14}, {0x20, 0x00, 0x1A},
        {0x20, 0x00, 0x08}, {0x20, 0x00, 0x15}, {0x20, 0x00, 0x17}, {0x20, 0x00, 0x1C}, {0x20, 0x00, 0x18},
        {0x20, 0x00, 0x0C}, {0x20, 0x00, 0x12}, {0x20, 0x00, 0x13}, {0x20, 0x00, 0x2F}, {0x20, 0x00, 0x30},
        {0x20, 0x00, 0x31}, {0x20, 0x00, 0x4C}, {0x20, 0x00, 0x4D}, {0x20, 0x00, 0x4E}, {0x20, 0x00, 0x5F},
        {0x20, 0x00, 0x60}, {0x20, 0x00, 0x61}, {0x20, 0x00, 0x32}, {0x20, 0x00, 0x39}, {0x20, 0x00, 0x04},
        {0x20, 0x00, 0x16}, {0x20, 0x00, 0x07}, {0x20, 0x00, 0x09}, {0x20, 0x00, 0x0A}, {0x20, 0x00, 0x0B},
        {0x20, 0x00, 0x0D}, {0x20, 0x00, 0x0E}, {0x20, 0x00, 0x0F}, {0x20, 0x00, 0x33}, {0x20, 0x00, 0x34},
        {0x20, 0x00, 0x28}, {0x20, 0x00, 0x5C}, {0x20, 0x00, 0x5D}, {0x20, 0x00, 0x5E}, {0x20, 0x00, 0x8A},
        {0x20, 0x00, 0x8B}, {0x20, 0x00, 0x90}, {0x20, 0x00, 0x91}, {0x20, 0x00, 0x88}, {0x20, 0x02, 0x00},
        {0x20, 0x00, 0x1D}, {0x20, 0x00, 0x1B}, {0x20, 0x00, 0x06}, {0x20, 0x00, 0x19}, {0x20, 0x00, 0x05},
        {0x20, 0x00, 0x11}, {0x20, 0x00, 0x10}, {0x20, 0x00, 0x36}, {0x20, 0x00, 0x37}, {0x20, 0x00, 0x38},
        {0x20, 0x20, 0x00}, {0x20, 0x00, 0x52}, {0x20, 0x00, 0x59}, {0x20, 0x00, 0x5A}, {0x20, 0x00, 0x5B},
        {0x20, 0x00, 0x87}, {0x20, 0x00, 0x89}, {0x20, 0x00, 0x64}, {0x20, 0x00, 0x85}, {0x20, 0x00, 0x00},
        {0x20, 0x01, 0x00}, {0x20, 0x08, 0x00}, {0x20, 0x04, 0x00}, {0x20, 0x00, 0x2C}, {0x20, 0x40, 0x00},
        {0xA0, 0x01, 0x00}, {0x20, 0x00, 0x65}, {0x20, 0x10, 0x00}, {0x20, 0x00, 0x50}, {0x20, 0x00, 0x51},
        {0x20, 0x00, 0x4F}, {0x20, 0x00, 0x62}, {0x20, 0x00, 0x63}, {0x20, 0x00, 0x58}, {0x20, 0x00, 0x57},
        {0xD0, 0xA2, 0x01}, {0xD0, 0xA2, 0x02}, {0xD0, 0xA2, 0x03}, {0xD0, 0xA2, 0x04}, {0xD0, 0xA2, 0x05},
        {0x20, 0x80, 0x00},
    }};
    std::array<FactoryKey, kKeyboardCatalogueSize> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i] = i < listed.size() ? listed[i] : FactoryKey{0x20, 0x00, 0x00};
    }
    return keys;
}();

inline constexpr int kMouseButtonCount = 10;

/// The mouse's buttons 0 to 9 (`ButtonMap` order) by their factory assignments: left, right, middle,
/// forward, back, DPI up, DPI down, DPI cycle, GM key, DPI shift (400).
inline constexpr std::array<FactoryKey, kMouseButtonCount> MouseButtonFactoryKeys = {{
    {0x10, 0x01, 0x00},
    {0x10, 0x02, 0x00},
    {0x10, 0x04, 0x00},
    {0x10, 0x10, 0x00},
    {0x10, 0x08, 0x00},
    {0x13, 0x01, 0x00},
    {0x13, 0x02, 0x00},
    {0x13, 0x03, 0x00},
    {0xA0, 0x1B, 0x00},
    {0x16, 0x90, 0x01},
}};

inline constexpr int kEqBandCount = 10;
inline constexpr int kEqPresetCount = 12;

/// The headset's equaliser presets, EqType 1 to 12, band 1 first.
inline constexpr std::array<std::array<int, kEqBandCount>, kEqPresetCount> HeadsetEqPresets = {{
    {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},
    {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
    {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},
    {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
    {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},
    {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
    {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},
    {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
    {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},
    {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
}};

/// One light effect of a device kind: its name (a language key), whether the lighting panel offers
/// it, and its code in the firmware. The position in the table is the light mode.
struct LightEffect
{
    std::string_view name;
    bool visible;
    int code;
};

inline constexpr std::string_view kReservedEffect = "light_effect_reserved";

/// Keyboard light modes 0 to 46. Modes without an effect of their own (0, 22, 24, 25, 31–35, 37–39)
/// are not offered; 29 and 30 are drawn by the program and reach the keyboard as mode 0.
inline constexpr std::array<LightEffect, 47> KeyboardLightEffects = {{
    {kReservedEffect, false, 0},
    {"light_effect_wave", true, 1},
    {"light_effect_spectrum_wave", true, 2},
    {"light_effect_tunnel", true, 3},
    {"light_effect_snake", true, 4},
    {"light_effect_static", true, 5},
    {"light_effect_breathing", true, 6},
    {"light_effect_gradient", true, 7},
    {"light_effect_reactive", true, 8},
    {"light_effect_reactive_ripple", true, 9},
    {"light_effect_reactive_cross", true, 10},
    {"light_effect_reactive_line", true, 11},
    {"light_effect_reactive_fade", true, 12},
    {"light_effect_light_show", true, 13},
    {"light_effect_ripple", true, 14},
    {"light_effect_starlight", true, 15},
    {"light_effect_reactive_wave", true, 16},
    {"light_effect_sparkle", true, 17},
    {"light_effect_pulse", true, 18},
    {"light_effect_row_wave", true, 19},
    {"light_effect_twinkle", true, 20},
    {"light_effect_custom", true, 21},
    {kReservedEffect, false, 22},
    {"light_effect_flash", true, 23},
    {kReservedEffect, false, 24},
    {kReservedEffect, false, 25},
    {"light_effect_four_colour_breathing", true, 26},
    {"light_effect_four_colour_flash", true, 27},
    {"light_effect_off", true, 28},
    {"light_effect_music_visualiser", true, 29},
    {"light_effect_music_colour", true, 30},
    {kReservedEffect, false, 31},
    {kReservedEffect, false, 32},
    {kReservedEffect, false, 33},
    {kReservedEffect, false, 34},
    {kReservedEffect, false, 35},
    {"light_effect_key_sequence", true, 36},
    {kReservedEffect, false, 37},
    {kReservedEffect, false, 38},
    {kReservedEffect, false, 39},
    {"light_effect_reactive_ring", true, 40},
    {"light_effect_rainbow_rows", true, 41},
    {"light_effect_colour_cycle", true, 42},
    {"light_effect_double_ripple", true, 43},
    {"light_effect_fireworks", true, 44},
    {"light_effect_rainbow_keys", true, 45},
    {"light_effect_zone_colour", true, 46},
}};

/// Mouse light modes 0 to 8; modes 9 and above are the light library's custom effects.
inline constexpr std::array<LightEffect, 9> MouseLightEffects = {{
    {"light_effect_wave", true, 0},
    {"light_effect_colour_cycle", true, 1},
    {"light_effect_breathing", true, 2},
    {"light_effect_static", true, 3},
    {"light_effect_flash", true, 4},
    {"light_effect_zone_wave", true, 5},
    {"light_effect_four_colour_breathing", true, 6},
    {"light_effect_four_colour_flash", true, 7},
    {"light_effect_off", true, 8},
}};

/// Mouse pad and headset light modes 0 to 8; mode 5 plays custom effects and is not offered.
inline constexpr std::array<LightEffect, 9> PadLightEffects = {{
    {"light_effect_wave", true, 0},
    {"light_effect_colour_cycle", true, 1},
    {"light_effect_breathing", true, 2},
    {"light_effect_static", true, 3},
    {"light_effect_flash", true, 4},
    {kReservedEffect, false, 5},
    {"light_effect_led_wave", true, 6},
    {"light_effect_zone_wave", true, 7},
    {"light_effect_off", true, 8},
}};

} // namespace t47::factory
