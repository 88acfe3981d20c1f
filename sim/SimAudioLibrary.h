#pragma once
// The emulated configuration library of the headset's audio chip: the machine's audio device
// list with the headset's playback and capture endpoints, and every chip property the program
// uses with its state, its value range and its extra argument. The endpoints are listed while
// the emulated headset's cable is plugged (always, without a headset). Failures are switched on
// per property or per function; every property call is recorded for tests to read back.

#include "audio/AudioConfigLibrary.h"
#include "audio/AudioProperties.h"
#include "sim/SimPeripheral.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace t47::sim {

namespace chip {
/// The headset's endpoints as the library lists them.
inline constexpr AudioDeviceRecord kHeadsetPlayback{0x16300001, 1, 0, 1};
inline constexpr AudioDeviceRecord kHeadsetCapture{0x16300002, 2, 0, 1};
/// Result codes of failed calls.
inline constexpr int32_t kFailed = 1;
inline constexpr int32_t kUnknownDevice = 2;
inline constexpr int32_t kBadArgument = 3;
/// Feature answers: seven words; the capture endpoint's first word has the voice changer bit.
inline constexpr std::string_view kPlaybackFeatures = "1,0,0,0,3,0,1";
inline constexpr std::string_view kCaptureFeatures = "131073,0,0,0,3,0,1";
/// What "GetAAMaxVol" answers: the monitoring path's top level.
inline constexpr std::string_view kMonitorMaxVolume = "100";
} // namespace chip

/// One "PropertyControl" call as the library received it.
struct AudioCall
{
    uint32_t deviceId = 0;
    std::string property;
    PropertyOperation operation = PropertyOperation::kGet;
    int32_t valueInteger = 0; ///< the first four bytes of a set's value, as an integer
    float valueFloat = 0;     ///< the same bytes as a float
    bool extraGiven = false;
    std::array<int32_t, 3> extra{}; ///< the first three integers of the extra buffer
    int32_t result = 0;
};

class SimAudioLibrary final : public AudioConfigLibrary
{
  public:
    /// With a headset, its endpoints are listed only while its cable is plugged.
    explicit SimAudioLibrary(std::shared_ptr<const SimPeripheral> headset = nullptr);

    int32_t ConfLibInit() override;
    int32_t CreateDeviceList() override;
    int32_t GetDeviceCount(AudioDirection direction, uint32_t& count) override;
    int32_t GetDeviceById(AudioDirection direction, uint32_t index, AudioDeviceRecord& record) override;
    int32_t PropertyControl(const AudioDeviceRecord& device, std::string_view property,
                            std::span<uint8_t> value, std::span<uint8_t> extra,
                            PropertyOperation operation) override;

    // --- the machine -------------------------------------------------------------------------
    /// Replaces the device list of a direction (the headset's record included or not); the next
    /// "CreateDeviceList" lists it. Properties answer only on the headset's two records.
    void SetDevices(AudioDirection direction, std::vector<AudioDeviceRecord> devices);
    void SetInitResult(int32_t result);

    // --- the chip ----------------------------------------------------------------------------
    /// Gets or sets of a property fail (result chip::kFailed) while switched on.
    void FailGets(std::string_view property, bool fail = true);
    void FailSets(std::string_view property, bool fail = true);
    /// The chip has no such property (a headset without a monitoring path lacks "GetAAMaxVol").
    void RemoveProperty(std::string_view property);
    /// The "GetSupportFeature" answer of one endpoint.
    void SetFeatureAnswer(AudioEndpointRole endpoint, std::string answer);
    /// A property's value on a channel (channel 0 for properties that take none).
    std::optional<double> Value(std::string_view property, int32_t channel = 0) const;
    void SetValue(std::string_view property, double value, int32_t channel = 0);
    /// Starts from the property values kept in `file` (the driver's state while the program was
    /// away) and keeps every value the program sets there. A file that cannot be read leaves the
    /// chip as it is; a line naming no property of the chip is skipped.
    void KeepStateIn(std::filesystem::path file);

    // --- what the program did ------------------------------------------------------------------
    std::vector<AudioCall> Calls() const;
    /// The sets of one property, oldest first.
    std::vector<AudioCall> Sets(std::string_view property) const;
    void ClearCalls();
    int InitCalls() const;

  private:
    struct Limits
    {
        double low;
        double high;
    };
    using Key = std::pair<std::string, int32_t>;

    bool HeadsetPresent() const;
    int32_t Answer(const AudioProperty& property, int32_t channel, std::span<uint8_t> value);
    int32_t Store(const AudioProperty& property, int32_t channel, std::span<const uint8_t> value);
    static std::optional<Limits> LimitsOf(const AudioProperty& property);
    void KeepState() const; ///< with mutex_ held

    std::shared_ptr<const SimPeripheral> headset_;
    mutable std::mutex mutex_;
    int32_t initResult_ = kAudioLibrarySuccess;
    int initCalls_ = 0;
    std::map<AudioDirection, std::vector<AudioDeviceRecord>> devices_;
    std::map<AudioDirection, std::vector<AudioDeviceRecord>> listed_;
    std::map<Key, double> values_;
    std::set<std::string, std::less<>> failGets_;
    std::set<std::string, std::less<>> failSets_;
    std::set<std::string, std::less<>> removed_;
    std::string playbackFeatures_{chip::kPlaybackFeatures};
    std::string captureFeatures_{chip::kCaptureFeatures};
    std::vector<AudioCall> calls_;
    std::filesystem::path stateFile_;
};

} // namespace t47::sim
