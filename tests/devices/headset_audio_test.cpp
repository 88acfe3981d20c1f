// The headset's audio settings against the emulated audio chip: the start, reading the chip's
// state, the equaliser, the microphone and monitoring, the voice changer, and what reaches the
// profile file.

#include "PadHeadsetFakes.h"

#include "profiles/FactoryTables.h"
#include "sim/SimAudioLibrary.h"

#include <functional>

namespace t47::test {
namespace {

using sim::SimAudioLibrary;

// `SetUp` plugs the headset and builds an emulated audio library on it, but creates no device. A
// test can therefore set up the library's failures and values before `CreatePage` or `Connect`
// starts it.
class HeadsetAudio : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        headset_ = sim::PlugHeadset(backend_);
        library_ = std::make_unique<SimAudioLibrary>(headset_);
    }

    /// Page creation, which starts the audio library.
    void CreatePage()
    {
        // The device keeps a raw pointer to the library. `library_` is declared before `device_`,
        // so the device is destroyed first.
        device_ = std::make_unique<CBrevantoHS6533Device>(backend_, library_.get());
        SetUpDevice(*device_, kHeadsetTabRow, page_, owner_, *headset_, 13);
    }
    /// Page creation and first contact.
    void Connect()
    {
        CreatePage();
        // `Attach` is the first contact; calling it again on the same device acts as a later
        // arrival.
        device_->Attach();
    }

    RecordingEqualiser& Equaliser() { return page_.equaliser; }
    // The headset's profile as written to disk in the user data folder that `home_` sets up.
    Json::Value Stored() const { return ProfileOnDisk("HD"); }
    std::vector<int> StoredBands(const char* section, int position) const
    {
        const Json::Value stored = Stored();
        std::vector<int> bands;
        // Reads the `value` of each band object in the array at `position` of `section`.
        for (const Json::Value& band : stored[section][position])
            bands.push_back(band["value"].asInt());
        return bands;
    }
    /// The last value the chip was given for a property (integer sets).
    std::optional<int32_t> LastSet(std::string_view property) const
    {
        const auto sets = library_->Sets(property);
        // Empty when the property was never set, so a missing set and a set to 0 are told apart.
        return sets.empty() ? std::nullopt : std::optional<int32_t>(sets.back().valueInteger);
    }

    DataHome home_;
    sim::SimHidBackend backend_;
    std::shared_ptr<sim::SimHeadset> headset_;
    std::unique_ptr<SimAudioLibrary> library_;
    RecordingPadPage page_;
    RecordingOwner owner_;
    std::unique_ptr<CBrevantoHS6533Device> device_;
};

TEST_F(HeadsetAudio, TheStartGivesDefaultsOnlyWhereTheChipCannotAnswer)
{
    // A non-zero init result queues the single message checked below.
    library_->SetInitResult(3);
    library_->FailGets("EQ_Slider4");
    library_->FailGets("AAVolumeScalarControl");
    CreatePage();
    EXPECT_EQ(Equaliser().kind, kKindHeadset);
    EXPECT_EQ(page_.voiceChanger.kind, kKindHeadset);
    EXPECT_EQ(device_->TakeAudioMessages(), std::vector<std::string>{"ConfLibInit called failed!"});
    // Taking the messages drains them.
    EXPECT_TRUE(device_->TakeAudioMessages().empty());

    std::vector<std::string> sets;
    for (const sim::AudioCall& call : library_->Calls())
        if (call.operation == PropertyOperation::kSet)
            sets.push_back(call.property);
    // Only the two properties whose reads fail are set at the start.
    EXPECT_EQ(sets, (std::vector<std::string>{"EQ_Slider4", "AAVolumeScalarControl"}));
    const sim::AudioCall monitor = library_->Sets("AAVolumeScalarControl").front();
    // The monitoring default is level 0.0, with extra 0.
    EXPECT_EQ(monitor.valueFloat, 0.0f);
    EXPECT_EQ(monitor.extra[0], 0);
}

