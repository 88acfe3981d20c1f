// The keyboard's tables on their own: key maps from a device table, the per-key light mask and
// the packed forms of its settings.

#include "devices/KeyboardFactoryKeys.h"
#include "devices/KeyboardKeyMaps.h"
#include "devices/KeyboardLightMask.h"
#include "devices/KeyboardOptions.h"

#include <gtest/gtest.h>

namespace t47 {
namespace {

constexpr int kKeyA = 64;    // factory 20 00 04
constexpr int kKeyEsc = 0;   // factory 20 00 29
constexpr int kNoKeyAt = 18; // factory 20 00 00: a catalogue place without a key

TEST(KeyboardKeyMaps, FirstMatchingSlotWithinTheKeyCountWins)
{
    // Slots: 0 empty, 1 and 2 both hold A, 3 holds Esc but lies beyond the key count.
    const std::vector<uint8_t> table = {0x00, 0x00, 0x00, 0x20, 0x00, 0x04,
                                        0x20, 0x00, 0x04, 0x20, 0x00, 0x29};
    const std::vector<uint8_t> leds = {0xFF, 7, 8, 9};
    const KeyboardKeyMaps maps = BuildKeyMaps(table, leds, 3);
    EXPECT_EQ(maps.keySlots, (std::map<int, int>{{kKeyA, 1}}));
    EXPECT_EQ(maps.ledPositions, (std::map<int, int>{{kKeyA, 7}}));

    // A slot without an LED (0xFF) gives its key a slot but no LED.
    const KeyboardKeyMaps unlit = BuildKeyMaps(table, std::vector<uint8_t>{0xFF, 0xFF, 8, 9}, 3);
    EXPECT_EQ(unlit.keySlots.at(kKeyA), 1);
    EXPECT_FALSE(unlit.ledPositions.contains(kKeyA));
    EXPECT_FALSE(unlit.keySlots.contains(kKeyEsc));
    EXPECT_EQ(KeyboardFactoryKeys()[kNoKeyAt], (KeyCode{0x20, 0x00, 0x00}));
}

TEST(KeyboardLightMask, RedKeysLightTheirLedBit)
{
    struct Case
    {
        int led;
        LightColor colour;
        int byte; // -1: nothing lit
        uint8_t bits;
    };
    const Case cases[] = {
        {0, {255, 255, 255, 255}, 0, 0x01}, {64, {1, 0, 0, 0}, 1, 0x08},    {167, {255, 0, 0, 255}, 20, 0x80},
        {168, {255, 0, 0, 255}, -1, 0},     {170, {255, 0, 0, 255}, -1, 0}, {5, {0, 255, 0, 255}, -1, 0},
    };
    for (const Case& c : cases) {
        const KeyLightMask mask = BuildKeyLightMask({c.colour}, {{0, c.led}});
        KeyLightMask expected{};
        if (c.byte >= 0)
            expected[static_cast<size_t>(c.byte)] = c.bits;
        EXPECT_EQ(mask, expected) << "LED " << c.led;
    }
    // Keys beyond the colours given (the zone count) are not looked at.
    EXPECT_EQ(BuildKeyLightMask({{255, 0, 0, 255}}, {{1, 3}}), KeyLightMask{});
}

TEST(KeyboardOptions, SettingsAndAudioLightTravelPacked)
{
    const KeyboardSystemSettings settings{31, 2, 1, 3, 0, 1};
    EXPECT_EQ(PackKeyboardSettings(settings), (KeyboardSettingsWords{0x0002001F, 0x00030001, 0x00010000}));
    EXPECT_EQ(UnpackKeyboardSettings(PackKeyboardSettings(settings)), settings);

    const AudioLightSetting audio{1, 2, 3, 4, 5, 6, 7, 1, 0};
    EXPECT_EQ(PackAudioLight(audio), (AudioLightValues{0x04030201, 0x01070605, 0}));
    EXPECT_EQ(UnpackAudioLight(PackAudioLight(audio)), audio);
}

TEST(KeyboardOptions, ControlsShowOnlyTheirOptions)
{
    const KeyboardOptionState shown = KeyboardOptionsOf({40, 3, 1, 5, 1, 0});
    EXPECT_EQ(shown.pollingRateOption, 0) << "polling rate 5 is shown as option 0";
    EXPECT_EQ(shown.repeatDelayOption, 3);
    EXPECT_EQ(shown.repeatDelayMs, 1000);
    EXPECT_TRUE(shown.sixKeyMode);
    EXPECT_TRUE(shown.wKeyLock);
    EXPECT_FALSE(shown.winKeyLock);
    EXPECT_EQ(KeyboardOptionsOf({0, 9, 0, 2, 0, 0}).repeatDelayMs, 250);
}

} // namespace
} // namespace t47
