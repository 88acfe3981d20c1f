/*
 * Tests the keyboard light preview: KeyboardLightPreview drives a CBrevantoUSBDevice over a
 * simulated HID backend, and the tests read back per-zone preview colours and levels. The fixture
 * gives the device 170 zones, a clock that returns now_ and a connected channel. Each test sets a
 * light mode through SetLight, advances the preview with Step(ticks) and compares colours. Between
 * them the tests cover wheel spreading, speed thresholds, breathing phase, timed custom steps,
 * pausing, audio beats, zone-light overlays and full-grid coverage by every stepper.
 */
#include "devices/CBrevantoUSBDevice.h"
#include "lighting/KeyboardLightPreview.h"

#include "sim/SimHidBackend.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

namespace t47::test {
namespace {

using kbpreview::KeyPath;

// Picture and FillPicture walk every one of these zones, not just the keys on KeyPath.
constexpr int kZones = 170;

// Pairs a wheel colour with an alpha, so expected values read the same as preview colours.
LightColor Lit(Rgb colour, uint8_t alpha)
{
    return {colour.red, colour.green, colour.blue, alpha};
}

class KeyboardPreview : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        device_.SetLightZoneCount(kZones);
        // The clock only moves when a test adds to now_, which is what makes the custom-step
        // timing in milliseconds exact.
        device_.SetClock([this] { return now_; });
        device_.Channel().SetConnected(true);
    }

    // The returned reference lets a caller change more fields, but SetLight has already taken the
    // values. Callers therefore call Apply again afterwards, as the zone-mode and direction tests
    // do.
    LightSetting& Light(uint8_t mode, uint8_t speed = 4)
    {
        light_.mode = mode;
        light_.speed = speed;
        Apply();
        return light_;
    }
    void Apply() { device_.SetLight(light_); }

    /// Steps one tick at a time and returns the ticks after which key 51's colour changed.
    std::vector<int> TicksOfChange(int ticks, const std::function<void(int)>& beforeTick = {})
    {
        // Only key 51 is watched. beforeTick runs before each single-tick Step, so a test can
        // change input on every tick.
        std::vector<int> changes;
        LightColor last = device_.GetPreviewColour(51);
        for (int tick = 1; tick <= ticks; ++tick) {
            if (beforeTick)
                beforeTick(tick);
            preview_.Step(1);
            const LightColor now = device_.GetPreviewColour(51);
            if (now != last)
                changes.push_back(tick);
            last = now;
        }
        return changes;
    }

    std::vector<LightColor> Picture() const
    {
        std::vector<LightColor> colours;
        for (int zone = 0; zone < kZones; ++zone)
            colours.push_back(device_.GetPreviewColour(zone));
        return colours;
    }

    void FillPicture(LightColor colour)
    {
        for (int zone = 0; zone < kZones; ++zone)
            device_.SetPreviewColour(zone, colour);
    }

    sim::SimHidBackend backend_;
    CBrevantoUSBDevice device_{backend_};
    KeyboardLightPreview preview_{device_};
    // The default colour 200,100,50 is what the plain-wave test expects to see on every key.
    LightSetting light_{.brightness = 4, .red = 200, .green = 100, .blue = 50};
    int64_t now_ = 10000;
};

TEST_F(KeyboardPreview, ModeChangeSpreadsKeyColoursOverTheWheel)
{
    Light(45);
    preview_.Step(1); // the mode change prepares the state; the stepper waits for its threshold
    struct Case
    {
        int key;
        uint8_t colourIndex;
    };
    // After the preparing step each key holds its own wheel index. One more step moves every key
    // to index + 1, for example key 131 from 132 to ColourWheel[133] at alpha 255.
    const Case cases[] = {{0, 33}, {5, 6}, {6, 39}, {131, 132}};
    for (const Case& c : cases)
        EXPECT_EQ(preview_.KeyColourIndex(c.key), c.colourIndex) << "key " << c.key;

    // Mode 45 moves every key one wheel position per step from there.
    preview_.Step(1);
    for (const Case& c : cases)
        EXPECT_EQ(device_.GetPreviewColour(c.key), Lit(ColourWheel[c.colourIndex + 1], 255))
            << "key " << c.key;
}

