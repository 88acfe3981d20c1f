// The keyboard's tables on their own: key maps from a device table, the per-key light mask and
// the packed forms of its settings.

#include "devices/KeyboardFactoryKeys.h"
#include "devices/KeyboardKeyMaps.h"
#include "devices/KeyboardLightMask.h"
#include "devices/KeyboardOptions.h"
#include "devices/LearnedKeySlots.h"
#include "profiles/JsonFileIO.h"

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

TEST(KeyboardKeyMaps, LearnedSlotsStayAndEachSlotHasOneKeyOnly)
{
    constexpr int kKeyB = 89; // factory 20 00 05
    // A was learned at slot 0 and B at slot 2; A has since been set to type "b".
    const std::vector<uint8_t> remapped = {0x20, 0x00, 0x05, 0x20, 0x00, 0x29, 0x20, 0x00, 0x05};
    const std::vector<uint8_t> leds = {10, 11, 12};
    const LearnedKeySlots learned{3, {{kKeyA, 0}, {kKeyB, 2}}};
    const KeyboardKeyMaps maps = BuildKeyMaps(remapped, leds, 3, learned);
    EXPECT_EQ(maps.keySlots, (std::map<int, int>{{kKeyEsc, 1}, {kKeyA, 0}, {kKeyB, 2}}));
    EXPECT_EQ(maps.ledPositions.at(kKeyA), 10);

    // Slots learned from a table of another key count are not this table's.
    EXPECT_EQ(BuildKeyMaps(remapped, leds, 3, LearnedKeySlots{4, {{kKeyA, 0}}}).keySlots,
              (std::map<int, int>{{kKeyEsc, 1}, {kKeyB, 0}}));

    // Keys sharing a factory code take one slot each, in key order; a learned slot is never
    // claimed by a key whose code it happens to hold.
    const std::vector<uint8_t> blanks = {0x20, 0x00, 0x00, 0x20, 0x00, 0x00, 0x20, 0x00, 0x04};
    const std::map<int, int> spread = BuildKeyMaps(blanks, leds, 3).keySlots;
    EXPECT_EQ(spread.at(kNoKeyAt), 0);
    EXPECT_EQ(spread.at(kNoKeyAt + 1), 1);
    EXPECT_EQ(spread.at(kKeyA), 2);
    EXPECT_EQ(BuildKeyMaps(blanks, leds, 3, LearnedKeySlots{3, {{kKeyEsc, 0}}}).keySlots.at(kNoKeyAt), 1);
}

TEST(LearnedKeySlots, SideFileRoundTripsAndDropsWhatCannotBe)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "t47_learned_slots.config";
    const LearnedKeySlots learned{126, {{0, 5}, {64, 70}, {169, 125}}};
    ASSERT_TRUE(learned.Save(file));
    EXPECT_EQ(LearnedKeySlots::Load(file), learned);

    ASSERT_TRUE(writejsonFile(file, Json::Value("damaged")));
    EXPECT_EQ(LearnedKeySlots::Load(file), LearnedKeySlots{});
    Json::Value edited;
    edited["KeyCount"] = 10;
    const std::vector<std::pair<int, int>> entries = {{1, 3}, {2, 3}, {3, 10}, {1, 4}, {4, -1}, {5, 9}};
    for (const auto& [key, slot] : entries) {
        Json::Value entry;
        entry["Key"] = key;
        entry["Slot"] = slot;
        edited["KeySlots"].append(entry);
    }
    ASSERT_TRUE(writejsonFile(file, edited));
    EXPECT_EQ(LearnedKeySlots::Load(file), (LearnedKeySlots{10, {{1, 3}, {5, 9}}}))
        << "a slot claimed twice, beyond the key count, negative, or a key given twice is dropped";
    std::filesystem::remove(file);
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
