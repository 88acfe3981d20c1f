#pragma once
// Audio-reactive lighting: turns the light recorder's spectra into band levels for the first
// keyboard. Every spectrum is compared with the one before it; the changes of 25 groups of bins
// are averaged, and every third spectrum the 25 averages go to the keyboard. The recorder's six
// info values are passed on as they come. Nothing happens while no keyboard is connected.

#include "service/SyncLighting.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace t47 {

class RecorderAudioRelay
{
  public:
    static constexpr size_t kSpectrumBins = 500;
    static constexpr size_t kGroups = 25;
    static constexpr size_t kBinsPerGroup = 5; ///< of which the first four are used
    static constexpr size_t kUsedBinsPerGroup = 4;
    static constexpr size_t kInfoValues = 6;
    /// Every this many spectra the levels go to the keyboard.
    static constexpr int kSpectraPerLevels = 3;
    /// Copy-data kinds of the recorder's messages.
    static constexpr int kKindSpectrum = 1;
    static constexpr int kKindInfo = 2;

    using Levels = std::array<uint32_t, kSpectrumBins>;

    explicit RecorderAudioRelay(const SyncDeviceLists& lists) : lists_(lists) {}

    /// One recorder message (copy-data kind and payload of little-endian 32-bit values). Empty
    /// payloads and other kinds are ignored; a short spectrum updates its leading bins only.
    void OnRecorderData(int kind, std::span<const uint8_t> payload);

    /// A spectrum of up to 500 values. Returns true when levels went to the keyboard.
    bool OnSpectrum(std::span<const uint32_t> values);
    /// Up to six info values; returns true when they went to the keyboard.
    bool OnInfo(std::span<const uint32_t> values);

    uint64_t Mean(size_t group) const { return means_[group]; }
    uint64_t Deviation(size_t group) const { return deviations_[group]; }
    int SpectrumCount() const { return spectra_; }

  private:
    /// The first connected keyboard, or nullptr.
    CBrevantoUSBDevice* FirstKeyboard() const;
    void UpdateGroups(const std::array<uint64_t, kSpectrumBins>& differences);
    static void HandLevels(CBrevantoUSBDevice& keyboard, const Levels& levels);

    const SyncDeviceLists& lists_;
    std::array<uint32_t, kSpectrumBins> received_{}; // the latest spectrum, bin by bin
    std::array<uint32_t, kSpectrumBins> previous_{};
    std::array<uint64_t, kGroups> means_{};
    std::array<uint64_t, kGroups> deviations_{};
    std::array<uint32_t, kInfoValues> info_{};
    int spectra_ = 0;
};

} // namespace t47
