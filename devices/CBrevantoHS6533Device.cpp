/*
 * Drives the headset: it carries the profile's sound settings (microphone and monitoring levels
 * and mutes, equaliser, voice changer, surround) between the profile files, the audio library and
 * the headset panels. Host-lighting previews are streamed over the wired link. On each arrival,
 * Attach reloads the profile and pushes its settings to the sound chip before reading surround
 * back, refreshing the panels and starting the light thread. The panel handlers write the chip
 * first; several store into settings_ and the profile only when the library reports success.
 * settings_, eqValues_, customEqNames_ and the two mute flags are the state every path shares.
 */
#include "devices/CBrevantoHS6533Device.h"

#include "devices/HeadsetHostLightReport.h"
#include "profiles/DeviceKinds.h"
#include "profiles/FactoryTables.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace t47 {
namespace {

using namespace audio;

/// What a fresh chip is given, in this order, for each property it cannot answer: 0.
constexpr auto kAudioDefaults = std::to_array<const AudioProperty*>({
    &kVirtualSurroundEffectControl,
    &kEnableEncLfx,
    &kVolumeControl,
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
    &kMuteControl,
    &kVolumeScalarControl,
    &kAAVolumeControl,
    &kAAMuteControl,
    &kAAVolumeScalarControl,
    &kEnableMagicVoice,
    &kMagicVoiceSelection,
});

// Mute properties take kOn for muted, the inverse of the settings' select flags, where nonzero
// means the path is on.
constexpr int32_t kOn = 1;
constexpr int32_t kOff = 0;

// Only the library's success code counts; any other return is a failure.
bool Succeeded(int32_t result)
{
    return result == kAudioLibrarySuccess;
}

} // namespace

CBrevantoHS6533Device::CBrevantoHS6533Device(HidBackend& backend, AudioConfigLibrary* audioLibrary)
    : MousePadLightingDevice(backend, kKindHeadset), audio_(audioLibrary)
{
}

// The worker threads are stopped here, before the members they use are destroyed.
CBrevantoHS6533Device::~CBrevantoHS6533Device()
{
    StopWorkers();
}

// --- page ------------------------------------------------------------------------------------

HeadsetPageView* CBrevantoHS6533Device::HeadsetPage() const
{
    // The cast yields null when the page is absent or is not a headset page. Every panel getter
    // below then returns null, and each caller checks it.
    return dynamic_cast<HeadsetPageView*>(PageView());
}

HeadsetEqualiserView* CBrevantoHS6533Device::Equaliser() const
{
    HeadsetPageView* page = HeadsetPage();
    return page ? page->EqualiserPanel() : nullptr;
}

HeadsetVoiceChangerView* CBrevantoHS6533Device::VoiceChanger() const
{
    HeadsetPageView* page = HeadsetPage();
    return page ? page->VoiceChangerPanel() : nullptr;
}

HeadsetSurroundView* CBrevantoHS6533Device::Surround() const
{
    HeadsetPageView* page = HeadsetPage();
    return page ? page->SurroundPanel() : nullptr;
}

// Binding comes first; InitAudio then sets the availability flags that RefreshPanel shows.
void CBrevantoHS6533Device::InitPage()
{
    BindPageControls();
    InitAudio();
}

void CBrevantoHS6533Device::BindPageControls()
{
    MousePadLightingDevice::BindPageControls();
    if (HeadsetVoiceChangerView* voice = VoiceChanger())
        voice->SetDeviceKind(DeviceKind());
    if (HeadsetEqualiserView* equaliser = Equaliser())
        equaliser->SetDeviceKind(DeviceKind());
}

void CBrevantoHS6533Device::Attach()
{
    ReloadProfile();
    // The sound card forgets its processing when it is unplugged: the profile's settings go to it
    // on every arrival, instead of its defaults coming back into the profile.
    WriteAudioSettings();
    ReadSurroundState();
    RefreshPanel();
    StartLightThread();
}

// eqValues_ comes from the selected custom slot when the type is custom, otherwise from that
// preset's stored values. The return value is always 1.
int CBrevantoHS6533Device::ReloadProfile()
{
    LoadProfileFiles();
    LoadLightState();
    settings_ = profile_.ReadHeadsetSystem();
    eqValues_ = settings_.eqType == kCustomEqType ? profile_.ReadCustomEqValues(settings_.customEqSelectIndex)
                                                  : profile_.ReadEqValues(settings_.eqType);
    customEqNames_ = profile_.ReadCustomEqNames();
    return 1;
}

