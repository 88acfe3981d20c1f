#pragma once
// The model of the USB headset. Its lighting is the mouse pad's (one state block per on-board
// slot), and while the system drives the lighting its preview is streamed to the headset as
// host-lighting output reports. Its audio processing (equaliser, microphone and monitoring level
// and mute, voice changer; virtual 7.1 surround, which the chip alone keeps) is kept in the profile and applied through the audio chip's
// configuration library on the headset's playback and capture endpoints.
//
// The panel operations (SelectEqType … SelectVoiceChanger) are called by the main window for the
// events of the headset's panels; they read the control that changed from the panel. A library
// set that fails leaves the setting unchanged in the profile, except for the voice changer, whose
// sets are not checked. Everything runs on the UI thread but the two workers of the base.

#include "audio/AudioLibraryBridge.h"
#include "devices/HeadsetPageView.h"
#include "devices/MousePadLightingDevice.h"
#include "devices/HeadsetHostLightReport.h"
#include "profiles/CHs6533Profiledata.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace t47 {

class CBrevantoHS6533Device : public MousePadLightingDevice
{
  public:
    static constexpr int kCustomEqType = CHs6533Profiledata::kCustomEqType;
    static constexpr int kFirstPreset = 1;
    static constexpr int kLastPreset = 12;
    static constexpr int kVoiceChangerTypes = 4;
    static constexpr int kLevelMax = 100; ///< microphone and monitoring levels in percent

    /// Without an audio library the audio features stay unavailable; the panels still show the
    /// profile's values.
    explicit CBrevantoHS6533Device(HidBackend& backend, AudioConfigLibrary* audioLibrary = nullptr);
    ~CBrevantoHS6533Device() override;

    const char* GetClass() const override { return "BrevantoHS6533Device"; }
    /// Binds the page, then starts the audio library.
    void InitPage() override;
    void BindPageControls() override;
    /// Paints the picture and, while the system drives the lighting, sends the host lighting.
    int PaintPreview() override;
    /// The host-light reports of the preview when it changed (see StreamHostLight).
    int StreamHostLight() override;
    int SendPreviewFrame() override;
    /// First contact: the profile, which the audio chip then receives, the panels, the light thread.
    void Attach() override;
    /// The profile files, the lighting, the headset settings, the equaliser values in use and the
    /// custom equaliser names. Result 1.
    int ReloadProfile() override;
    void RefreshPanel() override;

    // --- audio ---------------------------------------------------------------------------------
    /// Starts the library, gives every property the chip cannot answer its default and reads the
    /// audio state. Messages for the user are kept for TakeAudioMessages.
    void InitAudio();
    /// Each property the chip cannot answer is set to 0.
    void InitAudioDefaults();
    /// Takes the microphone, monitoring and voice changer state from the chip where it answers;
    /// the profile is not written.
    void ReadAudioState();
    /// Gives the chip the profile's microphone, monitoring, equaliser and voice changer settings.
    void WriteAudioSettings();
    /// Message boxes the audio start asks for ("ConfLibInit called failed!", …), oldest first.
    /// Each message is handed out once.
    std::vector<std::string> TakeAudioMessages();

    // --- panel operations ------------------------------------------------------------------------
    /// Types 1–12 apply that preset; 13 the selected custom equaliser; others do nothing.
    void SelectEqType(int type);
    /// Applies the moved band slider (0–9); a preset in use gives way to an unnamed custom
    /// equaliser (type 13), which is stored only when saved.
    void SetEqBand(int band);
    /// Applies the custom equaliser selected in the panel.
    void ApplyCustomEq();
    static constexpr int kMaxCustomEqs = 20;
    enum class SaveEqResult { Refused = -1, NameTaken = 0, Saved = 1 };
    /// The band sliders as a custom equaliser: under the name typed in the panel as a new one
    /// (refused beyond 20; a name taken in any letter case gives NameTaken), or with no name over
    /// the selected one. Nothing reaches the audio chip: the bands were applied as they moved.
    SaveEqResult SaveCustomEq();
    /// Deletes the selected custom equaliser; the ones after it move up with their own values.
    /// The last one gone, preset 1 is in use again.
    void DeleteCustomEq();
    void SetMicInVolume();
    void ToggleMicInMute();
    void SetMicMonitorVolume();
    void ToggleMicMonitorMute();
    void SetVoiceChangerEnabled();
    /// Types 1–4; others do nothing.
    void SelectVoiceChanger(int type);
    /// Applies the surround panel's switch as the chip's virtual 7.1 surround. When the chip does
    /// not take it, the switch shows the state the chip keeps.
    void SetSurroundEnabled();

    HeadsetSystemSettings HeadsetSettings() const { return settings_; }
    const std::vector<int>& EqValues() const { return eqValues_; }
    const std::vector<std::string>& CustomEqNames() const { return customEqNames_; }
    bool MicMuted() const { return micMuted_ != 0; }
    bool MonitorMuted() const { return monitorMuted_ != 0; }
    const AudioLibraryBridge& Audio() const { return audio_; }
    /// Whether the audio library can apply the equaliser and the voice changer.
    bool EqualiserAvailable() const { return equaliserAvailable_; }
    bool VoiceChangerAvailable() const { return voiceChangerAvailable_; }
    bool SurroundAvailable() const { return surroundAvailable_; }
    /// Virtual 7.1 surround as the chip last answered or took it. The chip keeps it; the profile
    /// does not.
    bool SurroundOn() const { return surroundOn_; }

    CHs6533Profiledata& Profile() override { return profile_; }
    const CHs6533Profiledata& Profile() const override { return profile_; }

  private:
    /// Sends a frame of host-lighting reports; true when the headset took them all.
    bool SendFrame(std::span<const uint8_t> frame);
    HeadsetPageView* HeadsetPage() const;
    HeadsetEqualiserView* Equaliser() const;
    HeadsetVoiceChangerView* VoiceChanger() const;
    HeadsetSurroundView* Surround() const;
    /// Reads virtual surround from the chip; false when it does not answer.
    bool ReadSurroundState();
    /// Shows band values on the sliders and sends them to the chip.
    void ApplyBands(const std::vector<int>& values);
    /// Writes the headset settings into the profile and saves it.
    void StoreSettings();
    /// A level read from the chip (0.0–1.0) in percent.
    static std::optional<int> LevelPercent(std::optional<double> level);

    CHs6533Profiledata profile_;
    HeadsetSystemSettings settings_;
    int32_t micMuted_ = 0;
    int32_t monitorMuted_ = 0;
    std::vector<int> eqValues_;
    std::vector<std::string> customEqNames_;
    AudioLibraryBridge audio_;
    std::vector<std::string> audioMessages_;
    bool equaliserAvailable_ = false;
    bool voiceChangerAvailable_ = false;
    bool surroundAvailable_ = false;
    bool surroundOn_ = false;
};

} // namespace t47
