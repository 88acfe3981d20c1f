/*
 * Generates a sine test signal that alternates between sounding and silent blocks. It can also
 * sleep so that each Read takes as long as its samples would play.
 */
#include "recorder/AudioSource.h"
#include "recorder/SpectrumAnalyser.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace t47::recorder {

namespace {

class ToneSource final : public AudioSource
{
  public:
    ToneSource(double hz, float amplitude, int onBlocks, int offBlocks, bool paced)
        : hz_(hz), amplitude_(amplitude), onBlocks_(onBlocks), offBlocks_(offBlocks), paced_(paced)
    {
    }

    bool Open(std::string&) override
    {
        next_ = std::chrono::steady_clock::now();
        return true;
    }

    bool Read(std::span<float> samples) override
    {
        // Example with 8 on and 8 off: reads 0 to 7 sound, reads 8 to 15 are silent, then the
        // cycle repeats. With no off blocks the tone never stops, and the modulo is never taken.
        const bool sounding = offBlocks_ <= 0 || block_ % (onBlocks_ + offBlocks_) < onBlocks_;
        for (float& sample : samples) {
            sample = sounding ? amplitude_ * static_cast<float>(std::sin(phase_)) : 0.0f;
            // Wrapping the phase keeps the sine argument small, so precision does not drift over
            // long runs.
            phase_ = std::fmod(phase_ + 2 * std::numbers::pi * hz_ / kSampleRate, 2 * std::numbers::pi);
        }
        ++block_;
        if (paced_) {
            // Deadlines accumulate from the time set in Open, so a read that wakes late is made up
            // by a shorter sleep in the next one. 512 samples add 11609 microseconds after integer
            // truncation.
            next_ += std::chrono::microseconds(samples.size() * 1'000'000 / kSampleRate);
            std::this_thread::sleep_until(next_);
        }
        return true;
    }

    void Close() override {}

  private:
    double hz_;
    float amplitude_;
    int onBlocks_;
    int offBlocks_;
    bool paced_;
    double phase_ = 0;
    long block_ = 0;
    std::chrono::steady_clock::time_point next_;
};

} // namespace

std::unique_ptr<AudioSource> MakeToneSource(double hz, float amplitude, int onBlocks, int offBlocks, bool paced)
{
    return std::make_unique<ToneSource>(hz, amplitude, onBlocks, offBlocks, paced);
}

} // namespace t47::recorder
