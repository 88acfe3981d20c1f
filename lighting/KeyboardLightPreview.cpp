/*
 * Animates the keyboard's light preview. Step takes a batch of ticks and resets and prepares the
 * per-mode state whenever the device's mode changes or a restart was requested. It then runs the
 * mode's stepper from kModeSteppers once enough ticks have gathered; modes without a stepper go to
 * effectPlayer_. Steppers paint keys through device_.SetPreviewColour and keep their state in
 * phase_, colourIndexes_, keyCounters_, bitWave_ and the device's zone levels, several of which
 * are shared between modes. Each Step ends with zoneLights_.Apply.
 */
#include "lighting/KeyboardLightPreview.h"

#include <algorithm>

namespace t47 {

using namespace kbpreview;

namespace {

constexpr int kWheelSize = 192;
constexpr uint8_t kWaveSteps = 96;
constexpr uint8_t kBreathSteps = 128;
// Caps tickCounter_, so many ticks without a step cannot overflow it.
constexpr int kTickCounterCap = 1 << 20;
constexpr unsigned kRandomStart = 20240601u;

// Spacing of the waves along their axis, in curve or wheel steps.
constexpr int kColumnWaveSpacing = 7;
constexpr int kCrestWaveSpacing = 25;
constexpr int kRingWaveSpacing = 11;
constexpr int kColourRunSpacing = 5;
constexpr int kRingColourSpacing = 12;
constexpr int kBreathColumnSpacing = 7;
constexpr int kRowWaveSpacing = 4;
constexpr int kRowColourSpacing = 24;

constexpr uint8_t kFlareStep = 2;
constexpr int kSparklesPerStep = 6;
constexpr int kPulseSpacing = 4;
constexpr Rgb kWhite = {255, 255, 255};

/// The initial colour spread: key i takes colour index 33 × (i + 1) modulo 192.
constexpr uint8_t SpreadColourIndex(int key)
{
    // For example, key 0 gets 33 and key 5 gets 198 mod 192 = 6.
    return static_cast<uint8_t>(33 * (key + 1) % kWheelSize);
}

/// The wheel colour of mode 46 for each second-zone mode.
constexpr uint8_t ZoneWheelIndex(uint8_t zoneMode)
{
    // Zone mode 1 gives 25, 2 gives 70, 3 gives 95, and any other value gives 174.
    switch (zoneMode) {
    case 1:
        return 25;
    case 2:
        return 70;
    case 3:
        return 95;
    default:
        return 174;
    }
}

uint8_t ClampToByte(int32_t value)
{
    return static_cast<uint8_t>(std::clamp<int32_t>(value, 0, 255));
}

} // namespace

// clang-format off
const std::array<KeyboardLightPreview::ModeStepper, 33> KeyboardLightPreview::kModeSteppers = {{
    {1, &KeyboardLightPreview::StepColumnWave},
    {2, &KeyboardLightPreview::StepCrestWave},
    {3, &KeyboardLightPreview::StepRingWave},
    {4, &KeyboardLightPreview::StepColourRun},
    {5, &KeyboardLightPreview::StepStatic},
    {6, &KeyboardLightPreview::StepBreathing},
    {7, &KeyboardLightPreview::StepGradient},
    {8, &KeyboardLightPreview::StepPressGlow},
    {9, &KeyboardLightPreview::StepPressCross},
    {10, &KeyboardLightPreview::StepPressRipple},
    {13, &KeyboardLightPreview::StepPathShow},
    {14, &KeyboardLightPreview::StepCentreRipples},
    {15, &KeyboardLightPreview::StepFlares},
    {16, &KeyboardLightPreview::StepPressStreaks},
    {17, &KeyboardLightPreview::StepSparkle},
    {18, &KeyboardLightPreview::StepPulse},
    {19, &KeyboardLightPreview::StepRowWave},
    {20, &KeyboardLightPreview::StepFlaresOwnCounter},
    {21, &KeyboardLightPreview::StepCustomColours},
    {23, &KeyboardLightPreview::StepFlash},
    {26, &KeyboardLightPreview::StepFourColourBreathing},
    {27, &KeyboardLightPreview::StepFourColourFlash},
    {28, &KeyboardLightPreview::StepOff},
    {kAudioVisualiserMode, &KeyboardLightPreview::StepVisualiser},
    {30, &KeyboardLightPreview::StepRecorderColour},
    {36, &KeyboardLightPreview::StepKeySequence},
    {40, &KeyboardLightPreview::StepPressSplash},
    {41, &KeyboardLightPreview::StepRowColours},
    {42, &KeyboardLightPreview::StepColourCycle},
    {43, &KeyboardLightPreview::StepEdgeRipples},
    {44, &KeyboardLightPreview::StepSparkShow},
    {45, &KeyboardLightPreview::StepOwnColours},
    {46, &KeyboardLightPreview::StepZoneColour},
}};
// clang-format on

KeyboardLightPreview::KeyboardLightPreview(PreviewTarget& device)
    : device_(device), effectPlayer_(device), zoneLights_(device), random_(kRandomStart)
{
}

KeyboardLightPreview::Stepper KeyboardLightPreview::FindStepper(int mode)
{
    // A linear search of kModeSteppers. A mode missing from the table gives nullptr, and Step then
    // hands its ticks to effectPlayer_.
    for (const ModeStepper& entry : kModeSteppers)
        if (entry.mode == mode)
            return entry.stepper;
    return nullptr;
}

KeyboardLightPreview::Frame KeyboardLightPreview::MakeFrame(const LightSetting& light)
{
    Frame frame;
    frame.light = light;
    // Brightness is scaled once here, so every stepper uses the same value.
    frame.brightness = ScaledBrightness(light.brightness);
    frame.colour = {light.red, light.green, light.blue};
    frame.multiColour = light.multiColor != 0;
    frame.forward = light.direction != 0;
    return frame;
}

// --- pacing ------------------------------------------------------------------------------------

bool KeyboardLightPreview::Paused() const
{
    return device_.PreviewPaused();
}

void KeyboardLightPreview::Step(int ticks)
{
    // Zero or negative ticks, or a paused preview, change nothing, not even the mode.
    if (ticks <= 0 || Paused())
        return;
    const LightSetting light = device_.CurrentLight();
    // exchange clears the restart request as it reads it, so one request resets the mode once.
    const bool restart = restart_.exchange(false);
    if (restart || light.mode != activeMode_) {
        // PreviewMode0 clears the shared state first, so InitialiseMode works on zeroed counters.
        // phase_ is not cleared and carries over into the new mode.
        PreviewMode0();
        InitialiseMode(light.mode);
        activeMode_ = light.mode;
    }
    if (audio_.TakeBeat())
        bitWave_.StartAtKey(kBeatKey);

    // Ticks add up across calls until a step is due.
    tickCounter_ = std::min(tickCounter_ + ticks, kTickCounterCap);
    const Stepper stepper = FindStepper(light.mode);
    if (stepper == nullptr) {
        // Modes played by effectPlayer_ keep no tick count of their own.
        tickCounter_ = 0;
        effectPlayer_.Pass(ticks);
    } else {
        // The visualiser follows the sound as closely as the clock allows, whatever the speed.
        const bool due = light.mode == kAudioVisualiserMode
                             ? tickCounter_ > 1
                             : tickCounter_ >= StepThreshold(ThresholdRow(light.mode), light.speed);
        // Ticks beyond the threshold are dropped, because the counter restarts at 0 rather than at
        // the remainder.
        if (due) {
            tickCounter_ = 0;
            (this->*stepper)(MakeFrame(light));
        }
    }
    zoneLights_.Apply();
}

void KeyboardLightPreview::PreviewMode0()
{
    runningColour_ = 0;
    stage_ = 0;
    stageCounter_ = 0;
    lap_ = 0;
    // Zone levels live on the device and are reset there.
    device_.ResetZoneLevels();
    colourIndexes_.fill(0);
    keyStates_.fill(0);
    keyCounters_.fill(0);
    bitWave_.Clear();
    barRows_.fill(0);
    streaks_.fill({});
    // effectPlayer_ restarts too, so a mode without a stepper plays from its start.
    effectPlayer_.Restart();
    audio_.TakeBeat(); // a beat heard in another mode does not ripple in this one
}

void KeyboardLightPreview::InitialiseMode(int mode)
{
    switch (mode) {
    case 13:
        // The show walks KeyPath: each key remembers its place on it.
        for (size_t i = 0; i < KeyPath.size(); ++i)
            keyCounters_[KeyPath[i]] = static_cast<uint8_t>(i);
        break;
    // For example, the third key in the order starts at counter 8, taken modulo the pulse curve's
    // length.
    case 18:
        // Pulses start staggered along KeyOrder, so they travel along the rows.
        for (size_t i = 0; i < OrderedKeys.size(); ++i)
            keyCounters_[OrderedKeys[i]] = static_cast<uint8_t>(i * kPulseSpacing % PulseCurve.size());
        break;
    case 14:
        bitWave_.Start(9, KeyboardPreviewBitWave::kPastLastRow);
        break;
    case 43:
        bitWave_.Start(1, 0);
        break;
    case 15:
    case 20:
        // Modes 15 and 20 start every key at a random colour and a random level, so the flares are
        // out of step. Mode 15 keeps the level in the device's zone levels, which StepFlares reads
        // back; mode 20 keeps it in keyCounters_, which StepFlaresOwnCounter reads.
        for (int key = 0; key < kCatalogueSize; ++key) {
            colourIndexes_[key] = static_cast<uint8_t>(RandomBelow(kWheelSize));
            const auto level = static_cast<uint8_t>(RandomBelow(kWheelSize));
            if (mode == 15)
                device_.SetZoneLevel(key, level);
            else
                keyCounters_[key] = level;
        }
        break;
    case 21:
        break; // the keyboard loads the custom group's colours into the preview itself
    default:
        // Every other mode starts from the spread colours, which StepOwnColours then turns.
        for (int key = 0; key < kCatalogueSize; ++key)
            colourIndexes_[key] = SpreadColourIndex(key);
        break;
    }
}

uint8_t KeyboardLightPreview::KeyColourIndex(int key) const
{
    // Keys outside the catalogue read index 0.
    return key >= 0 && key < kCatalogueSize ? colourIndexes_[static_cast<size_t>(key)] : 0;
}

// --- drawing helpers -----------------------------------------------------------------------------

void KeyboardLightPreview::Paint(int key, Rgb colour, uint8_t alpha)
{
    device_.SetPreviewColour(key, {colour.red, colour.green, colour.blue, alpha});
}

void KeyboardLightPreview::PaintLevel(int key, Rgb colour, uint8_t level, const Frame& frame)
{
    // For example, brightness 200 and level 128 give alpha 100.
    Paint(key, colour, static_cast<uint8_t>(frame.brightness * level / 256));
}

Rgb KeyboardLightPreview::KeyColour(int key, const Frame& frame) const
{
    // Multicolour takes the key's own wheel colour; otherwise every key gets the setting's single
    // colour.
    return frame.multiColour ? ColourWheel[KeyColourIndex(key) % kWheelSize] : frame.colour;
}

void KeyboardLightPreview::PaintLevels(const Frame& frame)
{
    for (uint8_t key : KeyPath)
        PaintLevel(key, KeyColour(key, frame), device_.ZoneLevel(key), frame);
}

void KeyboardLightPreview::DarkenKeysOffOrder()
{
    // Keys on KeyPath that have no place in KeyOrder are painted dark, so steppers that walk only
    // OrderedKeys leave no stale colour on them.
    for (uint8_t key : KeyPath)
        if (KeyOrderPosition[key] == kNone)
            Paint(key, {0, 0, 0}, 0);
}

void KeyboardLightPreview::FadeKeys(int mode)
{
    for (uint8_t key : KeyPath)
        device_.StepZoneLevel(key, mode);
}

uint8_t KeyboardLightPreview::NextRunningColour(const Frame& frame)
{
    runningColour_ = StepWrap(frame.forward, kWheelSize, runningColour_, 1);
    return runningColour_;
}

void KeyboardLightPreview::LightKey(int key, uint8_t level, const Frame& frame)
{
    device_.SetZoneLevel(key, level);
    // In multicolour each lit key takes the next running colour, so keys lit one after another get
    // neighbouring wheel colours.
    if (frame.multiColour)
        colourIndexes_[static_cast<size_t>(key)] = NextRunningColour(frame);
}

void KeyboardLightPreview::CoverRippledKeys(const Frame& frame)
{
    // Every key the bit wave covers is lit at full level.
    bitWave_.ForEachCoveredKey([&](int key) { LightKey(key, 255, frame); });
}

int KeyboardLightPreview::RandomBelow(int bound)
{
    // bound must be above 0; the result is random_'s value modulo bound.
    return static_cast<int>(random_() % static_cast<unsigned>(bound));
}

int KeyboardLightPreview::RandomGridKey()
{
    // Only the first kGridKeyCount keys of KeyPath can be picked.
    return KeyPath[static_cast<size_t>(RandomBelow(kGridKeyCount))];
}

// --- waves -------------------------------------------------------------------------------------

Rgb KeyboardLightPreview::ColumnColour(int column, const Frame& frame) const
{
    if (!frame.multiColour)
        return frame.colour;
    // Colourful: the colour wheel laid across the columns, travelling with the wave.
    const int position = column * kWheelSize / kColumns + phase_ * kWheelSize / kWaveSteps;
    return ColourWheel[static_cast<size_t>(position % kWheelSize)];
}

void KeyboardLightPreview::StepColumnWave(const Frame& frame)
{
    phase_ = StepWrap(frame.forward, kWaveSteps, phase_, 1);
    for (int column = 0; column < kColumns; ++column) {
        // Columns are seven curve steps apart: at phase 10, column 2 reads WaveCurve[25].
        const uint8_t level = WaveCurve[(phase_ + 1 + kColumnWaveSpacing * column) % kWaveSteps];
        const Rgb colour = ColumnColour(column, frame);
        for (uint8_t key : KeyGrid[static_cast<size_t>(column)])
            if (key != kNoKey)
                PaintLevel(key, colour, level, frame);
    }
}

void KeyboardLightPreview::StepCrestWave(const Frame& frame)
{
    phase_ = StepWrap(frame.forward, kWaveSteps, phase_, 1);
    for (int column = 0; column < kColumns; ++column) {
        // Same pattern as the column wave, but with CrestCurve and 25 steps between columns.
        const uint8_t level = CrestCurve[(phase_ + 1 + kCrestWaveSpacing * column) % kWaveSteps];
        const Rgb colour = ColumnColour(column, frame);
        for (uint8_t key : KeyGrid[static_cast<size_t>(column)])
            if (key != kNoKey)
                PaintLevel(key, colour, level, frame);
    }
}

void KeyboardLightPreview::StepRingWave(const Frame& frame)
{
    phase_ = StepWrap(frame.forward, kWaveSteps, phase_, 1);
    for (uint8_t key : KeyPath) {
        // Keys light by their ring number, 11 curve steps per ring, always in white whatever the
        // setting's colour.
        const uint8_t level = WaveCurve[(phase_ + 1 + kRingWaveSpacing * KeyRing[key]) % kWaveSteps];
        PaintLevel(key, kWhite, level, frame);
    }
}

void KeyboardLightPreview::StepColourRun(const Frame& frame)
{
    phase_ = StepWrap(frame.forward, kWheelSize, phase_, 1);
    for (size_t i = 0; i < OrderedKeys.size(); ++i) {
        // At phase 190 the fourth key (i = 3) sits at 205, which gives wheel colour 13, or curve
        // step 13 in single colour.
        const int at = phase_ + kColourRunSpacing * static_cast<int>(i);
        if (frame.multiColour)
            Paint(OrderedKeys[i], ColourWheel[at % kWheelSize], frame.brightness);
        else
            PaintLevel(OrderedKeys[i], frame.colour, WaveCurve[at % kWaveSteps], frame);
    }
    DarkenKeysOffOrder();
}

void KeyboardLightPreview::StepRowWave(const Frame& frame)
{
    phase_ = StepWrap(frame.forward, kWaveSteps, phase_, 1);
    for (uint8_t key : KeyPath) {
        // Rows are four curve steps apart, and all keys in a row share one level.
        const uint8_t level = WaveCurve[(phase_ + 1 + kRowWaveSpacing * KeyPlace[key].row) % kWaveSteps];
        PaintLevel(key, frame.colour, level, frame);
    }
}

void KeyboardLightPreview::StepRowColours(const Frame& frame)
{
    // The phase wraps at the length of the table it indexes: 192 wheel colours in multicolour, 96
    // curve steps otherwise.
    phase_ = StepWrap(frame.forward, frame.multiColour ? kWheelSize : kWaveSteps, phase_, 1);
    for (uint8_t key : KeyPath) {
        const int at = phase_ + kRowColourSpacing * KeyPlace[key].row;
        if (frame.multiColour)
            Paint(key, ColourWheel[at % kWheelSize], frame.brightness);
        else
            PaintLevel(key, frame.colour, WaveCurve[(at + 1) % kWaveSteps], frame);
    }
}

// --- steady patterns -------------------------------------------------------------------------------

void KeyboardLightPreview::PreviewMode3()
{
    // Draws the static pattern once, outside Step's pacing.
    StepStatic(MakeFrame(device_.CurrentLight()));
}

void KeyboardLightPreview::StepStatic(const Frame& frame)
{
    for (uint8_t key : KeyPath) {
        // Multicolour gives each ring a colour 12 wheel places on from the one before.
        const Rgb colour =
            frame.multiColour ? ColourWheel[kRingColourSpacing * KeyRing[key] % kWheelSize] : frame.colour;
        Paint(key, colour, frame.brightness);
    }
}

void KeyboardLightPreview::PreviewMode2()
{
    StepBreathing(MakeFrame(device_.CurrentLight()));
}

void KeyboardLightPreview::StepBreathing(const Frame& frame)
{
    // phase_ may come from a mode that ran up to 191, so it is brought under 128 before stepping.
    phase_ = StepWrap(frame.forward, kBreathSteps, phase_ % kBreathSteps, 1);
    // All keys share one alpha; in multicolour only their colour differs, by column.
    const auto alpha = static_cast<uint8_t>(BreathCurve[phase_] * frame.brightness / 256);
    for (uint8_t key : KeyPath) {
        const Rgb colour = frame.multiColour
                               ? ColourWheel[kBreathColumnSpacing * KeyPlace[key].column % kWheelSize]
                               : frame.colour;
        Paint(key, colour, alpha);
    }
}

void KeyboardLightPreview::StepGradient(const Frame& frame)
{
    for (uint8_t key : KeyPath) {
        const int column = KeyPlace[key].column;
        // Forward mirrors the columns, so the shade runs from the other side.
        const uint8_t shade =
            ColumnShade[static_cast<size_t>(frame.forward ? kColumns - 1 - column : column)];
        PaintLevel(key, frame.colour, shade, frame);
    }
}

void KeyboardLightPreview::StepCustomColours(const Frame& frame)
{
    // The keys keep the colours of the custom group; only the brightness follows the setting.
    // The UI thread paints these colours too: a key is written back only while its alpha is off,
    // which keeps the moments where a colour painted meanwhile could be undone rare.
    for (int key = 0; key < kCatalogueSize; ++key) {
        const LightColor colour = device_.GetPreviewColour(key);
        if (colour.alpha != frame.brightness)
            Paint(key, {colour.red, colour.green, colour.blue}, frame.brightness);
    }
}

void KeyboardLightPreview::StepRecorderColour(const Frame& frame)
{
    // Recorder values 0 to 2 become red, green and blue, clamped so that 300 gives 255 and -5
    // gives 0.
    const Rgb colour = {ClampToByte(audio_.RecorderValue(0)), ClampToByte(audio_.RecorderValue(1)),
                        ClampToByte(audio_.RecorderValue(2))};
    for (uint8_t key : KeyPath)
        Paint(key, colour, frame.brightness);
}

void KeyboardLightPreview::StepOwnColours(const Frame& frame)
{
    for (uint8_t key : KeyPath) {
        // Each key turns its own index one place per step, so the spread set by InitialiseMode
        // keeps the keys apart.
        colourIndexes_[key] = StepWrap(true, kWheelSize, colourIndexes_[key], 1);
        Paint(key, ColourWheel[colourIndexes_[key] % kWheelSize], frame.brightness);
    }
}

void KeyboardLightPreview::StepZoneColour(const Frame& frame)
{
    // The colour depends only on the second-zone mode.
    const Rgb colour = ColourWheel[ZoneWheelIndex(frame.light.zoneMode)];
    for (uint8_t key : KeyPath)
        Paint(key, colour, frame.brightness);
}

// --- the device's shared animations ------------------------------------------------------------

void KeyboardLightPreview::StepFlash(const Frame&)
{
    // This mode and the next four hand over to the device's shared animations and ignore the
    // frame.
    device_.PreviewMode4();
}

void KeyboardLightPreview::StepFourColourBreathing(const Frame&)
{
    device_.PreviewMode6();
}

void KeyboardLightPreview::StepFourColourFlash(const Frame&)
{
    device_.PreviewMode7();
}

void KeyboardLightPreview::StepOff(const Frame&)
{
    device_.PreviewMode8();
}

void KeyboardLightPreview::StepColourCycle(const Frame&)
{
    device_.PreviewMode1();
}

// --- flares, sparkles and pulses -------------------------------------------------------------------

void KeyboardLightPreview::DrawFlare(int key, uint8_t level, const Frame& frame)
{
    Paint(key, KeyColour(key, frame), static_cast<uint8_t>(frame.brightness * FlareCurve[level] / 256));
}

void KeyboardLightPreview::StepFlares(const Frame& frame)
{
    for (uint8_t key : OrderedKeys) {
        // Flare levels step by 2 in the device's zone levels. For example, 190 becomes 192, which
        // wraps to 0 and gives the key a fresh random colour.
        int level = device_.ZoneLevel(key) + kFlareStep;
        if (level >= kWheelSize) {
            level = 0;
            colourIndexes_[key] = static_cast<uint8_t>(RandomBelow(kWheelSize));
        }
        device_.SetZoneLevel(key, static_cast<uint8_t>(level));
        DrawFlare(key, static_cast<uint8_t>(level), frame);
    }
    DarkenKeysOffOrder();
}

void KeyboardLightPreview::StepFlaresOwnCounter(const Frame& frame)
{
    for (uint8_t key : OrderedKeys) {
        // Same as StepFlares, but stepping by 1 in keyCounters_.
        int level = keyCounters_[key] + 1;
        if (level >= kWheelSize) {
            level = 0;
            colourIndexes_[key] = static_cast<uint8_t>(RandomBelow(kWheelSize));
        }
        keyCounters_[key] = static_cast<uint8_t>(level);
        DrawFlare(key, static_cast<uint8_t>(level), frame);
    }
    DarkenKeysOffOrder();
}

void KeyboardLightPreview::StepSparkle(const Frame& frame)
{
    // All levels first step by the device's rule for mode 17, then six random keys go to full
    // level. A key drawn twice keeps the last colour drawn for it.
    FadeKeys(17);
    for (int i = 0; i < kSparklesPerStep; ++i) {
        const int key = RandomGridKey();
        device_.SetZoneLevel(key, 255);
        colourIndexes_[static_cast<size_t>(key)] = static_cast<uint8_t>(RandomBelow(kWheelSize));
    }
    // Painting all levels afterwards shows the stepped keys as well as the new ones.
    PaintLevels(frame);
}

void KeyboardLightPreview::StepPulse(const Frame& frame)
{
    for (uint8_t key : OrderedKeys) {
        keyCounters_[key] = static_cast<uint8_t>((keyCounters_[key] + 1) % PulseCurve.size());
        // The curve sets the level and StepZoneLevel then applies mode 18's step, so the painted
        // level is the one after that step.
        device_.SetZoneLevel(key, PulseCurve[keyCounters_[key]]);
        device_.StepZoneLevel(key, 18);
        PaintLevel(key, frame.colour, device_.ZoneLevel(key), frame);
    }
    DarkenKeysOffOrder();
}

std::vector<int32_t> KeyboardLightPreview::DecodeRecorderValues(std::span<const uint8_t> bytes)
{
    // Bytes are read as little-endian 32-bit words; a tail shorter than four bytes is dropped.
    std::vector<int32_t> values(bytes.size() / 4);
    for (size_t i = 0; i < values.size(); ++i) {
        const uint32_t word = uint32_t{bytes[4 * i]} | uint32_t{bytes[4 * i + 1]} << 8 |
                              uint32_t{bytes[4 * i + 2]} << 16 | uint32_t{bytes[4 * i + 3]} << 24;
        // For example, 2C 01 00 00 gives 300 and FF FF FF FF gives -1.
        values[i] = static_cast<int32_t>(word);
    }
    return values;
}

} // namespace t47