// The equaliser part comes last, because it ends early when that panel is absent.
void CBrevantoHS6533Device::RefreshPanel()
{
    LoadNameLists();
    if (MousePadPageView* page = PadPage())
        page->ShowLightSetting(GetLightSetting());
    if (HeadsetVoiceChangerView* voice = VoiceChanger()) {
        voice->ShowAvailable(voiceChangerAvailable_);
        voice->ShowVoiceChangerEnabled(settings_.magicEnable != 0);
        voice->ShowVoiceChangerType(settings_.magicType);
    }
    if (HeadsetSurroundView* surround = Surround()) {
        surround->ShowSurroundAvailable(surroundAvailable_);
        surround->ShowSurround(surroundOn_);
    }
    HeadsetEqualiserView* equaliser = Equaliser();
    if (equaliser == nullptr)
        return;
    equaliser->ShowEqualiserAvailable(equaliserAvailable_);
    equaliser->SetMicInOption(settings_.micInSelect != 0);
    equaliser->SetMicInLevel(settings_.micInValue);
    equaliser->SetMonitorOption(settings_.micMonitorSelect != 0);
    equaliser->SetMonitorLevel(settings_.micMonitorValue);
    equaliser->ShowEqType(settings_.eqType);
    equaliser->ClearCustomNames();
    for (const std::string& name : customEqNames_)
        equaliser->AddCustomName(name);
    equaliser->SelectCustom(settings_.customEqSelectIndex);
    equaliser->EnableCustomArea(settings_.eqType == kCustomEqType);
    // Bounded by both sizes: a shorter stored list updates only its first bands.
    for (size_t band = 0; band < eqValues_.size() && band < kEqSliders.size(); ++band)
        equaliser->SetBandSlider(static_cast<int>(band), eqValues_[band]);
}

// --- host lighting ---------------------------------------------------------------------------

int CBrevantoHS6533Device::PaintPreview()
{
    // Only zones that are bound and visible on the page are painted; the result is always 0.
    if (DevicePageView* page = PageView()) {
        for (int zone = 0; zone < LightZoneCount(); ++zone)
            if (LightButtonBound(zone) && page->LightButtonVisible(zone))
                page->PaintLightButton(zone, GetPreviewColour(zone));
    }
    return 0;
}

namespace {

/// The twelve host-lighting reports of the current preview, back to back.
std::vector<uint8_t> CurrentHostLightFrame(const CBrevantoUSBDevice& device)
{
    // One preview colour per LED is turned into the host-light reports. The frame is kReportCount
    // reports of kSize bytes each.
    std::array<LightColor, HostLightReport::kLedCount> colours{};
    for (int led = 0; led < HostLightReport::kLedCount; ++led)
        colours[static_cast<size_t>(led)] = device.GetPreviewColour(led);
    std::vector<uint8_t> frame;
    frame.reserve(HostLightReport::kReportCount * HostLightReport::kSize);
    for (const HostLightReport& report : BuildHostLightReports(MakeHostLightFrame(colours)))
        frame.insert(frame.end(), report.bytes.begin(), report.bytes.end());
    return frame;
}

} // namespace

// The report count is the frame size divided by kSize, so any trailing bytes short of a whole
// report are not sent.
bool CBrevantoHS6533Device::SendFrame(std::span<const uint8_t> frame)
{
    // The frame's reports go to the writing thread as one job, not one hand-over each.
    // Discovery opens and closes the link under this lock.
    std::lock_guard lock(channel_.LinkLock());
    return channel_.WiredLink().SetOutputReports(frame.data(), HostLightReport::kSize,
                                                 frame.size() / HostLightReport::kSize);
}

int CBrevantoHS6533Device::StreamHostLight()
{
    // Returns 0 without sending while the device is not streaming host light.
    return StreamsHostLight() ? SendPreviewFrame() : 0;
}

int CBrevantoHS6533Device::SendPreviewFrame()
{
    if (!CarriesLightStream())
        return 0;
    // Offer receives the frame, the current time and a sender that goes through SendFrame; its
    // result is returned as is.
    return HostLight().Offer(CurrentHostLightFrame(*this), NowMs(),
                             [this](std::span<const uint8_t> frame) { return SendFrame(frame); });
}

// --- audio -----------------------------------------------------------------------------------

