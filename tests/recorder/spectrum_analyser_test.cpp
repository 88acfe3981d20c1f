// The recorder's spectrum: a tone lands in the bins around its frequency at a level set by its
// loudness, silence gives nothing, and the recorder values follow where the sound sits.

#include "recorder/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace t47::recorder::test {
namespace {

// One analysis window of a sine at `hz` with peak `amplitude`: sample i is amplitude·sin(2π·hz·i /
// kSampleRate).
std::vector<float> Tone(double hz, float amplitude)
{
    std::vector<float> samples(kWindowSamples);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / kSampleRate));
    return samples;
}

size_t LoudestBin(const Analysis& analysis)
{
    // max_element returns the first of equal maxima, so ties resolve to the lowest bin.
    return static_cast<size_t>(std::max_element(analysis.spectrum.begin(), analysis.spectrum.end()) -
                               analysis.spectrum.begin());
}

TEST(SpectrumAnalyser, ToneLandsInItsBinsAtItsLevel)
{
    SpectrumAnalyser analyser;
    // For each tone, the frequency range of the loudest bin must contain the tone, and at
    // amplitude 1 its level must exceed nine tenths of kFullScale.
    for (double hz : {100.0, 1000.0, 8000.0}) {
        SCOPED_TRACE(hz);
        const Analysis full = analyser.Analyse(Tone(hz, 1.0f));
        const size_t loudest = LoudestBin(full);
        const auto [low, high] = analyser.BinRange(loudest);
        EXPECT_LE(low, hz);
        EXPECT_GE(high, hz);
        EXPECT_GT(full.spectrum[loudest], kFullScale * 9 / 10) << "a full-scale sine reads near full scale";
        // A tone 20 dB quieter reads lower, by the square-root scale about a third.
        const Analysis quiet = analyser.Analyse(Tone(hz, 0.1f));
        // The ratio must lie within 0.05 of √0.1 ≈ 0.316. A full reading of 1000 would need the
        // quiet one between about 266 and 366, which holds only if level follows the square root
        // of amplitude.
        EXPECT_NEAR(static_cast<double>(quiet.spectrum[LoudestBin(quiet)]) / full.spectrum[loudest],
                    std::sqrt(0.1), 0.05);
    }
    // Two octaves away from a 2 kHz tone, the bins stay dark.
    const Analysis tone = analyser.Analyse(Tone(2000, 1.0f));
    for (size_t bin = 0; bin < kSpectrumBins; ++bin) {
        const auto [low, high] = analyser.BinRange(bin);
        // Only bins lying wholly below 500 Hz or wholly above 8 kHz are checked; bins in between
        // may pick up leakage from the tone.
        if (high < 500 || low > 8000) {
            EXPECT_LT(tone.spectrum[bin], kFullScale / 10) << bin << " " << low << "-" << high << " Hz";
        }
    }
}

TEST(SpectrumAnalyser, SilenceAndBrokenSamplesGiveNothing)
{
    SpectrumAnalyser analyser;
    std::vector<float> broken(kWindowSamples, std::numeric_limits<float>::quiet_NaN());
    broken[3] = std::numeric_limits<float>::infinity();
    // All zeros, NaNs with an infinity, and an empty vector must each give an all-zero spectrum
    // and all-zero recorder values; the empty case shows Analyse accepts a window shorter than
    // kWindowSamples.
    for (const std::vector<float>& samples : {std::vector<float>(kWindowSamples, 0.0f), broken, std::vector<float>{}}) {
        const Analysis analysis = analyser.Analyse(samples);
        EXPECT_EQ(*std::max_element(analysis.spectrum.begin(), analysis.spectrum.end()), 0u);
        EXPECT_EQ(analysis.values, (std::array<uint32_t, kRecorderValues>{}));
    }
}

TEST(SpectrumAnalyser, RecorderValuesFollowWhereTheSoundSits)
{
    SpectrumAnalyser analyser;
    // At equal amplitude, 80 Hz must lean red and 9 kHz blue, kPeakBand must rise with frequency,
    // colour channels must fit a byte, and kLoudness must rise with amplitude.
    const Analysis bass = analyser.Analyse(Tone(80, 0.8f));
    const Analysis treble = analyser.Analyse(Tone(9000, 0.8f));
    EXPECT_GT(bass.values[kRed], bass.values[kBlue]);
    EXPECT_GT(treble.values[kBlue], treble.values[kRed]);
    EXPECT_LT(bass.values[kPeakBand], treble.values[kPeakBand]);
    EXPECT_LE(std::max({bass.values[kRed], bass.values[kGreen], bass.values[kBlue]}), 255u);
    EXPECT_GT(bass.values[kLoudness], analyser.Analyse(Tone(80, 0.1f)).values[kLoudness]);
}

} // namespace
} // namespace t47::recorder::test
