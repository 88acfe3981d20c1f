#pragma once
// What the light recorder makes of the sound the desktop plays: for each block of samples a
// spectrum of 500 levels and six recorder values (the colour of the sound and its loudness). The
// main window makes the keyboard's 25 bars from bins 5g to 5g + 3, that is from the first 125 bins,
// so those hold the whole range from the lowest bass to the top of hearing, log-spaced, five bins a
// bar; bins 125 to 499 are 0. Levels run 0..4000 with full scale at 4000, on a square-root scale so
// that quiet music still moves the bars. Core code, no Qt.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace t47::recorder {

inline constexpr size_t kWindowSamples = 1024; ///< the analysis window
inline constexpr size_t kHopSamples = 512;     ///< new samples per spectrum: ~86 spectra a second at 44.1 kHz
inline constexpr size_t kSpectrumBins = 500;
inline constexpr size_t kUsedBins = 125; ///< the bins that carry the spectrum; the rest stay 0
inline constexpr size_t kBands = 25;     ///< the keyboard's bars, five bins each
inline constexpr size_t kRecorderValues = 6;
inline constexpr uint32_t kFullScale = 4000;
inline constexpr unsigned kSampleRate = 44100;

/// Indexes of the six recorder values.
enum RecorderValue : size_t {
    kRed = 0,      ///< bass energy, 0..255
    kGreen = 1,    ///< middle energy, 0..255
    kBlue = 2,     ///< treble energy, 0..255
    kLoudness = 3, ///< the block's RMS level on the spectrum's scale
    kPeakBand = 4, ///< the loudest of 25 bands of the spectrum (0..24)
    kPeakLevel = 5 ///< that band's level
};

struct Analysis
{
    std::array<uint32_t, kSpectrumBins> spectrum{};
    std::array<uint32_t, kRecorderValues> values{};
};

class SpectrumAnalyser
{
  public:
    explicit SpectrumAnalyser(unsigned sampleRate = kSampleRate);
    ~SpectrumAnalyser();
    SpectrumAnalyser(const SpectrumAnalyser&) = delete;
    SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

    /// Analyses the latest `kWindowSamples` mono samples (-1..1); a shorter span is zero-padded.
    Analysis Analyse(std::span<const float> samples);

    /// The lowest and highest frequency of spectrum bin `bin`, in Hz (0, 0 for an unused bin).
    std::pair<double, double> BinRange(size_t bin) const;

  private:
    struct Fft;
    std::unique_ptr<Fft> fft_;
    unsigned sampleRate_;
    std::array<float, kWindowSamples> window_{};
    std::array<std::pair<size_t, size_t>, kUsedBins> fftBins_{}; ///< FFT bins [first, last] of each bin
};

} // namespace t47::recorder