void CBrevantoHS6533Device::InitAudio()
{
    // Start messages are collected for TakeAudioMessages. Without a device list the defaults,
    // state and availability flags are left untouched.
    AudioStartResult start = audio_.StartAudioLibrary();
    audioMessages_.insert(audioMessages_.end(), start.messages.begin(), start.messages.end());
    if (!start.devicesListed)
        return;
    // Defaults come before the read, so every listed property has a value to read back.
    InitAudioDefaults();
    ReadAudioState();
    // A library that cannot answer these has no such processing (the system's mixer has levels
    // and mutes only); the panels say so instead of offering controls that change nothing.
    equaliserAvailable_ = audio_.GetInteger(kEnableEqGfx).has_value();
    voiceChangerAvailable_ = audio_.GetInteger(kEnableMagicVoice).has_value();
    // ReadSurroundState also sets surroundOn_ when the chip answers.
    surroundAvailable_ = ReadSurroundState();
}

bool CBrevantoHS6533Device::ReadSurroundState()
{
    // When the chip gives no answer, surroundOn_ keeps its previous value and false is returned.
    const std::optional<int32_t> surround = audio_.GetInteger(kVirtualSurroundEffectControl);
    if (surround)
        surroundOn_ = *surround != 0;
    return surround.has_value();
}

void CBrevantoHS6533Device::SetSurroundEnabled()
{
    HeadsetSurroundView* surround = Surround();
    if (surround == nullptr)
        return;
    const bool on = surround->IsSurroundChecked();
    // surroundOn_ changes only when the chip took the switch.
    if (Succeeded(audio_.SetInteger(kVirtualSurroundEffectControl, on ? kOn : kOff)))
        surroundOn_ = on;
    // A switch the chip did not take goes back: the panel never shows what the headset does not do.
    surround->ShowSurround(surroundOn_);
}

std::vector<std::string> CBrevantoHS6533Device::TakeAudioMessages()
{
    // Hands over the collected messages and leaves the list empty, so each message is returned
    // once.
    return std::exchange(audioMessages_, {});
}

void CBrevantoHS6533Device::InitAudioDefaults()
{
    // Only properties that cannot be read are set to zero; those the chip already holds keep their
    // values.
    for (const AudioProperty* property : kAudioDefaults)
        if (!audio_.Get(*property))
            audio_.SetZero(*property);
}

// Converts a 0..1 level to 0..kLevelMax. A missing, NaN or infinite level gives nullopt, and the
// result is clamped to the range. For a maximum of 100, 0.29f gives about 28.99, which lround
// makes 29 where truncation would give 28.
std::optional<int> CBrevantoHS6533Device::LevelPercent(std::optional<double> level)
{
    if (!level || !std::isfinite(*level))
        return std::nullopt;
    // Rounded: a level stored as a float (0.29f) reads back a hair below its percentage.
    return static_cast<int>(std::clamp(std::lround(*level * kLevelMax), 0L, static_cast<long>(kLevelMax)));
}

void CBrevantoHS6533Device::WriteAudioSettings()
{
    // A microphone that is on (micInSelect nonzero) is written as unmuted.
    micMuted_ = settings_.micInSelect != 0 ? kOff : kOn;
    audio_.SetInteger(kMuteControl, micMuted_);
    // The percentage is clamped before it is scaled to a 0..1 float. For a maximum of 100, a
    // stored 150 is written as 1.0.
    audio_.SetScalar(kVolumeScalarControl, static_cast<float>(std::clamp(settings_.micInValue, 0, kLevelMax)) / kLevelMax);
    // Only a chip with a monitoring path has the monitoring properties.
    if (audio_.Get(kGetAAMaxVol)) {
        monitorMuted_ = settings_.micMonitorSelect != 0 ? kOff : kOn;
        audio_.SetInteger(kAAMuteControl, monitorMuted_);
        audio_.SetScalar(kAAVolumeScalarControl,
                         static_cast<float>(std::clamp(settings_.micMonitorValue, 0, kLevelMax)) / kLevelMax);
    }
    // Bands go to the chip only when it has an equaliser and values were loaded; the equaliser is
    // switched on first.
    if (equaliserAvailable_ && !eqValues_.empty()) {
        audio_.SetInteger(kEnableEqGfx, kOn);
        ApplyBands(eqValues_);
    }
    if (voiceChangerAvailable_) {
        audio_.SetInteger(kEnableMagicVoice, settings_.magicEnable != 0 ? kOn : kOff);
        // Turning the voice changer on also turns the microphone echo off, as
        // SetVoiceChangerEnabled does.
        if (settings_.magicEnable != 0)
            audio_.SetInteger(kEnableMicEcho, kOff);
        // Settings count voice types from 1 and the chip from 0; an out-of-range type leaves the
        // chip's selection as it is.
        if (settings_.magicType >= 1 && settings_.magicType <= kVoiceChangerTypes)
            audio_.SetInteger(kMagicVoiceSelection, settings_.magicType - 1);
    }
}