TEST_F(KeyboardPreview, Mode46TakesItsWheelColourFromTheSecondZoneMode)
{
    struct Case
    {
        uint8_t zoneMode;
        size_t wheel;
    };
    // Zone modes 1, 2 and 3 pick wheel entries 25, 70 and 95, while 0 and 7 both fall back to 174.
    // At brightness 2 every key shows alpha 135.
    for (const Case& c : {Case{1, 25}, Case{2, 70}, Case{3, 95}, Case{0, 174}, Case{7, 174}}) {
        Light(46).brightness = 2;
        light_.zoneMode = c.zoneMode;
        Apply();
        preview_.Step(2);
        for (int key : {0, 51, 131})
            EXPECT_EQ(device_.GetPreviewColour(key), Lit(ColourWheel[c.wheel], 135))
                << "second zone " << int(c.zoneMode) << ", key " << key;
    }
}

// Each advance grows the covered set by one ring around the start key: 1 key, then 4, then 8.
TEST(KeyboardPreviewBitWave, RippleGrowsIntoARingAroundItsKey)
{
    const std::vector<std::set<int>> rings = {
        {51},
        {30, 50, 52, 72},
        {7, 29, 31, 49, 53, 71, 73, 92},
    };
    KeyboardPreviewBitWave wave;
    ASSERT_TRUE(wave.StartAtKey(51));
    for (size_t advances = 0; advances < rings.size(); ++advances) {
        std::set<int> covered;
        wave.ForEachCoveredKey([&](int key) { covered.insert(key); });
        EXPECT_EQ(covered, rings[advances]) << advances << " advances";
        wave.Advance();
    }
    EXPECT_FALSE(wave.StartAtKey(140)) << "keys off the grid start nothing";
}

// 400 passes of two ticks each. The wave must never be empty after a pass, and some key must still
// sit at level 255 after the last one.
TEST_F(KeyboardPreview, RipplesOfModes14And43KeepComingBack)
{
    for (uint8_t mode : {14, 43}) {
        Light(mode);
        int emptyPasses = 0;
        int lastLitKeys = 0;
        for (int pass = 0; pass < 400; ++pass) {
            preview_.Step(2);
            emptyPasses += preview_.BitWave().Empty() ? 1 : 0;
            lastLitKeys = 0;
            for (uint8_t key : KeyPath)
                lastLitKeys += device_.ZoneLevel(key) == 255 ? 1 : 0;
        }
        EXPECT_EQ(emptyPasses, 0) << "mode " << int(mode);
        EXPECT_GT(lastLitKeys, 0) << "mode " << int(mode);
    }
}

// In mode 29, with the background changed before every tick, key 51 changes only on every second
// tick whatever the speed. Modes 45 and 6 at speed 0 wait 20 and 12 ticks. At speed 5 their
// threshold is 0, so they change on each tick.
TEST_F(KeyboardPreview, VisualiserStepsWheneverMoreThanOneTickIsCounted)
{
    AudioLightSetting audio;
    audio.audioMode = 0;
    const auto newBackgroundEveryTick = [&](int tick) {
        audio.bkRed = static_cast<uint8_t>(tick);
        preview_.SetAudioSetting(audio);
    };
    for (uint8_t speed : {0, 2, 4}) {
        Light(29, speed);
        EXPECT_EQ(TicksOfChange(8, newBackgroundEveryTick), (std::vector<int>{2, 4, 6, 8}))
            << "speed " << int(speed);
    }
    // Other modes wait for their threshold.
    Light(45, 0);
    EXPECT_EQ(TicksOfChange(60), (std::vector<int>{20, 40, 60}));
    Light(6, 0).direction = 1;
    Apply();
    EXPECT_EQ(TicksOfChange(36), (std::vector<int>{12, 24, 36}));
    // Above speed 4 the rows hold 0: the stepper runs on every tick.
    for (uint8_t mode : {45, 6}) {
        Light(mode, 5);
        EXPECT_EQ(TicksOfChange(6), (std::vector<int>{1, 2, 3, 4, 5, 6})) << "mode " << int(mode);
    }
}