TEST_F(HeadsetAudio, EveryArrivalGivesTheChipTheProfilesSettings)
{
    // The factory profile: voice changer off with effect 1, preset 5, microphone on at 80,
    // monitoring off at 50. Whatever the chip holds (a fresh chip: microphone unmuted at 1.0,
    // monitoring muted at 0.5), the profile's settings stay and the chip receives them.
    const HeadsetSystemSettings factory{.magicEnable = 0,
                                        .magicType = 1,
                                        .eqType = 5,
                                        .customEqSelectIndex = -1,
                                        .micInSelect = 1,
                                        .micInValue = 80,
                                        .micMonitorSelect = 0,
                                        .micMonitorValue = 50};
    struct Case
    {
        const char* name;
        std::function<void(SimAudioLibrary&)> chip;
    };
    const Case cases[] = {
        {"a fresh chip", [](SimAudioLibrary&) {}},
        {"a chip holding other values",
         [](SimAudioLibrary& c) {
             c.SetValue("MagicVoice_Selection", 2);
             c.SetValue("Enable_MAGICVOICE", 1);
             c.SetValue("MuteControl", 1);
             c.SetValue("VolumeScalarControl", 0.1, -1);
             c.SetValue("AAMuteControl", 0);
             c.SetValue("AAVolumeScalarControl", 0.9);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh library, set up before `Connect`, so the chip state is in place
        // when the page starts it.
        library_ = std::make_unique<SimAudioLibrary>(headset_);
        c.chip(*library_);
        Connect();
        EXPECT_EQ(device_->HeadsetSettings(), factory);
        EXPECT_EQ(Equaliser().monitorLevel, 50);
        EXPECT_EQ(library_->Value("MuteControl"), 0);
        // Microphone level 80 reaches the chip as 0.8, with extra -1.
        EXPECT_NEAR(library_->Value("VolumeScalarControl", -1).value_or(-1), 0.8, 1e-6);
        // Monitoring select 0 in the profile means the chip's monitoring is muted.
        EXPECT_EQ(library_->Value("AAMuteControl"), 1);
        EXPECT_NEAR(library_->Value("AAVolumeScalarControl").value_or(-1), 0.5, 1e-6);
        EXPECT_EQ(library_->Value("Enable_MAGICVOICE"), 0);
        EXPECT_EQ(library_->Value("MagicVoice_Selection"), 0);
        EXPECT_EQ(library_->Value("EQ_Slider1"), 0) << "preset 5 is flat";
        EXPECT_EQ(Stored()["SystemSetStages"]["MicInValue"].asInt(), 80) << "the profile keeps its values";
        // The device is dropped before the next case replaces `library_`, so it never points at a
        // destroyed library.
        device_.reset();
    }

    // Settings changed, then the headset unplugged: its card forgets them, the next arrival
    // gives them back.
    Connect();
    Equaliser().micLevel = 35;
    device_->SetMicInVolume();
    device_->ToggleMicMonitorMute();
    page_.voiceChanger.checked = true;
    device_->SetVoiceChangerEnabled();
    // Voice changer type 4 reaches the chip as selection 3, one lower.
    device_->SelectVoiceChanger(4);
    device_->SelectEqType(2);
    // Zeroing these chip values acts as the card forgetting the changes while the headset was
    // away.
    for (const char* property : {"AAMuteControl", "Enable_MAGICVOICE", "MagicVoice_Selection", "EQ_Slider10"})
        library_->SetValue(property, 0);
    library_->SetValue("VolumeScalarControl", 1.0, -1);
    device_->Attach();
    // The stored level 35 comes back as 0.35 on the next arrival.
    EXPECT_NEAR(library_->Value("VolumeScalarControl", -1).value_or(-1), 0.35, 1e-6);
    EXPECT_EQ(library_->Value("AAMuteControl"), 0);
    EXPECT_EQ(library_->Value("Enable_MAGICVOICE"), 1);
    EXPECT_EQ(library_->Value("MagicVoice_Selection"), 3);
    // Preset 2 sends its values from row 1 of the preset table.
    EXPECT_EQ(library_->Value("EQ_Slider10"), factory::HeadsetEqPresets[1][9]);
    EXPECT_EQ(Stored()["SystemSetStages"]["MicInValue"].asInt(), 35);
    EXPECT_EQ(Stored()["SystemSetStages"]["MagicType"].asInt(), 4);
}

TEST_F(HeadsetAudio, PresetFiveSendsZeroToEveryBand)
{
    Connect();
    device_->SelectEqType(2);
    // Preset 2's tenth band is 13, so the zeros that follow are a real change.
    ASSERT_EQ(library_->Value("EQ_Slider10"), 13);
    // Clearing the calls makes the `LastSet` checks see only what preset 5 sends.
    library_->ClearCalls();

    device_->SelectEqType(5);
    EXPECT_EQ(LastSet("Enable_EQ_GFX"), 1);
    for (int band = 1; band <= 10; ++band) {
        const std::string name = "EQ_Slider" + std::to_string(band);
        EXPECT_EQ(LastSet(name), 0) << name;
        EXPECT_EQ(library_->Value(name), 0) << name;
    }
    EXPECT_EQ(Equaliser().bands, (std::array<int, 10>{}));
    EXPECT_EQ(Equaliser().eqType, 5);
    EXPECT_EQ(Equaliser().customArea, false);
    EXPECT_EQ(device_->EqValues(), std::vector<int>(10, 0));
    EXPECT_EQ(Stored()["SystemSetStages"]["EqType"].asInt(), 5);
    // Slot 5 of the stored equaliser values holds zeros, and preset 2's slot keeps its own values.
    EXPECT_EQ(StoredBands("EQHzValueInfo", 5), std::vector<int>(10, 0));
    EXPECT_EQ(StoredBands("EQHzValueInfo", 2),
              std::vector<int>(factory::HeadsetEqPresets[1].begin(), factory::HeadsetEqPresets[1].end()));
}

TEST_F(HeadsetAudio, MovingABandUnderAPresetSwitchesToAnUnsavedCustomEqualiser)
{
    Connect();
    device_->SelectEqType(3);
    const std::vector<int> preset3(factory::HeadsetEqPresets[2].begin(), factory::HeadsetEqPresets[2].end());

    Equaliser().bands[4] = 9;
    // Band index 4 is `EQ_Slider5`; the move reaches the chip at once.
    device_->SetEqBand(4);
    EXPECT_EQ(library_->Value("EQ_Slider5"), 9);
    // Type 13 with selection -1 is a custom equaliser with no saved name.
    EXPECT_EQ(device_->HeadsetSettings().eqType, 13);
    EXPECT_EQ(device_->HeadsetSettings().customEqSelectIndex, -1);
    EXPECT_EQ(Equaliser().eqType, 13);
    EXPECT_EQ(Equaliser().customSelection, -1);
    EXPECT_EQ(Equaliser().customArea, true);
    EXPECT_EQ(device_->EqValues(), preset3);
    // The profile still says preset 3 with its own values: the custom change is not stored.
    EXPECT_EQ(Stored()["SystemSetStages"]["EqType"].asInt(), 3);
    EXPECT_EQ(StoredBands("EQHzValueInfo", 3), preset3);

    const size_t shown = Equaliser().eqTypesShown.size();
    Equaliser().bands[0] = -5;
    device_->SetEqBand(0);
    EXPECT_EQ(library_->Value("EQ_Slider1"), -5);
    // A second band move under type 13 does not announce the type again.
    EXPECT_EQ(Equaliser().eqTypesShown.size(), shown) << "already custom";

    // Back to a preset: all ten bands again, although no values were in use.
    device_->SelectEqType(13);
    // Type 13, then preset 4: all ten of row 3's values are sent.
    device_->SelectEqType(4);
    EXPECT_EQ(library_->Value("EQ_Slider1"), factory::HeadsetEqPresets[3][0]);
    EXPECT_EQ(library_->Value("EQ_Slider5"), factory::HeadsetEqPresets[3][4]);
}

TEST_F(HeadsetAudio, ACustomEqualiserIsAppliedFromTheProfile)
{
    Connect();
    // The profile is edited directly and then saved and reloaded, as if the file had held these
    // equalisers.
    CHs6533Profiledata& profile = device_->Profile();
    profile.WriteCustomEqNames({"Mine", "Yours"});
    const std::vector<int> yours = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    profile.WriteCustomEqValues(1, yours);
    device_->SaveProfile();
    device_->ReloadProfile();
    device_->RefreshPanel();
    EXPECT_EQ(Equaliser().customNames, (std::vector<std::string>{"Mine", "Yours"}));

    // Selection 1 is `Yours`, and type 13 applies its values from the profile.
    Equaliser().customSelection = 1;
    device_->SelectEqType(13);
    EXPECT_EQ(library_->Value("EQ_Slider10"), 10);
    EXPECT_EQ(Equaliser().bands[2], 3);
    EXPECT_EQ(Stored()["SystemSetStages"]["EqType"].asInt(), 13);
    EXPECT_EQ(Stored()["SystemSetStages"]["CustomEqSeletIndex"].asInt(), 1);

    // After a reload, the values read from disk are the saved custom set.
    device_->ReloadProfile();
    EXPECT_EQ(device_->EqValues(), yours);
}

TEST_F(HeadsetAudio, LevelsAndMutesAreStoredOnlyWhenTheChipTakesThem)
{
    Connect();
    Equaliser().micLevel = 29;
    device_->SetMicInVolume();
    // Level 29 is sent as 0.29, with extra -1.
    EXPECT_EQ(library_->Sets("VolumeScalarControl").back().valueFloat, 0.29f);
    EXPECT_EQ(library_->Sets("VolumeScalarControl").back().extra[0], -1);
    EXPECT_EQ(Stored()["SystemSetStages"]["MicInValue"].asInt(), 29);
    device_->ReadAudioState();
    EXPECT_EQ(device_->HeadsetSettings().micInValue, 29) << "the level read back is the level set";

    // From here on the chip refuses every microphone level set.
    library_->FailSets("VolumeScalarControl");
    Equaliser().micLevel = 40;
    device_->SetMicInVolume();
    // The refused level 40 is neither kept nor stored, so 29 remains.
    EXPECT_EQ(device_->HeadsetSettings().micInValue, 29);
    EXPECT_EQ(Stored()["SystemSetStages"]["MicInValue"].asInt(), 29);

    // Muting sets `MuteControl` to 1, clears the panel's microphone box and stores select 0.
    device_->ToggleMicInMute();
    EXPECT_EQ(library_->Value("MuteControl"), 1);
    EXPECT_FALSE(Equaliser().micIn);
    EXPECT_EQ(Stored()["SystemSetStages"]["MicInSelect"].asInt(), 0);
    // The chip now refuses mute sets; the toggle back still flips the flag and the panel, but the
    // stored select stays 0.
    library_->FailSets("MuteControl");
    device_->ToggleMicInMute();
    EXPECT_FALSE(device_->MicMuted()) << "the flag and the panel keep the new state";
    EXPECT_TRUE(Equaliser().micIn);
    EXPECT_EQ(Stored()["SystemSetStages"]["MicInSelect"].asInt(), 0);

    Equaliser().monitorLevel = 65;
    device_->SetMicMonitorVolume();
    // The monitoring level goes out with extra 0, where the microphone level uses -1.
    EXPECT_EQ(library_->Sets("AAVolumeScalarControl").back().extra[0], 0);
    EXPECT_EQ(Stored()["SystemSetStages"]["MicMoniterValue"].asInt(), 65);
    device_->ToggleMicMonitorMute(); // the fresh chip's monitoring was muted
    EXPECT_EQ(library_->Value("AAMuteControl"), 0);
    EXPECT_EQ(Stored()["SystemSetStages"]["MicMoniterSelect"].asInt(), 1);
}

TEST_F(HeadsetAudio, TheVoiceChangerIsStoredWhateverTheChipSays)
{
    Connect();
    page_.voiceChanger.checked = true;
    // Enabling the voice changer also switches echo off.
    device_->SetVoiceChangerEnabled();
    EXPECT_EQ(LastSet("Enable_MAGICVOICE"), 1);
    EXPECT_EQ(LastSet("Enable_MICECHO"), 0);
    device_->SelectVoiceChanger(3);
    // Type 3 is sent as selection 2.
    EXPECT_EQ(LastSet("MagicVoice_Selection"), 2);
    EXPECT_EQ(page_.voiceChanger.type, 3);
    device_->SelectVoiceChanger(5);
    // Selecting type 5 leaves the last value sent at 2.
    EXPECT_EQ(LastSet("MagicVoice_Selection"), 2);

    // Enable sets now fail, yet the disabled state below is stored anyway.
    library_->FailSets("Enable_MAGICVOICE");
    page_.voiceChanger.checked = false;
    device_->SetVoiceChangerEnabled();
    EXPECT_EQ(library_->Sets("Enable_MICECHO").size(), 1u) << "echo is switched off only when turning on";
    EXPECT_EQ(Stored()["SystemSetStages"]["MagicEnable"].asInt(), 0);
    // The stored type is 3, not the 5 selected after it.
    EXPECT_EQ(Stored()["SystemSetStages"]["MagicType"].asInt(), 3);
}

} // namespace
} // namespace t47::test

