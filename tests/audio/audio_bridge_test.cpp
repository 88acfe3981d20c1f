// The bridge to the audio chip's configuration library, over the emulated chip: starting the
// library, choosing the endpoints, the feature words and the arguments of property calls.

#include "audio/AudioLibraryBridge.h"
#include "sim/SimAudioLibrary.h"

#include <gtest/gtest.h>

namespace t47::test {
namespace {

using sim::SimAudioLibrary;
namespace chip = sim::chip;

// Builds an endpoint record from id, kind and state; the third member is always zero in these
// tests.
AudioDeviceRecord Device(uint32_t id, int32_t kind, int32_t state)
{
    return {id, kind, 0, state};
}

// One endpoint-choice scenario: the device lists the emulated library reports for each direction
// and the records the bridge should pick from them.
struct ChoiceCase
{
    const char* name;
    std::vector<AudioDeviceRecord> playback;
    std::vector<AudioDeviceRecord> capture;
    AudioDeviceRecord wantPlayback;
    AudioDeviceRecord wantCapture;
};

// These cases show playback preferring an active kind 1 over kind 12 and kinds 12 and 7 over kind
// 4, while kind 3 is never taken; an expected record of {} means the bridge kept its default and
// chose nothing.
TEST(AudioBridge, ChoosesEndpointsByKindInOrderOfPreference)
{
    const ChoiceCase cases[] = {
        {"kind 1 beats an earlier kind 12", {Device(1, 12, 1), Device(2, 1, 1)}, {}, Device(2, 1, 1), {}},
        {"kind 12 only without an active kind 1",
         {Device(1, 1, 0), Device(2, 4, 1), Device(3, 12, 1)},
         {},
         Device(3, 12, 1),
         {}},
        {"kind 7 before kind 4", {Device(1, 4, 1), Device(2, 7, 1)}, {}, Device(2, 7, 1), {}},
        {"kind 4 last", {Device(1, 3, 1), Device(2, 4, 1)}, {}, Device(2, 4, 1), {}},
        {"no active device of a known kind", {Device(1, 1, 0), Device(2, 3, 1)}, {}, {}, {}},
        {"capture: the first kind 2, active or not",
         {Device(1, 1, 1)},
         {Device(5, 3, 1), Device(6, 2, 0), Device(7, 2, 1)},
         Device(1, 1, 1),
         Device(6, 2, 0)},
    };
    // A fresh library and bridge per case keep an earlier case's choice from carrying over, since
    // a start that matches nothing leaves the previous endpoints in place.
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimAudioLibrary library;
        library.SetDevices(AudioDirection::kPlayback, c.playback);
        library.SetDevices(AudioDirection::kCapture, c.capture);
        AudioLibraryBridge bridge(&library);
        const AudioStartResult start = bridge.StartAudioLibrary();
        EXPECT_TRUE(start.devicesListed);
        EXPECT_TRUE(start.messages.empty());
        EXPECT_EQ(bridge.Playback().record, c.wantPlayback);
        EXPECT_EQ(bridge.Capture().record, c.wantCapture);
    }
}

// The second start still lists devices but finds no kind it accepts, so both endpoints stay as the
// first start chose them, even with the capture list now empty.
TEST(AudioBridge, AStartThatFindsNoMatchKeepsTheEndpointsChosenBefore)
{
    SimAudioLibrary library;
    AudioLibraryBridge bridge(&library);
    // The default emulated chip reports the headset endpoints, so the first start picks them.
    bridge.StartAudioLibrary();
    ASSERT_EQ(bridge.Playback().record, chip::kHeadsetPlayback);

    library.SetDevices(AudioDirection::kPlayback, {Device(9, 3, 1)});
    library.SetDevices(AudioDirection::kCapture, {});
    EXPECT_TRUE(bridge.StartAudioLibrary().devicesListed);
    EXPECT_EQ(bridge.Playback().record, chip::kHeadsetPlayback);
    EXPECT_EQ(bridge.Capture().record, chip::kHeadsetCapture);
}

// The feature answer is a comma-separated list and the three words are its zero-based fields 0, 4
// and 6: "1,2,3,4,5,6,7" gives 1, 5 and 7.
TEST(AudioBridge, FeatureWordsComeFromFieldsZeroFourAndSix)
{
    SimAudioLibrary library;
    library.SetFeatureAnswer(AudioEndpointRole::kCapture, "1,2,3,4,5,6,7");
    AudioLibraryBridge bridge(&library);
    EXPECT_TRUE(bridge.StartAudioLibrary().messages.empty());
    EXPECT_EQ(bridge.Capture().featureWord1, 1);
    EXPECT_EQ(bridge.Capture().featureWord2, 5);
    EXPECT_EQ(bridge.Capture().featureWord3, 7);
    EXPECT_FALSE(bridge.VoiceChangerAvailable());
    EXPECT_EQ(bridge.Playback().featureWord2, 3) << "the emulated chip's playback answer";

    struct Case
    {
        std::string_view text;
        std::optional<std::array<int32_t, 3>> words;
    };
    // Spaces around numbers and extra fields are accepted, and an unreadable field outside 0, 4
    // and 6 is ignored; fewer than seven fields, an unreadable field 4 or an empty answer give no
    // words.
    const Case cases[] = {
        {"131073, 0,0,0, 3 ,0,1", std::array<int32_t, 3>{131073, 3, 1}},
        {"1,2,3,4,5,6,7,8,9", std::array<int32_t, 3>{1, 5, 7}},
        {"1,2,x,4,5,6,7", std::array<int32_t, 3>{1, 5, 7}},
        {"1,2,3,4,5,6", std::nullopt},
        {"1,2,3,4,five,6,7", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSupportFeature(c.text), c.words) << c.text;
}

// A non-zero init result is reported, yet the start goes on and lists devices; the three-field
// capture answer cannot be parsed, so it adds the second message and leaves the capture words at
// zero.
TEST(AudioBridge, FailuresOfTheStartAreReportedAsMessages)
{
    SimAudioLibrary library;
    library.SetInitResult(7);
    library.SetFeatureAnswer(AudioEndpointRole::kCapture, "131073,0,0");
    AudioLibraryBridge bridge(&library);
    const AudioStartResult start = bridge.StartAudioLibrary();
    EXPECT_TRUE(start.devicesListed) << "a failed init does not stop the start";
    EXPECT_EQ(start.messages,
              (std::vector<std::string>{"ConfLibInit called failed!", "UpdateAPOAvailable failed!"}));
    EXPECT_EQ(bridge.Capture().featureWord1, 0);
    EXPECT_FALSE(bridge.VoiceChangerAvailable());
    // Playback still gets its words from the emulated chip's own answer.
    EXPECT_EQ(bridge.Playback().featureWord1, 1);
}

// A bridge built without a library lists nothing, and its calls return kNotReached or no value.
TEST(AudioBridge, WithoutLibraryOrDevicesNothingReachesADevice)
{
    AudioLibraryBridge none;
    EXPECT_FALSE(none.StartAudioLibrary().devicesListed);
    EXPECT_EQ(none.SetInteger(audio::kMuteControl, 1), AudioLibraryBridge::kNotReached);
    EXPECT_FALSE(none.GetInteger(audio::kMuteControl));

    SimAudioLibrary library;
    library.SetDevices(AudioDirection::kPlayback, {});
    AudioLibraryBridge bridge(&library);
    // With no playback device the library is still initialised once, but no property call reaches
    // it.
    EXPECT_FALSE(bridge.StartAudioLibrary().devicesListed);
    EXPECT_EQ(library.InitCalls(), 1);
    EXPECT_EQ(bridge.SetInteger(audio::kMuteControl, 1), AudioLibraryBridge::kNotReached);
    EXPECT_TRUE(library.Calls().empty());
}

TEST(AudioBridge, PropertyCallsCarryTheirValueAndExtraArguments)
{
    SimAudioLibrary library;
    AudioLibraryBridge bridge(&library);
    bridge.StartAudioLibrary();
    // The calls the start itself made are cleared so that only the seven calls below are counted.
    library.ClearCalls();

    ASSERT_EQ(bridge.SetScalar(audio::kVolumeScalarControl, 0.29f), kAudioLibrarySuccess);
    ASSERT_TRUE(bridge.Get(audio::kVirtualSurroundEffectControl));
    ASSERT_EQ(bridge.SetZero(audio::kVirtualSurroundEffectControl), kAudioLibrarySuccess);
    ASSERT_TRUE(bridge.Get(audio::kEnableEncLfx));
    ASSERT_EQ(bridge.SetInteger(audio::kEnableEncLfx, 1), kAudioLibrarySuccess);
    ASSERT_EQ(bridge.SetInteger(audio::kEqSliders[2], -7), kAudioLibrarySuccess);
    ASSERT_EQ(bridge.SetZero(audio::kAAVolumeScalarControl), kAudioLibrarySuccess);

    const std::vector<sim::AudioCall> calls = library.Calls();
    // The volume scalar goes to the capture endpoint with extra arguments whose first value is -1,
    // while the surround get and set go to playback with {4, -1, 0}.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].deviceId, chip::kHeadsetCapture.deviceId);
    EXPECT_EQ(calls[0].valueFloat, 0.29f);
    EXPECT_TRUE(calls[0].extraGiven);
    EXPECT_EQ(calls[0].extra[0], -1);
    for (int i : {1, 2}) {
        EXPECT_EQ(calls[i].deviceId, chip::kHeadsetPlayback.deviceId);
        EXPECT_EQ(calls[i].extra, (std::array<int32_t, 3>{4, -1, 0})) << "surround, call " << i;
    }
    // The get of EnableEncLfx passes a zeroed extra buffer, while the set after it passes none.
    EXPECT_TRUE(calls[3].extraGiven) << "a zeroed read buffer on get";
    EXPECT_EQ(calls[3].extra, (std::array<int32_t, 3>{}));
    EXPECT_FALSE(calls[4].extraGiven) << "none on set";
    // EQ slider index 2 is sent under the one-based property name EQ_Slider3.
    EXPECT_EQ(calls[5].property, "EQ_Slider3");
    EXPECT_EQ(calls[5].valueInteger, -7);
    EXPECT_FALSE(calls[5].extraGiven);
    EXPECT_EQ(calls[6].extra[0], 0) << "monitoring uses channel 0";
    EXPECT_EQ(calls[6].valueFloat, 0.0f);

    // Reads come back from the emulated chip; a magic voice selection of 4 is refused and the
    // stored 0 stays, and a failing get yields no value.
    EXPECT_EQ(bridge.GetNumber(audio::kVolumeScalarControl), std::optional<double>(0.29));
    EXPECT_EQ(bridge.GetInteger(audio::kEqSliders[2]), -7);
    EXPECT_NE(bridge.SetInteger(audio::kMagicVoiceSelection, 4), kAudioLibrarySuccess)
        << "selections are 0–3";
    EXPECT_EQ(bridge.GetInteger(audio::kMagicVoiceSelection), 0);
    library.FailGets("MuteControl");
    EXPECT_FALSE(bridge.GetInteger(audio::kMuteControl));
}

} // namespace
} // namespace t47::test
