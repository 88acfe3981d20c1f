// The headset's audio library on Linux, over a mixer description of a USB headset card: the card
// found by its USB IDs, microphone and monitoring levels and mutes through the bridge, monitoring
// only where the card has a sidetone control, and the chip-only properties failing so that the
// profile keeps its values.

#include "audio/AudioLibraryBridge.h"
#include "audio/LinuxAudioLibrary.h"
#include "sim/RecordedMixer.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <algorithm>
#include <unistd.h>

namespace t47::test {
namespace {

using sim::RecordedSoundCards;
namespace fs = std::filesystem;

// The IDs the library searches for; the recorded card gets the same vendor and, unless the test
// passes another one, the same product.
constexpr uint16_t kHeadsetVendor = 0x0C76;
constexpr uint16_t kHeadsetProduct = 0x1630;

// Reads the recorded mixer description from the source tree, so the tests depend on T47_SOURCE_DIR
// pointing at it.
std::string Description()
{
    std::ifstream file(fs::path(T47_SOURCE_DIR) / "tests/audio/data/usb_headset_mixer.txt");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// The same card without its sidetone path.
std::string DescriptionWithoutMonitoring()
{
    // Prefixing "Unused " to the two sidetone controls hides them from lookup by name; both names
    // must occur in the description, since the position from find is used without a check.
    std::string text = Description();
    for (const char* name : {"Mic Playback Switch", "Mic Playback Volume"}) {
        const size_t at = text.find(name);
        text.replace(at, std::string_view(name).size(), std::string("Unused ") + name);
    }
    return text;
}

struct Headset
{
    // Builds card list, library and bridge, in that order, and starts the bridge; the library
    // takes ownership of the cards, so a raw pointer is kept for reading mixer values later; the
    // recorded card has index 2.
    explicit Headset(const std::string& description, uint16_t product = kHeadsetProduct)
    {
        auto owned = std::make_unique<RecordedSoundCards>(description, kHeadsetVendor, product, 2);
        cards = owned.get();
        library = std::make_unique<LinuxAudioLibrary>(std::move(owned), kHeadsetVendor, kHeadsetProduct);
        bridge = std::make_unique<AudioLibraryBridge>(library.get());
        start = bridge->StartAudioLibrary();
    }

    RecordedSoundCards* cards;
    std::unique_ptr<LinuxAudioLibrary> library;
    std::unique_ptr<AudioLibraryBridge> bridge;
    AudioStartResult start;
};

// Only the seven mixer controls are kept, and card or PCM controls are dropped; the speaker
// control has two channels, a maximum of 151 and both values at 119.
TEST(MixerDescription, ReadsMixerControlsAndLeavesOthersOut)
{
    const auto controls = sim::ParseMixerDescription(Description());
    EXPECT_EQ(controls.size(), 7u);
    EXPECT_EQ(controls.count("Keep Interface"), 0u) << "a CARD control";
    EXPECT_EQ(controls.count("Playback Channel Map"), 0u) << "a PCM control";
    const sim::RecordedControl& speaker = controls.at("Speaker Playback Volume");
    EXPECT_EQ(speaker.info.channels, 2u);
    EXPECT_EQ(speaker.info.max, 151);
    EXPECT_EQ(speaker.values, (std::vector<long>{119, 119}));
    EXPECT_TRUE(controls.at("Mic Capture Switch").info.isSwitch);
}

TEST(LinuxAudioLibrary, FindsTheHeadsetCardAndItsEndpoints)
{
    Headset headset(Description());
    EXPECT_TRUE(headset.start.devicesListed);
    EXPECT_TRUE(headset.start.messages.empty());
    EXPECT_EQ(headset.library->CardIndex(), 2);
    EXPECT_TRUE(headset.bridge->Playback().Chosen());
    EXPECT_TRUE(headset.bridge->Capture().Chosen());
    EXPECT_FALSE(headset.bridge->VoiceChangerAvailable()) << "the driver has no voice changer";

    // With product 0x1631 the card's ID no longer matches the one searched for, so no card is
    // chosen and the index stays -1.
    Headset other(Description(), 0x1631);
    EXPECT_FALSE(other.start.devicesListed) << "another USB card is not the headset";
    EXPECT_EQ(other.library->CardIndex(), -1);
}

TEST(LinuxAudioLibrary, MicrophoneLevelAndMuteReachTheMixer)
{
    Headset headset(Description());
    AudioLibraryBridge& bridge = *headset.bridge;

    // The microphone level runs from 0 to 16: it reads 12/16, a scalar of 0.5 writes 8, and 1.7 is
    // clamped to 16.
    EXPECT_NEAR(*bridge.GetNumber(audio::kVolumeScalarControl), 12.0 / 16.0, 1e-6);
    EXPECT_EQ(bridge.GetInteger(audio::kMuteControl), 0) << "switch on reads as not muted";

    EXPECT_EQ(bridge.SetScalar(audio::kVolumeScalarControl, 0.5f), kAudioLibrarySuccess);
    EXPECT_EQ(headset.cards->Values("Mic Capture Volume"), std::vector<long>{8});
    EXPECT_EQ(bridge.SetScalar(audio::kVolumeScalarControl, 1.7f), kAudioLibrarySuccess);
    EXPECT_EQ(headset.cards->Values("Mic Capture Volume"), std::vector<long>{16}) << "clamped to the top";

    // Mute inverts the capture switch: a switch at 1 reads as not muted, and muting writes 0.
    EXPECT_EQ(bridge.SetInteger(audio::kMuteControl, 1), kAudioLibrarySuccess);
    EXPECT_EQ(headset.cards->Values("Mic Capture Switch"), std::vector<long>{0});
    EXPECT_EQ(bridge.GetInteger(audio::kMuteControl), 1);
}

TEST(LinuxAudioLibrary, MonitoringExistsOnlyWithASidetoneControl)
{
    Headset headset(Description());
    // With the sidetone controls present the monitoring maximum can be read; the switch is off, so
    // monitoring reads as muted, and 0.25 × 31 = 7.75 rounds to 8.
    EXPECT_TRUE(headset.bridge->Get(audio::kGetAAMaxVol).has_value());
    EXPECT_EQ(headset.bridge->GetInteger(audio::kAAMuteControl), 1) << "sidetone switch off";
    EXPECT_EQ(headset.bridge->SetScalar(audio::kAAVolumeScalarControl, 0.25f), kAudioLibrarySuccess);
    EXPECT_EQ(headset.cards->Values("Mic Playback Volume"), std::vector<long>{8}) << "0.25 of 31, rounded";
    EXPECT_EQ(headset.bridge->SetInteger(audio::kAAMuteControl, 0), kAudioLibrarySuccess);
    EXPECT_EQ(headset.cards->Values("Mic Playback Switch"), std::vector<long>{1});

    // Without the sidetone controls the monitoring maximum is missing and setting its level fails.
    Headset plain(DescriptionWithoutMonitoring());
    EXPECT_FALSE(plain.bridge->Get(audio::kGetAAMaxVol).has_value());
    EXPECT_NE(plain.bridge->SetScalar(audio::kAAVolumeScalarControl, 0.5f), kAudioLibrarySuccess);
}

TEST(LinuxAudioLibrary, ChipOnlyPropertiesFailAndChangeNothing)
{
    Headset headset(Description());
    // The values parsed from the untouched description are compared after all calls to show no
    // control was written.
    const auto before = sim::ParseMixerDescription(Description());
    for (const AudioProperty* property :
         {&audio::kEnableEqGfx, &audio::kEqSliders[0], &audio::kVirtualSurroundEffectControl, &audio::kEnableMagicVoice,
          &audio::kMagicVoiceSelection, &audio::kVolumeControl, &audio::kAAVolumeControl}) {
        SCOPED_TRACE(std::string(property->name));
        EXPECT_FALSE(headset.bridge->Get(*property).has_value());
        EXPECT_NE(headset.bridge->SetZero(*property), kAudioLibrarySuccess);
    }
    for (const auto& [name, control] : before)
        EXPECT_EQ(headset.cards->Values(name), control.values) << name;
}

// A usbid file holds vendor and product as four hex digits each around a colon, in either case,
// with an optional newline; a short product, another separator, an empty text or non-hex digits
// are rejected.
TEST(LinuxAudioLibrary, UsbIdOfACardIsReadFromItsProcFile)
{
    struct Case { const char* text; bool valid; uint16_t vendor, product; };
    const Case cases[] = {
        {"0c76:1630\n", true, 0x0C76, 0x1630}, {"0C76:1630", true, 0x0C76, 0x1630},
        {"0c76:163", false, 0, 0}, {"0c76-1630", false, 0, 0}, {"", false, 0, 0}, {"zz76:1630", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto ids = ParseUsbId(c.text);
        EXPECT_EQ(ids.has_value(), c.valid) << c.text;
        if (ids && c.valid) {
            EXPECT_EQ(ids->first, c.vendor);
            EXPECT_EQ(ids->second, c.product);
        }
    }

    // The cards of a /proc/asound folder, with and without a USB device behind them.
    const fs::path root = fs::temp_directory_path() / ("t47_asound_" + std::to_string(::getpid()));
    // card0 has no usbid file, so it is listed with vendor 0, and "cards_not_a_card" is not listed
    // as a card.
    fs::create_directories(root / "card0");
    fs::create_directories(root / "card3");
    fs::create_directories(root / "cards_not_a_card");
    std::ofstream(root / "card3" / "usbid") << "0c76:1630\n";
    auto cards = MakeAlsaSoundCards(root.string())->List();
    // Sorted by index because directory listing order is unspecified.
    std::sort(cards.begin(), cards.end(), [](const SoundCard& a, const SoundCard& b) { return a.index < b.index; });
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].index, 0);
    EXPECT_EQ(cards[0].usbVendor, 0);
    EXPECT_EQ(cards[1].index, 3);
    EXPECT_EQ(cards[1].usbVendor, kHeadsetVendor);
    EXPECT_EQ(cards[1].usbProduct, kHeadsetProduct);
    fs::remove_all(root);
}

} // namespace
} // namespace t47::test