// Reads the chip back into settings_; each value is overwritten only when the chip answers it. A
// mute of 0 becomes a select flag of kOn.
void CBrevantoHS6533Device::ReadAudioState()
{
    if (const std::optional<int32_t> muted = audio_.GetInteger(kMuteControl)) {
        micMuted_ = *muted;
        settings_.micInSelect = *muted == 0 ? kOn : kOff;
    }
    if (const std::optional<int> level = LevelPercent(audio_.GetNumber(kVolumeScalarControl)))
        settings_.micInValue = *level;
    // Only a chip with a monitoring path answers this; the monitoring properties exist then.
    if (audio_.Get(kGetAAMaxVol)) {
        if (const std::optional<int32_t> muted = audio_.GetInteger(kAAMuteControl)) {
            monitorMuted_ = *muted;
            settings_.micMonitorSelect = *muted == 0 ? kOn : kOff;
        }
        if (const std::optional<int> level = LevelPercent(audio_.GetNumber(kAAVolumeScalarControl)))
            settings_.micMonitorValue = *level;
    }
    const std::optional<int32_t> magic = audio_.GetInteger(kEnableMagicVoice);
    // The enable flag is taken only when the library says the voice changer exists.
    if (magic && audio_.VoiceChangerAvailable())
        settings_.magicEnable = *magic;
    const std::optional<int32_t> selection = audio_.GetInteger(kMagicVoiceSelection);
    // Chip selections 0 to kVoiceChangerTypes-1 become types 1 to kVoiceChangerTypes; others are
    // ignored.
    if (selection && *selection >= 0 && *selection < kVoiceChangerTypes)
        settings_.magicType = *selection + 1;
}

// --- equaliser -------------------------------------------------------------------------------

void CBrevantoHS6533Device::StoreSettings()
{
    profile_.WriteHeadsetSystem(settings_);
    SaveProfile();
}

// Each band goes to the slider, when the panel exists, and always to the chip. The count is
// bounded by kEqSliders, so extra values are dropped.
void CBrevantoHS6533Device::ApplyBands(const std::vector<int>& values)
{
    HeadsetEqualiserView* equaliser = Equaliser();
    for (size_t band = 0; band < values.size() && band < kEqSliders.size(); ++band) {
        if (equaliser)
            equaliser->SetBandSlider(static_cast<int>(band), values[band]);
        audio_.SetInteger(kEqSliders[band], values[band]);
    }
}

// The custom type defers to ApplyCustomEq, which writes the settings only when a listed slot is
// selected. A preset replaces its stored values with the factory table's.
void CBrevantoHS6533Device::SelectEqType(int type)
{
    HeadsetEqualiserView* equaliser = Equaliser();
    if (type == kCustomEqType) {
        settings_.eqType = kCustomEqType;
        if (equaliser) {
            equaliser->ShowEqType(kCustomEqType);
            equaliser->EnableCustomArea(true);
        }
        ApplyCustomEq();
        SaveProfile();
        return;
    }
    // Any other type outside the preset range is ignored.
    if (type < kFirstPreset || type > kLastPreset)
        return;
    audio_.SetInteger(kEnableEqGfx, kOn);
    // Always all ten bands, also when the values in use were none (an unnamed custom equaliser).
    const auto& preset = factory::HeadsetEqPresets[static_cast<size_t>(type - kFirstPreset)];
    eqValues_.assign(preset.begin(), preset.end());
    ApplyBands(eqValues_);
    settings_.eqType = type;
    if (equaliser) {
        equaliser->ShowEqType(type);
        equaliser->EnableCustomArea(false);
    }
    profile_.WriteHeadsetSystem(settings_);
    profile_.WriteEqValues(type, eqValues_);
    SaveProfile();
}

// Moving a band while a preset or a listed equaliser is in use switches to an unnamed custom
// equaliser (selection -1). Only the chip is written here; the profile keeps its values until
// SaveCustomEq.
void CBrevantoHS6533Device::SetEqBand(int band)
{
    HeadsetEqualiserView* equaliser = Equaliser();
    if (equaliser == nullptr || band < 0 || band >= kEqBandCount)
        return;
    if (settings_.eqType != kCustomEqType) {
        settings_.eqType = kCustomEqType;
        settings_.customEqSelectIndex = -1;
        equaliser->ShowEqType(kCustomEqType);
        equaliser->SelectCustom(-1);
        equaliser->EnableCustomArea(true);
    }
    audio_.SetInteger(kEqSliders[static_cast<size_t>(band)], equaliser->GetBandSlider(band));
}

