/*
 * Stores the spectrum bands and recorder values pushed in by OnSpectrum and OnInfo, for Band and
 * RecorderValue to read. It also finds beats: OnSpectrum adds more to beatAccumulator_ the louder
 * the bands are, and raises beat_ for TakeBeat each time the sum reaches the threshold.
 */
#include "lighting/KeyboardPreviewAudio.h"

#include <algorithm>

namespace t47 {
namespace {

/// The beat detector's height of a band: 600 - v × 600 ÷ 2000, or 500 for a band beyond full.
int64_t BeatHeight(int32_t level)
{
    // Negative levels count as 0. Level 1000 gives x = 300 and a height of 300, while level 2500
    // gives x = 750 and the fixed 500.
    const int64_t x = static_cast<int64_t>(std::max<int32_t>(level, 0)) * KeyboardPreviewAudio::kScale /
                      KeyboardPreviewAudio::kFullLevel;
    constexpr int64_t kOverFullHeight = 500;
    return x > KeyboardPreviewAudio::kScale ? kOverFullHeight : KeyboardPreviewAudio::kScale - x;
}

} // namespace

void KeyboardPreviewAudio::OnSpectrum(std::span<const int32_t> levels, bool detectBeats)
{
    levels = levels.first(std::min(levels.size(), kMaxSpectrum));
    for (size_t band = 0; band < kBands; ++band)
        bands_[band] = band < levels.size() ? levels[band] : 0;
    if (!detectBeats)
        return;
    int64_t sum = 0;
    for (size_t band = 0; band < kBands; ++band)
        sum += BeatHeight(bands_[band]);
    const int64_t mean = sum / kBands;
    // Adds 25 minus the mean height counted in 25ths of 600. Silent bands add 0, and bands all at
    // 1000 add 25 - 12 = 13, so a beat follows the sixth such spectrum.
    beatAccumulator_ += static_cast<int32_t>(kBands - mean * kBands / kScale);
    if (beatAccumulator_ >= kBeatThreshold) {
        beatAccumulator_ = 0;
        beat_ = true;
    }
}

void KeyboardPreviewAudio::OnInfo(std::span<const int32_t> values)
{
    const size_t count = std::min<size_t>(values.size(), kRecorderValues);
    for (size_t i = 0; i < count; ++i)
        recorder_[i] = values[i];
}

int32_t KeyboardPreviewAudio::Band(int band) const
{
    return band >= 0 && band < kBands ? bands_[static_cast<size_t>(band)].load() : 0;
}

int32_t KeyboardPreviewAudio::RecorderValue(int index) const
{
    return index >= 0 && index < kRecorderValues ? recorder_[static_cast<size_t>(index)].load() : 0;
}

void KeyboardPreviewAudio::SetSetting(const AudioLightSetting& setting)
{
    std::lock_guard lock(settingMutex_);
    setting_ = setting;
}

AudioLightSetting KeyboardPreviewAudio::Setting() const
{
    std::lock_guard lock(settingMutex_);
    return setting_;
}

int KeyboardPreviewAudio::ScaledLevel(int32_t level)
{
    const int64_t clamped = std::clamp<int64_t>(level, 0, kFullLevel);
    return static_cast<int>(kScale - clamped * kScale / kFullLevel);
}

} // namespace t47