// Each case builds its own preview so the phase starts from scratch. Direction 0 wraps down from 0
// to 127, and direction 1 counts up. Alpha is BreathCurve[phase]×255/256, so phase 127 (curve
// value 0) gives alpha 0.
TEST_F(KeyboardPreview, BreathingPhaseWrapsBothWays)
{
    struct Case
    {
        uint8_t direction;
        std::vector<int> phases;
    };
    for (const Case& c : {Case{0, {127, 126, 125}}, Case{1, {1, 2, 3}}}) {
        KeyboardLightPreview preview(device_);
        Light(6).direction = c.direction;
        Apply();
        std::vector<int> phases;
        for (size_t i = 0; i < c.phases.size(); ++i) {
            preview.Step(1);
            phases.push_back(preview.Phase());
            EXPECT_EQ(device_.GetPreviewColour(51).alpha, BreathCurve[preview.Phase()] * 255 / 256);
        }
        EXPECT_EQ(phases, c.phases) << "direction " << int(c.direction);
    }
}

// Mode 11 with no custom steps overwrites the white fill with the default LightColor on every
// zone.
TEST_F(KeyboardPreview, CustomEffectWithoutStepsShowsEveryKeyDark)
{
    FillPicture({255, 255, 255, 255});
    Light(11);
    preview_.Step(1);
    EXPECT_EQ(Picture(), std::vector<LightColor>(kZones, LightColor{}));
}

// Steps of 100 ms red and 50 ms blue, timed from each step's first pass. Red at 100 ms elapsed is
// not yet over. At 101 ms it is drawn once more and the cursor moves to 1. Blue then lasts until
// 51 ms, after which the cursor wraps to 0.
TEST_F(KeyboardPreview, CustomStepAdvancesOnlyAfterItsTime)
{
    LedEffectStep red;
    red.light = {.mode = KeyboardPreviewEffectPlayer::kStatic, .brightness = 4, .red = 255};
    red.time = 100;
    LedEffectStep blue = red;
    blue.light.red = 0;
    blue.light.blue = 255;
    blue.time = 50;
    device_.SetCustomEffect({red, blue});
    Light(11);

    struct Case
    {
        int64_t laterMs;
        size_t cursorAfter;
        LightColor shown;
    };
    const Case cases[] = {
        {0, 0, {255, 0, 0, 255}},   // the step's time starts at its first pass
        {100, 0, {255, 0, 0, 255}}, // exactly its time: not yet
        {1, 1, {255, 0, 0, 255}},   // past its time: drawn once more, then the next step
        {0, 1, {0, 0, 255, 255}},   {50, 1, {0, 0, 255, 255}},
        {1, 0, {0, 0, 255, 255}}, // after the last step the first follows
        {0, 0, {255, 0, 0, 255}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Time adds up across cases, so each laterMs counts from the previous case.
        now_ += cases[i].laterMs;
        preview_.Step(1);
        EXPECT_EQ(preview_.EffectCursor(), cases[i].cursorAfter) << "case " << i;
        EXPECT_EQ(device_.GetPreviewColour(51), cases[i].shown) << "case " << i;
    }
}

// Holding, disconnecting, or both must freeze the picture and the active mode, even through a mode
// change. After release one Step(2) takes up mode 46 and the picture changes.
TEST_F(KeyboardPreview, NoWorkWhileHeldOrDisconnected)
{
    struct Case
    {
        bool hold;
        bool connected;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}, Case{true, false}}) {
        Light(45);
        preview_.Step(2);
        const std::vector<LightColor> before = Picture();
        device_.Channel().SetPreviewHold(c.hold);
        device_.Channel().SetConnected(c.connected);
        EXPECT_TRUE(preview_.Paused());
        Light(46); // not even a mode change is taken up
        for (int i = 0; i < 20; ++i)
            preview_.Step(2);
        EXPECT_EQ(Picture(), before) << "hold " << c.hold << ", connected " << c.connected;
        EXPECT_EQ(preview_.ActiveMode(), 45);

        device_.Channel().SetPreviewHold(false);
        device_.Channel().SetConnected(true);
        preview_.Step(2);
        EXPECT_EQ(preview_.ActiveMode(), 46);
        EXPECT_NE(Picture(), before);
    }
}