void CBrevantoHS6533Device::ApplyCustomEq()
{
    HeadsetEqualiserView* equaliser = Equaliser();
    if (equaliser == nullptr)
        return;
    // The panel's selection decides the slot, not settings_.customEqSelectIndex.
    const int slot = equaliser->GetCustomSelection();
    // Only a listed custom equaliser: reading another slot would add empty bands to the profile.
    if (slot < 0 || static_cast<size_t>(slot) >= customEqNames_.size())
        return;
    eqValues_ = profile_.ReadCustomEqValues(slot);
    audio_.SetInteger(kEnableEqGfx, kOn);
    ApplyBands(eqValues_);
    settings_.customEqSelectIndex = slot;
    StoreSettings();
}

// --- microphone and monitoring ---------------------------------------------------------------

void CBrevantoHS6533Device::SetMicInVolume()
{
    HeadsetEqualiserView* equaliser = Equaliser();
    if (equaliser == nullptr)
        return;
    // The level is clamped before scaling; settings and profile change only when the chip accepted
    // it.
    const int level = std::clamp(equaliser->GetMicInLevel(), 0, kLevelMax);
    if (!Succeeded(audio_.SetScalar(kVolumeScalarControl, static_cast<float>(level) / kLevelMax)))
        return;
    settings_.micInValue = level;
    StoreSettings();
}

void CBrevantoHS6533Device::ToggleMicInMute()
{
    // The flag and the panel flip before the chip call; when the call fails, the settings and the
    // profile are left unchanged.
    micMuted_ = micMuted_ ? kOff : kOn;
    if (HeadsetEqualiserView* equaliser = Equaliser())
        equaliser->SetMicInOption(micMuted_ == kOff);
    if (!Succeeded(audio_.SetInteger(kMuteControl, micMuted_)))
        return;
    settings_.micInSelect = micMuted_ == kOff ? kOn : kOff;
    StoreSettings();
}

void CBrevantoHS6533Device::SetMicMonitorVolume()
{
    HeadsetEqualiserView* equaliser = Equaliser();
    if (equaliser == nullptr)
        return;
    const int level = std::clamp(equaliser->GetMonitorLevel(), 0, kLevelMax);
    if (!Succeeded(audio_.SetScalar(kAAVolumeScalarControl, static_cast<float>(level) / kLevelMax)))
        return;
    settings_.micMonitorValue = level;
    StoreSettings();
}

void CBrevantoHS6533Device::ToggleMicMonitorMute()
{
    // Same order as the microphone mute, using the monitoring properties.
    monitorMuted_ = monitorMuted_ ? kOff : kOn;
    if (HeadsetEqualiserView* equaliser = Equaliser())
        equaliser->SetMonitorOption(monitorMuted_ == kOff);
    if (!Succeeded(audio_.SetInteger(kAAMuteControl, monitorMuted_)))
        return;
    settings_.micMonitorSelect = monitorMuted_ == kOff ? kOn : kOff;
    StoreSettings();
}

// --- voice changer ---------------------------------------------------------------------------

void CBrevantoHS6533Device::SetVoiceChangerEnabled()
{
    HeadsetVoiceChangerView* voice = VoiceChanger();
    if (voice == nullptr)
        return;
    // The enable flag is stored whatever the library returns; enabling it also turns the
    // microphone echo off.
    const bool on = voice->IsVoiceChangerChecked();
    voice->ShowVoiceChangerEnabled(on);
    audio_.SetInteger(kEnableMagicVoice, on ? kOn : kOff);
    if (on)
        audio_.SetInteger(kEnableMicEcho, kOff);
    settings_.magicEnable = on ? kOn : kOff;
    StoreSettings();
}

void CBrevantoHS6533Device::SelectVoiceChanger(int type)
{
    // Types outside 1..kVoiceChangerTypes are ignored; the chip gets type minus 1.
    if (type < 1 || type > kVoiceChangerTypes)
        return;
    audio_.SetInteger(kMagicVoiceSelection, type - 1);
    settings_.magicType = type;
    if (HeadsetVoiceChangerView* voice = VoiceChanger())
        voice->ShowVoiceChangerType(type);
    StoreSettings();
}

} // namespace t47
