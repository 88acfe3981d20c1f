/*
 * Turns each window of mono samples into 125 log-spaced levels and six summary values. The
 * constructor builds a Hann window and maps every used spectrum bin to a range of FFT bins.
 * Analyse applies the window, runs the fftw plan held in Fft and takes the loudest FFT magnitude
 * in each range. From those levels it then derives the colour thirds, the loudness and the peak
 * band.
 */
#include "recorder/SpectrumAnalyser.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace t47::recorder {

namespace {

constexpr double kLowestHz = 30.0;
constexpr double kHighestHz = 16000.0;
// A real-input FFT of 1024 samples gives 513 complex bins, with index 0 as DC.
constexpr size_t kFftBins = kWindowSamples / 2 + 1;

/// fftw's planner is not thread-safe; plans are made under one lock.
std::mutex& PlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Example: magnitude 0.25 gives sqrt 0.5, which is level 2000; any magnitude of 1 or more
// saturates at 4000.
uint32_t Level(double magnitude)
{
    // Magnitude 1 is a full-scale sine; the square root lifts quiet passages.
    return static_cast<uint32_t>(std::lround(std::clamp(std::sqrt(magnitude), 0.0, 1.0) * kFullScale));
}

} // namespace

struct SpectrumAnalyser::Fft
{
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;

    Fft()
    {
        in = fftwf_alloc_real(kWindowSamples);
        out = fftwf_alloc_complex(kFftBins);
        // The destructor takes the same lock, so plan creation and destruction never overlap
        // across analysers on different threads.
        std::lock_guard lock(PlannerMutex());
        plan = fftwf_plan_dft_r2c_1d(static_cast<int>(kWindowSamples), in, out, FFTW_ESTIMATE);
    }
    ~Fft()
    {
        std::lock_guard lock(PlannerMutex());
        fftwf_destroy_plan(plan);
        fftwf_free(in);
        fftwf_free(out);
    }
};

SpectrumAnalyser::SpectrumAnalyser(unsigned sampleRate) : fft_(std::make_unique<Fft>()), sampleRate_(sampleRate)
{
    for (size_t i = 0; i < kWindowSamples; ++i)
        window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (kWindowSamples - 1)));
    const double binHz = static_cast<double>(sampleRate_) / kWindowSamples;
    const double top = std::min(kHighestHz, sampleRate_ / 2.0);
    for (size_t bin = 0; bin < kUsedBins; ++bin) {
        // Bin edges grow geometrically from 30 Hz to the top. At 44100 Hz that is a ratio of 16000
        // / 30 over 125 steps, about 5% per bin, while one FFT bin is about 43 Hz wide.
        const double low = kLowestHz * std::pow(top / kLowestHz, static_cast<double>(bin) / kUsedBins);
        const double high = kLowestHz * std::pow(top / kLowestHz, static_cast<double>(bin + 1) / kUsedBins);
        // Narrow low bins share the nearest FFT bin; wide high bins take the loudest of theirs.
        const size_t first = std::clamp<size_t>(static_cast<size_t>(std::lround(low / binHz)), 1, kFftBins - 1);
        const size_t last =
            std::clamp<size_t>(static_cast<size_t>(std::lround(high / binHz)), first, kFftBins - 1);
        fftBins_[bin] = {first, last};
    }
}

SpectrumAnalyser::~SpectrumAnalyser() = default;

std::pair<double, double> SpectrumAnalyser::BinRange(size_t bin) const
{
    if (bin >= kUsedBins)
        return {0, 0};
    const double binHz = static_cast<double>(sampleRate_) / kWindowSamples;
    // Half an FFT bin is added on each side, so bin 0 at 44100 Hz reports about 21.5 to 64.6 Hz.
    return {fftBins_[bin].first * binHz - binHz / 2, fftBins_[bin].second * binHz + binHz / 2};
}

Analysis SpectrumAnalyser::Analyse(std::span<const float> samples)
{
    double sumSquares = 0;
    for (size_t i = 0; i < kWindowSamples; ++i) {
        // Missing or non-finite samples count as silence, so a NaN cannot spread through the FFT
        // or the RMS.
        const float sample = i < samples.size() && std::isfinite(samples[i]) ? samples[i] : 0.0f;
        sumSquares += static_cast<double>(sample) * sample;
        fft_->in[i] = sample * window_[i];
    }
    fftwf_execute(fft_->plan);

    // A Hann window halves a sine's amplitude: 2 / (N / 2) brings a full-scale sine to 1.
    const double norm = 4.0 / kWindowSamples;
    Analysis result;
    for (size_t bin = 0; bin < kUsedBins; ++bin) {
        double loudest = 0;
        for (size_t k = fftBins_[bin].first; k <= fftBins_[bin].second; ++k)
            loudest = std::max(loudest, std::hypot(static_cast<double>(fft_->out[k][0]),
                                                   static_cast<double>(fft_->out[k][1])));
        result.spectrum[bin] = Level(loudest * norm);
    }

    // Colour of the sound: mean level of the lower, middle and upper third, on 0..255.
    constexpr size_t third = kUsedBins / 3;
    for (size_t part = 0; part < 3; ++part) {
        const size_t first = part * third;
        // The 125 bins split as 41, 41 and 43, with the last third taking the remainder.
        const size_t last = part == 2 ? kUsedBins : first + third;
        uint64_t sum = 0;
        for (size_t bin = first; bin < last; ++bin)
            sum += result.spectrum[bin];
        // A mean level of 2000 already gives 255; a mean of 1000 gives 1000 * 255 / 2000 = 127
        // after integer division.
        result.values[part] = static_cast<uint32_t>(std::min<uint64_t>(255, sum * 255 / (last - first) / 2000));
    }
    // A full-scale sine has an RMS of 1/√2, so the √2 factor brings it to magnitude 1 and level
    // 4000. The RMS covers the whole window, zero padding included.
    result.values[kLoudness] = Level(std::sqrt(sumSquares / kWindowSamples) * std::numbers::sqrt2);
    for (size_t band = 0; band < kBands; ++band) {
        uint32_t level = 0;
        for (size_t bin = band * kUsedBins / kBands; bin < (band + 1) * kUsedBins / kBands; ++bin)
            level = std::max(level, result.spectrum[bin]);
        // The strict comparison keeps the lower band on ties, and all-silent input leaves band 0
        // with level 0.
        if (level > result.values[kPeakLevel]) {
            result.values[kPeakLevel] = level;
            result.values[kPeakBand] = static_cast<uint32_t>(band);
        }
    }
    return result;
}

} // namespace t47::recorder
