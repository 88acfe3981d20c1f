/*
 * Maps the five library calls onto one USB audio card. CreateDeviceList finds the card by USB
 * vendor and product, opens its mixer and notes which control names it has; from then on
 * PropertyControl routes each capture property to Scalar, Mute or Answer. The device lists, the
 * mixer and the chosen control names are the shared state, and each CreateDeviceList rebuilds
 * them, so records handed out earlier stop matching once the card changes. Until a list is made,
 * every property call answers kUnknownDevice.
 */
#include "audio/LinuxAudioLibrary.h"

#include "audio/AudioProperties.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace t47 {

namespace {

/// Device IDs carry the card index, so that a record stays tied to the card it was listed for.
constexpr uint32_t kPlaybackId = 0x100;
constexpr uint32_t kCaptureId = 0x200;
// These match what AudioLibraryBridge looks for: kind 1 is its first playback choice, kind 2 its
// capture kind, and state 1 marks an active device.
constexpr int32_t kPlaybackKind = 1;
constexpr int32_t kCaptureKind = 2;
constexpr int32_t kActive = 1;

} // namespace

LinuxAudioLibrary::LinuxAudioLibrary(std::unique_ptr<SoundCards> cards, uint16_t vendorId, uint16_t productId)
    : cards_(std::move(cards)), vendorId_(vendorId), productId_(productId)
{
}

int32_t LinuxAudioLibrary::ConfLibInit()
{
    // Succeeds only when a card source was given; without one every later list fails.
    return cards_ ? kAudioLibrarySuccess : kFailed;
}

int32_t LinuxAudioLibrary::CreateDeviceList()
{
    // Everything from a previous list is cleared first, so a failed or empty search leaves no
    // stale records, names or mixer behind.
    playback_.clear();
    capture_.clear();
    mixer_.reset();
    cardIndex_ = -1;
    microphone_ = {};
    monitor_ = {};
    if (!cards_)
        return kFailed;
    // The first card whose USB IDs match and whose mixer opens is used; a matching card that fails
    // to open is skipped in favour of the next match.
    for (const SoundCard& card : cards_->List()) {
        if (card.usbVendor != vendorId_ || card.usbProduct != productId_)
            continue;
        mixer_ = cards_->Open(card.index);
        if (!mixer_)
            continue;
        cardIndex_ = card.index;
        break;
    }
    if (!mixer_)
        return kAudioLibrarySuccess; // no headset card: an empty list
    // Each role takes the first name in its list that the mixer has; a role with none keeps an
    // empty name, which Scalar and Mute answer with kUnsupported.
    microphone_ = {FirstPresent(kMicLevelNames), FirstPresent(kMicSwitchNames)};
    monitor_ = {FirstPresent(kMonitorLevelNames), FirstPresent(kMonitorSwitchNames)};
    const uint32_t card = static_cast<uint32_t>(cardIndex_);
    // Card 2 gives playback ID 0x102 and capture ID 0x202. A playback device is listed whenever a
    // card opened; a capture device only when the microphone has a level or a switch.
    playback_.push_back({kPlaybackId | card, kPlaybackKind, 0, kActive});
    if (!microphone_.level.empty() || !microphone_.onSwitch.empty())
        capture_.push_back({kCaptureId | card, kCaptureKind, 0, kActive});
    return kAudioLibrarySuccess;
}

int32_t LinuxAudioLibrary::GetDeviceCount(AudioDirection direction, uint32_t& count)
{
    // Always succeeds; before any list both counts are 0.
    count = static_cast<uint32_t>(direction == AudioDirection::kPlayback ? playback_.size() : capture_.size());
    return kAudioLibrarySuccess;
}

int32_t LinuxAudioLibrary::GetDeviceById(AudioDirection direction, uint32_t index, AudioDeviceRecord& record)
{
    const std::vector<AudioDeviceRecord>& list = direction == AudioDirection::kPlayback ? playback_ : capture_;
    // An index past the list fails and leaves the record unchanged.
    if (index >= list.size())
        return kUnknownDevice;
    record = list[index];
    return kAudioLibrarySuccess;
}

bool LinuxAudioLibrary::HasMonitoring() const
{
    return !monitor_.level.empty();
}

std::string_view LinuxAudioLibrary::FirstPresent(std::span<const std::string_view> names) const
{
    // Needs an open mixer; it is called only after CreateDeviceList has set one.
    for (std::string_view name : names)
        if (mixer_->Find(name))
            return name;
    return {};
}

int32_t LinuxAudioLibrary::Answer(std::span<uint8_t> value, std::string_view text)
{
    // Needs room for the text and its terminator: "100" needs four bytes.
    if (value.size() < text.size() + 1)
        return kFailed;
    std::memcpy(value.data(), text.data(), text.size());
    value[text.size()] = 0;
    return kAudioLibrarySuccess;
}

