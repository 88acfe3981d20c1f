// The audio visualisers of the keyboard preview: the recorder's 25 spectrum bands drawn as bars
// over the 23 columns of the key grid in the audio setting's colours, or, in audio mode 2,
// ripples that the beats of the music start. Keys left by a bar fall back slowly.

#include "lighting/KeyboardLightPreview.h"

#include <algorithm>
#include <cstdlib>

namespace t47 {

using namespace kbpreview;

namespace {

enum Visualiser {
    kBarsFromBottom = 0,
    kBarsFromTop = 1,
    kBeatRipples = 2,
    kRainbowBars = 3, // ignores the audio colours, as the lighting panel does for this mode
    kCentreBars = 4,
    kMirroredBars = 5,
    kLevelMeter = 6,
};
constexpr int kVisualiserCount = 7;
constexpr int kWheelSize = 192;
constexpr int kRainbowRowStep = 12;
constexpr int kSevenColourColumnStep = 8;
constexpr int kLastBand = KeyboardPreviewAudio::kBands - 1;

/// The band drawn in a column: the 25 bands spread over the 23 columns, or in the mirrored
/// visualiser the low bands in the middle and the high ones at both ends.
int BandOfColumn(int column, bool mirrored)
{
    if (!mirrored)
        return column * kLastBand / (kColumns - 1);
    const int fromMiddle = std::abs(column - kMiddleColumn);
    return fromMiddle * kLastBand / kMiddleColumn;
}

bool InBar(int visualiser, int row, int barRows)
{
    switch (visualiser) {
    case kBarsFromTop:
        return row < barRows;
    case kCentreBars:
        return std::abs(2 * row - (kRows - 1)) <= barRows;
    default:
        return row >= kRows - barRows;
    }
}

Rgb Blend(Rgb from, Rgb to, uint8_t level)
{
    const auto mix = [level](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(a + (b - a) * level / 255);
    };
    return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue)};
}

/// Rows a bar of this level fills. The 600 scale measures how far down from the top the bar's
/// top lies (counted from 1); the bar fills the rows below it, so loud bands give tall bars.
int RowsForLevel(int32_t level)
{
    const int top = (KeyboardPreviewAudio::ScaledLevel(level) + 100) * kRows / KeyboardPreviewAudio::kScale;
    return std::clamp(kRows + 1 - top, 0, kRows);
}

int VisualiserOf(const AudioLightSetting& setting)
{
    return setting.audioMode < kVisualiserCount ? static_cast<int>(setting.audioMode) : int{kBarsFromBottom};
}

} // namespace

int KeyboardLightPreview::BarRows(int band) const
{
    return RowsForLevel(audio_.Band(band));
}

void KeyboardLightPreview::StepVisualiser(const Frame& frame)
{
    const AudioLightSetting setting = audio_.Setting();
    const int visualiser = VisualiserOf(setting);
    FadeKeys(kAudioVisualiserMode);
    if (visualiser == kBeatRipples) {
        bitWave_.ForEachCoveredKey([&](int key) { device_.SetZoneLevel(key, 255); });
        bitWave_.Advance();
    } else {
        int meter = 0;
        if (visualiser == kLevelMeter) {
            int64_t sum = 0;
            for (int band = 0; band < KeyboardPreviewAudio::kBands; ++band)
                sum += audio_.Band(band);
            meter = RowsForLevel(static_cast<int32_t>(sum / KeyboardPreviewAudio::kBands));
        }
        for (int column = 0; column < kColumns; ++column) {
            const int rows = visualiser == kLevelMeter
                                 ? meter
                                 : BarRows(BandOfColumn(column, visualiser == kMirroredBars));
            barRows_[static_cast<size_t>(column)] = static_cast<uint8_t>(rows);
            for (int row = 0; row < kRows; ++row)
                if (const uint8_t key = KeyAt(column, row); key != kNoKey && InBar(visualiser, row, rows))
                    device_.SetZoneLevel(key, 255);
        }
    }
    DrawBars(setting, frame);
}

void KeyboardLightPreview::DrawBars(const AudioLightSetting& setting, const Frame& frame)
{
    const bool rainbow = VisualiserOf(setting) == kRainbowBars;
    const Rgb background = rainbow ? Rgb{0, 0, 0} : Rgb{setting.bkRed, setting.bkGreen, setting.bkBlue};
    const Rgb foreground = {setting.fgRed, setting.fgGreen, setting.fgBlue};
    for (uint8_t key : KeyPath) {
        const GridPlace place = KeyPlace[key];
        Rgb lit = foreground;
        if (rainbow)
            lit = ColourWheel[place.row * kRainbowRowStep % kWheelSize];
        else if (setting.sevenColor != 0)
            lit = ColourWheel[place.column * kSevenColourColumnStep % kWheelSize];
        Paint(key, Blend(background, lit, device_.ZoneLevel(key)), frame.brightness);
    }
}

void KeyboardLightPreview::OnAudioSpectrum(std::span<const int32_t> levels)
{
    const bool beats =
        device_.CurrentLight().mode == kAudioVisualiserMode && audio_.Setting().audioMode == kBeatRipples;
    audio_.OnSpectrum(levels, beats);
}

} // namespace t47
