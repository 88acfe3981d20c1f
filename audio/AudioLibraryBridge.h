#pragma once
// The program's side of the audio chip's configuration library: starts the library, chooses the
// headset's playback and capture endpoints, reads their feature words and makes every property
// call with the argument buffers the library expects. Without a library every call fails and
// nothing reaches a device. Used from the UI thread only.

#include "audio/AudioConfigLibrary.h"
#include "audio/AudioProperties.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace t47 {

/// One chosen endpoint: the library's record of it and its feature words.
struct AudioEndpoint
{
    AudioDeviceRecord record;
    int32_t featureWord1 = 0; ///< field 0 of the "GetSupportFeature" answer
    int32_t featureWord2 = 0; ///< field 4
    int32_t featureWord3 = 0; ///< field 6
    /// An endpoint with kind 0 was never chosen; nothing is asked of it.
    bool Chosen() const { return record.kind >= 1; }
};

/// What starting the library found. Messages are language-neutral texts the user is shown in
/// message boxes, in order.
struct AudioStartResult
{
    bool devicesListed = false; ///< playback devices exist, endpoints were chosen
    std::vector<std::string> messages;
};

/// Feature words 1, 2 and 3 from fields 0, 4 and 6 of a "GetSupportFeature" answer; nothing when
/// the answer does not hold at least seven comma-separated integers.
std::optional<std::array<int32_t, 3>> ParseSupportFeature(std::string_view text);
/// The integer a property answer starts with ("1", "-3", "2.0" → 2); nothing for other text.
std::optional<int32_t> ParseAudioInteger(std::string_view text);
/// The number of a property answer ("0.75"); nothing for other text.
std::optional<double> ParseAudioNumber(std::string_view text);

class AudioLibraryBridge
{
  public:
    static constexpr size_t kPropertyBufferSize = 1024;
    static constexpr size_t kFeatureBufferSize = 2048;
    /// A device list longer than this is taken as broken; the rest is not read.
    static constexpr uint32_t kMaxListedDevices = 256;
    /// Result of a call that never reached the library: there is none, or the property's
    /// endpoint was not chosen.
    static constexpr int32_t kNotReached = -1;
    static constexpr std::string_view kInitFailedMessage = "ConfLibInit called failed!";
    static constexpr std::string_view kFeatureFailedMessage = "UpdateAPOAvailable failed!";
    /// Playback endpoint kinds in order of preference; only active devices qualify.
    static constexpr std::array<int32_t, 4> kPlaybackKinds = {1, 12, 7, 4};
    /// The capture endpoint is the first device of this kind, active or not.
    static constexpr int32_t kCaptureKind = 2;
    static constexpr int32_t kActiveState = 1;

    explicit AudioLibraryBridge(AudioConfigLibrary* library = nullptr) : library_(library) {}

    bool HasLibrary() const { return library_ != nullptr; }

    /// Starts the library: "ConfLibInit" (a failure is reported and the start goes on), the device
    /// list, the endpoint choice and the feature words of both endpoints. Endpoints that find no
    /// match keep their previous records.
    AudioStartResult StartAudioLibrary();

    const AudioEndpoint& Playback() const { return playback_; }
    const AudioEndpoint& Capture() const { return capture_; }
    bool VoiceChangerAvailable() const { return (capture_.featureWord1 & audio::kVoiceChangerFeature) != 0; }

    /// Gets a property on its endpoint: the answer text, or nothing when the call failed.
    std::optional<std::string> Get(const AudioProperty& property);
    std::optional<int32_t> GetInteger(const AudioProperty& property);
    std::optional<double> GetNumber(const AudioProperty& property);
    /// Sets a property; the library's result (0 success).
    int32_t SetInteger(const AudioProperty& property, int32_t value);
    int32_t SetScalar(const AudioProperty& property, float value);
    /// Sets 0, as an integer or as 0.0 for the scalar levels.
    int32_t SetZero(const AudioProperty& property);

  private:
    void ChooseEndpoints();
    std::vector<AudioDeviceRecord> ListDevices(AudioDirection direction);
    void UpdateFeatures(AudioEndpoint& endpoint, std::vector<std::string>& messages);
    AudioEndpoint& EndpointOf(const AudioProperty& property);
    /// Zeroes the extra buffer, fills it as the property takes it and calls "PropertyControl".
    /// The value buffer is the caller's, already prepared.
    int32_t Call(const AudioEndpoint& endpoint, const AudioProperty& property, std::span<uint8_t> value,
                 PropertyOperation operation);
    int32_t SetBytes(const AudioProperty& property, const void* bytes, size_t size);
    std::optional<std::string> GetInto(const AudioEndpoint& endpoint, const AudioProperty& property,
                                       size_t bufferSize);

    AudioConfigLibrary* library_;
    AudioEndpoint playback_;
    AudioEndpoint capture_;
    std::vector<uint8_t> value_ = std::vector<uint8_t>(kFeatureBufferSize);
    std::vector<uint8_t> extra_ = std::vector<uint8_t>(kPropertyBufferSize);
};

} // namespace t47