int32_t LinuxAudioLibrary::PropertyControl(const AudioDeviceRecord& device, std::string_view property,
                                           std::span<uint8_t> value, std::span<uint8_t>, PropertyOperation operation)
{
    // The whole record must equal a listed one, so a record from before the last CreateDeviceList,
    // or from another card, is refused. The extra buffer is never read.
    const bool isPlayback = std::find(playback_.begin(), playback_.end(), device) != playback_.end();
    const bool isCapture = std::find(capture_.begin(), capture_.end(), device) != capture_.end();
    if (!mixer_ || (!isPlayback && !isCapture))
        return kUnknownDevice;
    // Feature words are answered on both endpoints; setting them is unsupported.
    if (property == audio::kGetSupportFeature.name)
        return operation == PropertyOperation::kGet ? Answer(value, kFeatureAnswer) : kUnsupported;
    if (!isCapture)
        return kUnsupported; // equaliser, surround, room effects: no mixer control on Linux
    if (property == audio::kVolumeScalarControl.name)
        return Scalar(microphone_.level, value, operation);
    if (property == audio::kMuteControl.name)
        return Mute(microphone_.onSwitch, value, operation);
    // The monitoring maximum is answered only when a monitoring level control exists, and only on
    // get.
    if (property == audio::kGetAAMaxVol.name)
        return HasMonitoring() && operation == PropertyOperation::kGet ? Answer(value, kMonitorMaxVolume)
                                                                       : kUnsupported;
    if (property == audio::kAAVolumeScalarControl.name)
        return Scalar(monitor_.level, value, operation);
    if (property == audio::kAAMuteControl.name)
        return Mute(monitor_.onSwitch, value, operation);
    return kUnsupported; // gains in the chip's units, voice changer, noise and echo processing
}

int32_t LinuxAudioLibrary::Scalar(std::string_view control, std::span<uint8_t> value, PropertyOperation operation)
{
    if (control.empty())
        return kUnsupported;
    const std::optional<MixerControlInfo> info = mixer_->Find(control);
    // A switch or an empty range cannot be mapped to 0.0–1.0 and fails.
    if (!info || info->isSwitch || info->max <= info->min)
        return kFailed;
    const double range = static_cast<double>(info->max - info->min);
    if (operation == PropertyOperation::kGet) {
        const std::optional<std::vector<long>> levels = mixer_->Read(control);
        if (!levels || levels->empty())
            return kFailed;
        // The loudest channel, so that a balance set elsewhere does not read as a lower level.
        const long level = *std::max_element(levels->begin(), levels->end());
        char text[32];
        // Example: min -10, max 90 and the loudest channel at 40 give (40 + 10) / 100 =
        // "0.500000".
        std::snprintf(text, sizeof text, "%.6f", std::clamp((level - info->min) / range, 0.0, 1.0));
        return Answer(value, text);
    }
    if (value.size() < sizeof(float))
        return kFailed;
    float scalar = 0;
    std::memcpy(&scalar, value.data(), sizeof scalar);
    // NaN and infinities fail before any write.
    if (!std::isfinite(scalar))
        return kFailed;
    // Values outside 0–1 are clamped, so 1.5 writes the maximum; with min 0 and max 127, 0.75
    // writes lround(95.25) = 95.
    const double fraction = std::clamp(static_cast<double>(scalar), 0.0, 1.0);
    const long level = info->min + std::lround(fraction * range);
    return mixer_->Write(control, level) ? kAudioLibrarySuccess : kFailed;
}

int32_t LinuxAudioLibrary::Mute(std::string_view control, std::span<uint8_t> value, PropertyOperation operation)
{
    if (control.empty())
        return kUnsupported;
    // The mixer's switch says "on" for a sound that passes; the library's property says "muted".
    if (operation == PropertyOperation::kGet) {
        const std::optional<std::vector<long>> on = mixer_->Read(control);
        if (!on || on->empty())
            return kFailed;
        // Reads as unmuted when any channel's switch is on.
        const bool anyOn = std::any_of(on->begin(), on->end(), [](long v) { return v != 0; });
        return Answer(value, anyOn ? "0" : "1");
    }
    if (value.size() < sizeof(int32_t))
        return kFailed;
    int32_t muted = 0;
    std::memcpy(&muted, value.data(), sizeof muted);
    // Any non-zero muted value turns the switch off (0); zero turns it on (1).
    return mixer_->Write(control, muted != 0 ? 0 : 1) ? kAudioLibrarySuccess : kFailed;
}

} // namespace t47
