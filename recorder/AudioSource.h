#pragma once
// Where the recorder's samples come from: the desktop's sound output (the default sink's monitor,
// through PulseAudio or PipeWire's PulseAudio service), or a generated tone for tests and demos.
// Samples are mono floats at kSampleRate.

#include <memory>
#include <span>
#include <string>

namespace t47::recorder {

class AudioSource
{
  public:
    virtual ~AudioSource() = default;
    /// Connects; false with `error` set when the source cannot be used.
    virtual bool Open(std::string& error) = 0;
    /// Fills `samples`, blocking for as long as they take to play; false when the source failed.
    virtual bool Read(std::span<float> samples) = 0;
    virtual void Close() = 0;
};

/// The default sink's monitor ("@DEFAULT_MONITOR@").
std::unique_ptr<AudioSource> MakeMonitorSource();
/// A sine of `hz` at `amplitude`, sounding for `onBlocks` reads and silent for `offBlocks` (a beat);
/// `paced`: each read takes as long as the samples would play.
std::unique_ptr<AudioSource> MakeToneSource(double hz, float amplitude, int onBlocks, int offBlocks, bool paced);

} // namespace t47::recorder
