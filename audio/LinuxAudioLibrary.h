#pragma once
// The headset's audio library on Linux: the USB headset is an ordinary USB audio card, so what the
// chip library does on the other platform is done here through the card's ALSA mixer controls.
// The microphone level and mute and the monitoring (sidetone) level and mute have mixer controls;
// the equaliser, surround, room effects and voice changer live in the chip's own processing,
// which the Linux driver does not expose, so those properties answer as failed calls and the
// profile keeps its values.

#include "audio/AudioConfigLibrary.h"
#include "audio/MixerControls.h"

#include <memory>
#include <string_view>
#include <vector>

namespace t47 {

class LinuxAudioLibrary final : public AudioConfigLibrary
{
  public:
    /// Result of a property the card has no control for.
    static constexpr int32_t kUnsupported = 1;
    /// Result of a call on a device record this library did not list.
    static constexpr int32_t kUnknownDevice = 2;
    /// Result of a call whose buffers are too small or whose control could not be read or written.
    static constexpr int32_t kFailed = 3;

    /// Feature words of both endpoints: seven fields, no voice changer bit.
    static constexpr std::string_view kFeatureAnswer = "0,0,0,0,0,0,0";
    /// "GetAAMaxVol": monitoring levels are percentages.
    static constexpr std::string_view kMonitorMaxVolume = "100";

    /// Mixer control names, in order of preference.
    static constexpr std::string_view kMicLevelNames[] = {"Mic Capture Volume", "Headset Capture Volume",
                                                          "Capture Volume"};
    static constexpr std::string_view kMicSwitchNames[] = {"Mic Capture Switch", "Headset Capture Switch",
                                                           "Capture Switch"};
    static constexpr std::string_view kMonitorLevelNames[] = {"Mic Playback Volume", "Sidetone Playback Volume",
                                                              "Headset Playback Volume"};
    static constexpr std::string_view kMonitorSwitchNames[] = {"Mic Playback Switch", "Sidetone Playback Switch",
                                                               "Headset Playback Switch"};

    /// Looks for the card of the USB device `vendorId` / `productId` among `cards`.
    LinuxAudioLibrary(std::unique_ptr<SoundCards> cards, uint16_t vendorId, uint16_t productId);

    int32_t ConfLibInit() override;
    int32_t CreateDeviceList() override;
    int32_t GetDeviceCount(AudioDirection direction, uint32_t& count) override;
    int32_t GetDeviceById(AudioDirection direction, uint32_t index, AudioDeviceRecord& record) override;
    int32_t PropertyControl(const AudioDeviceRecord& device, std::string_view property, std::span<uint8_t> value,
                            std::span<uint8_t> extra, PropertyOperation operation) override;

    /// The listed card, -1 without one.
    int CardIndex() const { return cardIndex_; }
    /// Whether the card has a monitoring (sidetone) level.
    bool HasMonitoring() const;

  private:
    /// A level and its switch, found on the card by their names.
    struct ControlPair
    {
        std::string_view level;
        std::string_view onSwitch;
    };

    std::string_view FirstPresent(std::span<const std::string_view> names) const;
    int32_t Scalar(std::string_view control, std::span<uint8_t> value, PropertyOperation operation);
    int32_t Mute(std::string_view control, std::span<uint8_t> value, PropertyOperation operation);
    static int32_t Answer(std::span<uint8_t> value, std::string_view text);

    std::unique_ptr<SoundCards> cards_;
    uint16_t vendorId_;
    uint16_t productId_;
    int cardIndex_ = -1;
    std::unique_ptr<MixerControls> mixer_;
    ControlPair microphone_;
    ControlPair monitor_;
    std::vector<AudioDeviceRecord> playback_;
    std::vector<AudioDeviceRecord> capture_;
};

} // namespace t47
