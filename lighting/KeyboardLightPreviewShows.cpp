// The keyboard preview's ripples, its two shows and the key-reactive modes. The keyboard runs
// these effects from key presses and its own choreography; the picture has no key events, so the
// previews here play pretend presses and fixed choreographies over the key grid instead.

#include "lighting/KeyboardLightPreview.h"

#include <cstdlib>

namespace t47 {

using namespace kbpreview;

namespace {

// Colour indexes are picked below this bound, the index range of ColourWheel as the visualisers
// use it.
constexpr int kWheelSize = 192;

// Ripples: the columns where ripples of modes 14 and 43 start again once the last one has gone.
constexpr int kCentreRippleColumn = 9;
constexpr int kLeftRippleColumn = 1;
constexpr int kRightRippleColumn = kColumns - 1;
// ColumnBits is compared whole against these masks, so a match means the ripple has left every
// other place of its column: bit 0 is the top row, kPastLastRow the place below the last row.
constexpr uint8_t kTopRowBit = 1u << 0;
constexpr uint8_t kPastLastRowBit = 1u << KeyboardPreviewBitWave::kPastLastRow;

// The show of mode 13.
enum PathShowStage { kRunLaps, kUnwind, kRings, kRingPulse, kFinalRipple };
constexpr int kLapKeys = 22;
// Each lap of mode 13 ends 22 keys earlier than the one before, so this many laps fit before the
// lapEnd of the next lap would reach zero.
constexpr int kLaps = kGridKeyCount / kLapKeys;
constexpr uint8_t kRunLevel = 254;
constexpr std::array<uint8_t, 2> kPulseRings = {10, 11};
constexpr int kRingPulses = 3;
// A pulse reads PulseCurve at step times 8, so kPulseSteps times 8 never passes the curve's end
// and the index stays in range.
constexpr int kPulseStride = 8; // PulseCurve walked 8 values a step: 14 steps a pulse
constexpr int kPulseSteps = static_cast<int>(PulseCurve.size()) / kPulseStride;
// Each blink takes two steps, one at 255 and one at 0, so the blinking lasts 2 * kRingBlinks steps
// after the pulses.
constexpr int kRingBlinks = 10;
constexpr int kFinalRippleSteps = 21;
constexpr int kShowRippleKey = 51;
// keyStates_ value of a key that mode 13 holds lit at 255 until the unwind clears it.
constexpr uint8_t kFixedKey = 1;

// The show of mode 44.
enum SparkShowStage { kSparks, kPairs, kSparkRipple };
// Mode 44 runs kSparkSteps steps of sparks, then kSparkSteps steps of mirrored pairs, then a
// ripple from key 52.
constexpr int kSparkSteps = 20;
constexpr int kSparksPerStep = 6;
constexpr int kSparkRippleKey = 52;
constexpr int kSparkRippleLastKey = 124;

// Pretend presses of the key-reactive previews: one every so many steps.
constexpr int kGlowPressEvery = 3;
constexpr int kCrossPressEvery = 10;
constexpr int kRipplePressEvery = 16;
constexpr int kStreakPressEvery = 8;
constexpr int kSplashPressEvery = 6;
// The four neighbours of a splashed key light to this level; the pressed key itself lights to 255.
constexpr uint8_t kSplashEdgeLevel = 160;

/// Steps between two keys of the grid, columns plus rows.
constexpr int GridDistance(int keyA, int keyB)
{
    const GridPlace a = KeyPlace[static_cast<size_t>(keyA)];
    const GridPlace b = KeyPlace[static_cast<size_t>(keyB)];
    // Manhattan distance without std::abs so it stays constexpr; for example column 3 row 1
    // against column 7 row 4 gives 4 + 3 = 7.
    const int across = a.column > b.column ? a.column - b.column : b.column - a.column;
    const int down = a.row > b.row ? a.row - b.row : b.row - a.row;
    return across + down;
}

} // namespace

bool KeyboardLightPreview::PressDue(int every)
{
    // True on the call that finds the counter at 0, then once every `every` calls: with every 3
    // the counter goes 0 (due), 1, 2, 0 (due). It shares stageCounter_ with the other steppers.
    const bool due = stageCounter_ == 0;
    stageCounter_ = (stageCounter_ + 1) % every;
    return due;
}

void KeyboardLightPreview::NextStage(int stage)
{
    stage_ = stage;
    // Callers that need another start value set stageCounter_ after this call, as PathShowRun does
    // for the unwind.
    stageCounter_ = 0;
}

// --- ripples -------------------------------------------------------------------------------------

void KeyboardLightPreview::StepCentreRipples(const Frame& frame)
{
    // Fading first means that keys lit later in this step keep their full level until the next
    // pass.
    FadeKeys(14);
    // A ripple that has left everything but the top row or the place below the last row of its
    // column comes back from there.
    const uint8_t bits = bitWave_.ColumnBits(kCentreRippleColumn);
    if (bits == kTopRowBit || bits == kPastLastRowBit)
        bitWave_.Start(kCentreRippleColumn, bits == kTopRowBit ? 0 : KeyboardPreviewBitWave::kPastLastRow);
    // The post-increment makes the ripple move on every second step only, starting with the second
    // step.
    if (stageCounter_++ % 2 == 1)
        bitWave_.Advance();
    // Keys are covered after the advance here, so the newly reached places light in the same step.
    CoverRippledKeys(frame);
    PaintLevels(frame);
}

void KeyboardLightPreview::StepEdgeRipples(const Frame& frame)
{
    // Every key fades, also those outside KeyOrder: a key that only lights would stay lit.
    FadeKeys(43);
    // The left ripple restarts from the top row, the right one from below the last row; each
    // restarts only once it has nothing left but that start place.
    if (bitWave_.ColumnBits(kLeftRippleColumn) == kTopRowBit)
        bitWave_.Start(kLeftRippleColumn, 0);
    if (bitWave_.ColumnBits(kRightRippleColumn) == kPastLastRowBit)
        bitWave_.Start(kRightRippleColumn, KeyboardPreviewBitWave::kPastLastRow);
    bitWave_.Advance();
    CoverRippledKeys(frame);
    PaintLevels(frame);
}

// --- the show of mode 13 ----------------------------------------------------------------------------

void KeyboardLightPreview::StepPathShow(const Frame& frame)
{
    FadeKeys(13);
    switch (stage_) {
    case kRunLaps:
        PathShowRun(frame);
        break;
    case kUnwind:
        PathShowUnwind(frame);
        break;
    case kRings:
        PathShowRings(frame);
        break;
    case kRingPulse:
        PathShowPulse(frame);
        break;
    default:
        PathShowRipple(frame);
        break;
    }
    // Fixed keys are set back to 255 after the stage has drawn, so FadeKeys never dims them while
    // the show runs.
    for (uint8_t key : KeyPath)
        if (keyStates_[key] == kFixedKey)
            device_.SetZoneLevel(key, 255);
    PaintLevels(frame);
}

void KeyboardLightPreview::PathShowRun(const Frame& frame)
{
    // Each lap runs one key further per step up to the part already lit, then leaves its last
    // 22 keys lit.
    const int lapEnd = kGridKeyCount - kLapKeys * lap_;
    // With N keys in the grid, lap 0 lights KeyPath[0] to KeyPath[N-1], one per step, and then
    // fixes N-22 to N-1; lap 1 runs to N-22 and fixes N-44 to N-23.
    LightKey(KeyPath[static_cast<size_t>(stageCounter_)], kRunLevel, frame);
    if (++stageCounter_ < lapEnd)
        return;
    for (int i = lapEnd - kLapKeys; i < lapEnd; ++i)
        keyStates_[KeyPath[static_cast<size_t>(i)]] = kFixedKey;
    stageCounter_ = 0;
    if (++lap_ == kLaps) {
        NextStage(kUnwind);
        // The unwind pre-decrements, so starting at kGridKeyCount it clears the last path key
        // first and index 0 last.
        stageCounter_ = kGridKeyCount;
    }
}

void KeyboardLightPreview::PathShowUnwind(const Frame&)
{
    // Clearing only the fixed state lets the key fade through FadeKeys instead of going dark at
    // once.
    keyStates_[KeyPath[static_cast<size_t>(--stageCounter_)]] = 0;
    if (stageCounter_ == 0)
        NextStage(kRings);
}

void KeyboardLightPreview::PathShowRings(const Frame& frame)
{
    // Ring stageCounter_ lights this step, ring 0 first, one ring per step until kRingCount.
    for (uint8_t key : KeyPath)
        if (KeyRing[key] == stageCounter_)
            LightKey(key, kRunLevel, frame);
    if (++stageCounter_ == kRingCount)
        NextStage(kRingPulse);
}

void KeyboardLightPreview::PathShowPulse(const Frame&)
{
    constexpr int kPulseEnd = kRingPulses * kPulseSteps;
    uint8_t level = 0;
    if (stageCounter_ < kPulseEnd)
        level = PulseCurve[static_cast<size_t>(stageCounter_ % kPulseSteps * kPulseStride)];
    else
        level = (stageCounter_ - kPulseEnd) % 2 == 0 ? 255 : 0;
    // Levels are set directly, not through LightKey, so the pulse keeps each key's colour index
    // and overrides this step's fade.
    for (uint8_t key : KeyPath)
        if (KeyRing[key] == kPulseRings[0] || KeyRing[key] == kPulseRings[1])
            device_.SetZoneLevel(key, level);
    if (++stageCounter_ == kPulseEnd + 2 * kRingBlinks) {
        NextStage(kFinalRipple);
        // The final ripple starts at key 51 with stageCounter_ already zeroed by NextStage.
        bitWave_.StartAtKey(kShowRippleKey);
    }
}

void KeyboardLightPreview::PathShowRipple(const Frame& frame)
{
    CoverRippledKeys(frame);
    bitWave_.Advance();
    if (++stageCounter_ < kFinalRippleSteps)
        return;
    // After the ripple the show clears all its state and starts over at lap 0, so mode 13 loops
    // without end.
    bitWave_.Clear();
    keyStates_.fill(0);
    lap_ = 0;
    NextStage(kRunLaps);
}

// --- the show of mode 44 --------------------------------------------------------------------------

void KeyboardLightPreview::StepSparkShow(const Frame& frame)
{
    FadeKeys(44);
    const auto spark = [&](int key) {
        device_.SetZoneLevel(key, 255);
        if (frame.multiColour)
            colourIndexes_[static_cast<size_t>(key)] = static_cast<uint8_t>(RandomBelow(kWheelSize));
    };
    switch (stage_) {
    case kSparks:
        for (int i = 0; i < kSparksPerStep; ++i)
            spark(RandomGridKey());
        if (++stageCounter_ == kSparkSteps)
            NextStage(kPairs);
        break;
    case kPairs: {
        // A key and its mirror image across the middle of the grid.
        const int key = RandomGridKey();
        const GridPlace place = KeyPlace[static_cast<size_t>(key)];
        spark(key);
        // A key whose mirror place holds no key sparks alone; a key whose column is its own mirror
        // is sparked twice, and with the multi-colour flag it takes a second random colour.
        if (const uint8_t mirror = KeyAt(kColumns - 1 - place.column, place.row); mirror != kNoKey)
            spark(mirror);
        if (++stageCounter_ == kSparkSteps) {
            NextStage(kSparkRipple);
            bitWave_.StartAtKey(kSparkRippleKey);
        }
        break;
    }
    default:
        bitWave_.ForEachCoveredKey(spark);
        bitWave_.Advance();
        // The ripple stage ends one step after its counter passes the grid distance from key 52 to
        // key 124, and the sparks start again.
        if (++stageCounter_ > GridDistance(kSparkRippleKey, kSparkRippleLastKey)) {
            bitWave_.Clear();
            NextStage(kSparks);
        }
        break;
    }
    PaintLevels(frame);
}

// --- key sequence ------------------------------------------------------------------------------------

void KeyboardLightPreview::StepKeySequence(const Frame& frame)
{
    FadeKeys(13);
    device_.SetZoneLevel(OrderedKeys[static_cast<size_t>(stageCounter_)], kRunLevel);
    // Unlike the waves, this one runs backwards when the direction flag is set.
    const bool backward = frame.light.direction != 0;
    const int count = kOrderedKeyCount;
    // Adding count - 1 keeps the backward step non-negative before the modulo: with count 10,
    // index 0 goes to 9.
    stageCounter_ = backward ? (stageCounter_ + count - 1) % count : (stageCounter_ + 1) % count;
    PaintLevels(frame);
}

// --- key-reactive previews ----------------------------------------------------------------------------

void KeyboardLightPreview::StepPressGlow(const Frame& frame)
{
    FadeKeys(8);
    if (PressDue(kGlowPressEvery))
        LightKey(RandomGridKey(), 255, frame);
    PaintLevels(frame);
}

void KeyboardLightPreview::StepPressCross(const Frame& frame)
{
    FadeKeys(9);
    if (PressDue(kCrossPressEvery)) {
        const GridPlace place = KeyPlace[static_cast<size_t>(RandomGridKey())];
        // Every key of the cross takes one colour index, the next running colour with the
        // multi-colour flag, else 0.
        const uint8_t colour = frame.multiColour ? NextRunningColour(frame) : 0;
        for (uint8_t key : KeyPath)
            if (KeyPlace[key].column == place.column || KeyPlace[key].row == place.row) {
                device_.SetZoneLevel(key, 255);
                colourIndexes_[key] = colour;
            }
    }
    PaintLevels(frame);
}

void KeyboardLightPreview::StepPressRipple(const Frame& frame)
{
    FadeKeys(10);
    if (PressDue(kRipplePressEvery))
        bitWave_.StartAtKey(RandomGridKey());
    CoverRippledKeys(frame);
    bitWave_.Advance();
    PaintLevels(frame);
}

void KeyboardLightPreview::StepPressStreaks(const Frame& frame)
{
    FadeKeys(16);
    if (PressDue(kStreakPressEvery)) {
        const GridPlace place = KeyPlace[static_cast<size_t>(RandomGridKey())];
        // A press takes the first free slot; with all eight streaks busy the press is dropped.
        for (Streak& streak : streaks_)
            if (streak.reach < 0) {
                streak = {place.column, place.row, 0};
                break;
            }
    }
    for (Streak& streak : streaks_) {
        if (streak.reach < 0)
            continue;
        // At reach 0 both ends are the pressed key, which lights twice; places where KeyAt gives
        // kNoKey are skipped.
        for (int column : {streak.column - streak.reach, streak.column + streak.reach})
            if (const uint8_t key = KeyAt(column, streak.row); key != kNoKey)
                LightKey(key, 255, frame);
        ++streak.reach;
        // The slot frees once both ends are past the grid: from column 20 of 23 columns the streak
        // lights reach 0 to 20 and frees when reach becomes 21.
        if (streak.column - streak.reach < 0 && streak.column + streak.reach >= kColumns)
            streak.reach = -1;
    }
    PaintLevels(frame);
}

void KeyboardLightPreview::StepPressSplash(const Frame& frame)
{
    FadeKeys(40);
    if (PressDue(kSplashPressEvery)) {
        const int key = RandomGridKey();
        const GridPlace place = KeyPlace[static_cast<size_t>(key)];
        const auto colour = static_cast<uint8_t>(RandomBelow(kWheelSize));
        const auto splash = [&](int column, int row, uint8_t level) {
            if (const uint8_t at = KeyAt(column, row); at != kNoKey) {
                // std::max keeps a brighter level a key already had, but every splashed key still
                // takes the new colour.
                device_.SetZoneLevel(at, std::max(level, device_.ZoneLevel(at)));
                colourIndexes_[at] = colour;
            }
        };
        splash(place.column, place.row, 255);
        splash(place.column - 1, place.row, kSplashEdgeLevel);
        splash(place.column + 1, place.row, kSplashEdgeLevel);
        splash(place.column, place.row - 1, kSplashEdgeLevel);
        splash(place.column, place.row + 1, kSplashEdgeLevel);
    }
    PaintLevels(frame);
}

} // namespace t47
