// The desktop's sound output through libpulse's simple API: a record stream on the default sink's
// monitor source. PipeWire answers the same protocol, so both desktops are covered.

#include "recorder/AudioSource.h"
#include "recorder/SpectrumAnalyser.h"

#include <pulse/error.h>
#include <pulse/simple.h>

namespace t47::recorder {

namespace {

class MonitorSource final : public AudioSource
{
  public:
    ~MonitorSource() override { Close(); }

    bool Open(std::string& error) override
    {
        Close();
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, kSampleRate, 1};
        // Small fragments keep the lights close to the sound.
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<uint32_t>(-1);
        attributes.fragsize = static_cast<uint32_t>(kHopSamples * sizeof(float));
        int code = 0;
        stream_ = pa_simple_new(nullptr, "t47-recorder", PA_STREAM_RECORD, "@DEFAULT_MONITOR@",
                                "keyboard light recorder", &spec, nullptr, &attributes, &code);
        if (stream_ == nullptr)
            error = pa_strerror(code);
        return stream_ != nullptr;
    }

    bool Read(std::span<float> samples) override
    {
        int code = 0;
        return stream_ != nullptr && pa_simple_read(stream_, samples.data(), samples.size_bytes(), &code) >= 0;
    }

    void Close() override
    {
        if (stream_ != nullptr)
            pa_simple_free(stream_);
        stream_ = nullptr;
    }

  private:
    pa_simple* stream_ = nullptr;
};

} // namespace

std::unique_ptr<AudioSource> MakeMonitorSource()
{
    return std::make_unique<MonitorSource>();
}

} // namespace t47::recorder
