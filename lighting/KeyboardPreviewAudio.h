#pragma once
// What the light recorder tells the keyboard preview: the latest spectrum bands, six recorder
// values, and the beats found in the spectrum. The main window's thread writes them, the light
// thread reads them; every value is a plain atomic, so neither side waits for the other.

#include "profiles/ProfileRecords.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>

namespace t47 {

class KeyboardPreviewAudio
{
  public:
    static constexpr int kBands = 25;
    static constexpr size_t kMaxSpectrum = 500;
    static constexpr int kRecorderValues = 6;
    /// Band levels are drawn on a scale of 600, where 2000 is a full band.
    static constexpr int kScale = 600;
    static constexpr int kFullLevel = 2000;
    /// The beat accumulator starts a ripple when it reaches this much.
    static constexpr int kBeatThreshold = 71;

    /// Stores the first 25 levels (missing bands read 0); with `detectBeats` the beat detector
    /// weighs them as well. At most 500 levels are looked at.
    void OnSpectrum(std::span<const int32_t> levels, bool detectBeats);
    /// Stores up to six recorder values.
    void OnInfo(std::span<const int32_t> values);

    int32_t Band(int band) const;
    int32_t RecorderValue(int index) const;
    /// True once for every beat found since the last call.
    bool TakeBeat() { return beat_.exchange(false); }

    void SetSetting(const AudioLightSetting& setting);
    AudioLightSetting Setting() const;

    /// A band level on the 600 scale: 600 - v × 600 ÷ 2000, kept within 0..600. Loud bands give
    /// small values: it is the height left above the band's bar.
    static int ScaledLevel(int32_t level);

  private:
    std::array<std::atomic<int32_t>, kBands> bands_{};
    std::array<std::atomic<int32_t>, kRecorderValues> recorder_{};
    std::atomic<bool> beat_{false};
    int32_t beatAccumulator_ = 0; // only the thread that delivers spectra touches it

    mutable std::mutex settingMutex_;
    AudioLightSetting setting_;
};

} // namespace t47
