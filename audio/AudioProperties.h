#pragma once
// The properties of the headset's audio chip that the program reads and writes: on which endpoint
// each lives, how its value is written and which extra argument it takes. The bridge, the headset
// device and the simulated chip all work from this one table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace t47 {

/// Which of the two chosen endpoints carries a property.
enum class AudioEndpointRole { kPlayback, kCapture };

/// How a property's value travels.
enum class AudioValueType {
    kInteger,  ///< switches, selections, band values: set as a 32-bit integer
    kScalar,   ///< levels 0.0–1.0: set as a 32-bit float
    kGain,     ///< a number read as float but set as a 32-bit integer
    kReadOnly, ///< answered by the chip, never set
};

/// The extra argument of a property call.
enum class AudioExtra {
    kNone,       ///< no extra buffer
    kReadBuffer, ///< a zeroed buffer on get, none on set
    kIntegers,   ///< a buffer starting with the property's integers, on get and on set
};

struct AudioProperty
{
    std::string_view name;
    AudioEndpointRole endpoint;
    AudioValueType value = AudioValueType::kInteger;
    AudioExtra extra = AudioExtra::kNone;
    std::array<int32_t, 3> extraValues{};
    size_t extraCount = 0;

    constexpr bool TakesChannel() const { return extra == AudioExtra::kIntegers && extraCount == 1; }
};

namespace audio {

/// Channel arguments: −1 addresses all channels, 0 the first one.
inline constexpr int32_t kAllChannels = -1;
inline constexpr int32_t kFirstChannel = 0;

/// Bit of the capture endpoint's first feature word: the voice changer is available.
inline constexpr int32_t kVoiceChangerFeature = 0x20000;

inline constexpr int kEqBandCount = 10;

using enum AudioEndpointRole;
using enum AudioValueType;

inline constexpr AudioProperty Channelled(std::string_view name, AudioValueType type, int32_t channel)
{
    return {name, kCapture, type, AudioExtra::kIntegers, {channel, 0, 0}, 1};
}

/// Comma-separated feature words; asked of both endpoints (the role here is only a default).
inline constexpr AudioProperty kGetSupportFeature{"GetSupportFeature", kPlayback, kReadOnly};

// Playback endpoint: surround, equaliser, room effects.
inline constexpr AudioProperty kVirtualSurroundEffectControl{
    "VirtualSurroundEffectControl", kPlayback, kInteger, AudioExtra::kIntegers, {4, -1, 0}, 3};
inline constexpr AudioProperty kEnableEqGfx{"Enable_EQ_GFX", kPlayback};
inline constexpr std::array<AudioProperty, kEqBandCount> kEqSliders = {{
    {"EQ_Slider1", kPlayback},
    {"EQ_Slider2", kPlayback},
    {"EQ_Slider3", kPlayback},
    {"EQ_Slider4", kPlayback},
    {"EQ_Slider5", kPlayback},
    {"EQ_Slider6", kPlayback},
    {"EQ_Slider7", kPlayback},
    {"EQ_Slider8", kPlayback},
    {"EQ_Slider9", kPlayback},
    {"EQ_Slider10", kPlayback},
}};
inline constexpr AudioProperty kEnableRfxGfx{"Enable_RFX_GFX", kPlayback};
inline constexpr AudioProperty kRfxEnvironment{"RFX_ENVIRONMENT", kPlayback};
inline constexpr AudioProperty kRfxRoomSize{"RFX_ROOMSIZE", kPlayback};

// Capture endpoint: microphone, monitoring, voice changer.
inline constexpr AudioProperty kEnableEncLfx{"Enable_ENC_LFX", kCapture, kInteger, AudioExtra::kReadBuffer};
inline constexpr AudioProperty kVolumeControl = Channelled("VolumeControl", kGain, kAllChannels);
inline constexpr AudioProperty kMuteControl{"MuteControl", kCapture};
inline constexpr AudioProperty kVolumeScalarControl =
    Channelled("VolumeScalarControl", kScalar, kAllChannels);
/// Present only when the chip has a monitoring path.
inline constexpr AudioProperty kGetAAMaxVol{"GetAAMaxVol", kCapture, kReadOnly};
inline constexpr AudioProperty kAAVolumeControl = Channelled("AAVolumeControl", kGain, kFirstChannel);
inline constexpr AudioProperty kAAMuteControl{"AAMuteControl", kCapture};
inline constexpr AudioProperty kAAVolumeScalarControl =
    Channelled("AAVolumeScalarControl", kScalar, kFirstChannel);
inline constexpr AudioProperty kEnableMagicVoice{"Enable_MAGICVOICE", kCapture};
inline constexpr AudioProperty kEnableMicEcho{"Enable_MICECHO", kCapture};
inline constexpr AudioProperty kMagicVoiceSelection{"MagicVoice_Selection", kCapture};

/// Every property above except the feature words, in table order.
inline constexpr auto kChipProperties = std::to_array<const AudioProperty*>({
    &kVirtualSurroundEffectControl,
    &kEnableEqGfx,
    &kEqSliders[0],
    &kEqSliders[1],
    &kEqSliders[2],
    &kEqSliders[3],
    &kEqSliders[4],
    &kEqSliders[5],
    &kEqSliders[6],
    &kEqSliders[7],
    &kEqSliders[8],
    &kEqSliders[9],
    &kEnableRfxGfx,
    &kRfxEnvironment,
    &kRfxRoomSize,
    &kEnableEncLfx,
    &kVolumeControl,
    &kMuteControl,
    &kVolumeScalarControl,
    &kGetAAMaxVol,
    &kAAVolumeControl,
    &kAAMuteControl,
    &kAAVolumeScalarControl,
    &kEnableMagicVoice,
    &kEnableMicEcho,
    &kMagicVoiceSelection,
});

} // namespace audio
} // namespace t47