namespace t47::test {
namespace {

class HeadsetCustomEq : public HeadsetAudio
{
  protected:
    /// Saves the sliders set to `first`, first + 1, … under `name`.
    CBrevantoHS6533Device::SaveEqResult SaveAs(const std::string& name, int first)
    {
        // Band i gets `first` + i, so each saved equaliser can be told apart by its first value.
        for (int band = 0; band < 10; ++band)
            Equaliser().bands[static_cast<size_t>(band)] = first + band;
        Equaliser().nameText = name;
        return device_->SaveCustomEq();
    }
};

TEST_F(HeadsetCustomEq, NamesAreUniqueWithoutRegardToCaseAndTwentyAtMost)
{
    Connect();
    Equaliser().customSelection = -1;
    // With no name and no selection, nothing can be saved.
    EXPECT_EQ(SaveAs("", 0), CBrevantoHS6533Device::SaveEqResult::Refused) << "no name, no selection";
    EXPECT_EQ(SaveAs("Bass", 0), CBrevantoHS6533Device::SaveEqResult::Saved);
    // `BASS` matches `Bass` regardless of case and is refused, so the list keeps one entry.
    EXPECT_EQ(SaveAs("BASS", 5), CBrevantoHS6533Device::SaveEqResult::NameTaken);
    EXPECT_EQ(device_->CustomEqNames().size(), 1u);
    // 19 more saves reach the limit of 20 names.
    for (int n = 2; n <= 20; ++n)
        ASSERT_EQ(SaveAs("eq" + std::to_string(n), n), CBrevantoHS6533Device::SaveEqResult::Saved) << n;
    EXPECT_EQ(SaveAs("one too many", 0), CBrevantoHS6533Device::SaveEqResult::Refused);
    EXPECT_EQ(device_->CustomEqNames().size(), 20u);
    EXPECT_EQ(Stored()["CustomEQNameInfo"].size(), 20u);

    // No name: the selected one takes the sliders.
    Equaliser().customSelection = 0;
    // With selection 0 and an empty name, the first equaliser's values are overwritten, starting
    // at 40.
    EXPECT_EQ(SaveAs("", 40), CBrevantoHS6533Device::SaveEqResult::Saved);
    EXPECT_EQ(StoredBands("CustomEQHzValueInfo", 0).front(), 40);
}

TEST_F(HeadsetCustomEq, DeletingOneKeepsEveryOtherNameWithItsOwnValues)
{
    Connect();
    ASSERT_EQ(SaveAs("a", 1), CBrevantoHS6533Device::SaveEqResult::Saved);
    ASSERT_EQ(SaveAs("b", 2), CBrevantoHS6533Device::SaveEqResult::Saved);
    ASSERT_EQ(SaveAs("c", 3), CBrevantoHS6533Device::SaveEqResult::Saved);
    // Records how many first-band sets the chip has seen, so that the delete can be shown to send
    // nothing.
    const size_t setsBefore = library_->Sets("EQ_Slider1").size();

    Equaliser().customSelection = 0;
    // Deletes `a`, at index 0. `b` and `c` move down one index, each with its own values.
    device_->DeleteCustomEq();
    EXPECT_EQ(device_->CustomEqNames(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(Equaliser().customNames, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(StoredBands("CustomEQHzValueInfo", 0).front(), 2) << "b keeps b's values";
    EXPECT_EQ(StoredBands("CustomEQHzValueInfo", 1).front(), 3) << "c keeps c's values";
    // The sliders now show `b`'s values, the entry now at index 0.
    EXPECT_EQ(Equaliser().bands[0], 2);
    EXPECT_EQ(library_->Sets("EQ_Slider1").size(), setsBefore) << "deleting sends nothing";

    Equaliser().customSelection = 1;
    // Index 1 is now `c`, and type 13 sends its first value, 3.
    device_->SelectEqType(13);
    EXPECT_EQ(library_->Value("EQ_Slider1"), 3);
}

TEST_F(HeadsetCustomEq, DeletingTheLastReturnsToPresetOne)
{
    Connect();
    ASSERT_EQ(SaveAs("only", 3), CBrevantoHS6533Device::SaveEqResult::Saved);
    // The only custom equaliser is in use when it is deleted.
    device_->SelectEqType(13);
    Equaliser().customSelection = 0;
    device_->DeleteCustomEq();
    EXPECT_TRUE(device_->CustomEqNames().empty());
    // With no custom equaliser left, the panel returns to preset 1 and hides the custom area.
    EXPECT_EQ(Equaliser().eqType, 1);
    EXPECT_EQ(Equaliser().customArea, false);
    // The sliders show preset 1's values as read from the profile.
    EXPECT_EQ(Equaliser().bands[0], device_->Profile().ReadEqValues(1).front());
    EXPECT_EQ(Stored()["SystemSetStages"]["EqType"].asInt(), 1);
}

} // namespace
} // namespace t47::test

namespace t47::test {
namespace {

TEST_F(HeadsetAudio, WhatTheLibraryCannotAnswerIsReportedUnavailable)
{
    // Removing these two properties from the library before the start makes both features report
    // as unavailable.
    library_->RemoveProperty("Enable_EQ_GFX");
    library_->RemoveProperty("Enable_MAGICVOICE");
    Connect();
    EXPECT_FALSE(device_->EqualiserAvailable());
    EXPECT_FALSE(device_->VoiceChangerAvailable());
}

TEST_F(HeadsetAudio, TheEmulatedLibraryCanDoEverything)
{
    Connect();
    // The emulated library answers every property, so both features are available.
    EXPECT_TRUE(device_->EqualiserAvailable());
    EXPECT_TRUE(device_->VoiceChangerAvailable());
}

} // namespace
} // namespace t47::test