TEST_F(KeyboardPreview, BeatsStartARippleAtKey51)
{
    AudioLightSetting audio;
    audio.audioMode = 2;
    preview_.SetAudioSetting(audio);
    struct Case
    {
        int32_t level;
        int spectraToBeat; // 0: never
    };
    // Each loud spectrum adds 25 - mean height × 25 / 600 to the accumulator; a beat at 71.
    for (const Case& c : {Case{2000, 3}, Case{1000, 6}, Case{INT32_MAX, 15}, Case{0, 0}}) {
        // Going to mode 28 and back to 29 makes each case start from a fresh mode change.
        Light(28);
        preview_.Step(2);
        Light(29);
        preview_.Step(2);
        // Example: at level 2000 the beat comes after 3 spectra, so each one adds at least 24,
        // since two spectra could reach only 50 of the 71. At level 0 no beat comes within 20
        // spectra.
        const std::vector<int32_t> spectrum(500, c.level);
        int beatAt = 0;
        for (int spectra = 1; spectra <= 20 && beatAt == 0; ++spectra) {
            preview_.OnAudioSpectrum(spectrum);
            preview_.Step(2);
            if (device_.ZoneLevel(KeyboardLightPreview::kBeatKey) == 255)
                beatAt = spectra;
        }
        EXPECT_EQ(beatAt, c.spectraToBeat) << "level " << c.level;
    }
}

// Key 51 gets a present static zone entry, and after the pass it shows that entry's colour at full
// alpha. Key 52 keeps mode 46's default wheel entry 174, since zone mode 0 picks it.
TEST_F(KeyboardPreview, ZoneLightsDrawOverTheModeAfterEveryPass)
{
    Light(46);
    LightSetting entry{
        .mode = KeyboardPreviewZoneLights::kStatic, .brightness = 4, .red = 1, .green = 2, .blue = 3};
    entry.present = 1;
    device_.SetZoneLight(51, entry);
    preview_.Step(2);
    EXPECT_EQ(device_.GetPreviewColour(51), (LightColor{1, 2, 3, 255}));
    EXPECT_EQ(device_.GetPreviewColour(52), Lit(ColourWheel[174], 255));
}

// Over eight steps of four ticks, multicolour waves must show more than 10 distinct RGB colours on
// the path. Single-colour waves show only the light's own 200,100,50, and only the alpha varies.
TEST_F(KeyboardPreview, ColourfulWavesShowTheWheelAcrossTheColumnsAndPlainOnesTheColour)
{
    for (uint8_t mode : {1, 2}) {
        for (uint8_t multi : {0, 1}) {
            Light(mode).multiColor = multi;
            Apply();
            std::set<std::tuple<uint8_t, uint8_t, uint8_t>> colours;
            for (int step = 0; step < 8; ++step) {
                preview_.Step(4);
                for (uint8_t key : KeyPath) {
                    const LightColor colour = device_.GetPreviewColour(key);
                    colours.insert({colour.red, colour.green, colour.blue});
                }
            }
            if (multi != 0)
                EXPECT_GT(colours.size(), 10u) << "mode " << int(mode);
            else
                EXPECT_EQ(colours, (std::set<std::tuple<uint8_t, uint8_t, uint8_t>>{{200, 100, 50}}))
                    << "mode " << int(mode);
        }
    }
}

// Every key is filled with a sentinel before one Step(2). A key that still holds it was skipped by
// that mode's stepper. ASSERT stops at the first such key.
TEST_F(KeyboardPreview, EveryStepperPaintsEveryKeyOfTheGrid)
{
    const std::vector<uint8_t> modes = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 13, 14, 15, 16, 17, 18, 19,
                                        20, 21, 23, 26, 27, 28, 29, 30, 36, 40, 41, 42, 43, 44, 45, 46};
    const LightColor sentinel{1, 2, 3, 4};
    for (uint8_t mode : modes)
        for (uint8_t multi : {0, 1}) {
            Light(mode).multiColor = multi;
            light_.brightness = 2;
            Apply();
            FillPicture(sentinel);
            preview_.Step(2);
            for (uint8_t key : KeyPath)
                ASSERT_NE(device_.GetPreviewColour(key), sentinel)
                    << "mode " << int(mode) << ", key " << int(key);
        }
}

// Mode 13 runs 462 steps in all. At brightness 4 every path key ends at the light colour with
// alpha 255×255/256, which is 254.
TEST_F(KeyboardPreview, PathShowLightsTheWholePathAfterItsLaps)
{
    Light(13);
    // Six laps over 132, 110, ... 22 keys, each leaving its last 22 keys lit.
    for (int step = 0; step < 132 + 110 + 88 + 66 + 44 + 22; ++step)
        preview_.Step(2);
    for (uint8_t key : KeyPath)
        ASSERT_EQ(device_.GetPreviewColour(key), (LightColor{200, 100, 50, 255 * 255 / 256}))
            << "key " << int(key);
}

} // namespace
} // namespace t47::test
