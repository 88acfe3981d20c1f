/*
 * Holds what every Brevanto USB device shares: its command channel, two notification links chosen
 * by kind code, the identity and information block, and the preview of its lighting. The
 * PreviewMode steppers compute one colour per zone into packed atomics. PaintPreview paints those
 * colours onto the picture buttons InitPage bound. While host lighting is on over a direct link,
 * SendPreviewFrame offers them to the device as an RGB stream. Separate mutexes guard the identity
 * and information block, the current and audio light, the zone lights and the custom effect. A
 * channel state change or a host lighting switch drops the last sent frame and wakes the light
 * thread.
 */
#include "devices/CBrevantoUSBDevice.h"

#include "profiles/SafeFileStem.h"
#include "profiles/SideFileNames.h"
#include "profiles/TextHelpers.h"

#include <algorithm>
#include <chrono>

namespace t47 {
namespace {

// The wireless status block is six bytes: RefreshPowerStatus overwrites byte 3 with the link kind
// and forwards byte 4 to the owner as the power message parameter.
constexpr int kStatusBytes = 6;
constexpr int kStatusLinkByte = 3;
constexpr int kStatusMessageByte = 4;
// PrepareZoneWave looks only at this many leading wave cells.
constexpr int kPrepareWaveZones = 9;

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return EqualsIgnoreCase(a, b);
}

// A monotonic millisecond clock, the default of nowMs_, so flash timing does not jump when the
// wall clock is changed.
int64_t SteadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

CBrevantoUSBDevice::CBrevantoUSBDevice(HidBackend& backend)
    : channel_(backend), wiredNotification_(backend), receiverNotification_(backend), nowMs_(SteadyNowMs)
{
    // On every channel state change the last streamed frame is dropped and the light thread is
    // woken, so a fresh frame can be built and offered.
    channel_.SetStateListener([this] {
        hostLight_.Forget(); // a device that was away has forgotten what it was sent
        WakeLightThread();
    });
}

CBrevantoUSBDevice::~CBrevantoUSBDevice()
{
    // Both notification links are closed here because their callbacks capture this.
    wiredNotification_.Close();
    receiverNotification_.Close();
}

void CBrevantoUSBDevice::StopWorkerThreads()
{
    // The base's own workers are the two notification links.
    wiredNotification_.Close();
    receiverNotification_.Close();
}

// --- identity and configuration ------------------------------------------------------------

void CBrevantoUSBDevice::SetIdentity(const DeviceEntry& identity)
{
    // Identity and information block share identityMutex_ so another thread reading them sees a
    // consistent copy; deviceKind_ and linkType_ are cached for ShowFunctionPage, SetHostLighting
    // and the like.
    std::lock_guard lock(identityMutex_);
    identity_ = identity;
    deviceKind_ = identity.kindCode;
    linkType_ = identity.linkType;
}

DeviceEntry CBrevantoUSBDevice::GetIdentity() const
{
    std::lock_guard lock(identityMutex_);
    return identity_;
}

void CBrevantoUSBDevice::SetPreviewElementCount(int count)
{
    // Negative counts become 0; every preview element starts unbound until InitPage binds it.
    previewElementCount_ = std::max(0, count);
    keyButtons_.assign(static_cast<size_t>(previewElementCount_), false);
}

void CBrevantoUSBDevice::SetLightZoneCount(int count)
{
    count = std::max(0, count);
    // The colour array and zone lights are reallocated only when the count changes or no array
    // exists yet; either way every zone light is reset and every preview colour zeroed below.
    if (count != lightZoneCount_ || !previewColours_) {
        lightZoneCount_ = count;
        lightButtons_.assign(static_cast<size_t>(count), false);
        previewColours_ = std::make_unique<std::atomic<uint32_t>[]>(static_cast<size_t>(count));
        std::lock_guard lock(zoneMutex_);
        zoneLights_.assign(static_cast<size_t>(count), LightSetting{});
    }
    std::lock_guard lock(zoneMutex_);
    std::fill(zoneLights_.begin(), zoneLights_.end(), LightSetting{});
    for (int i = 0; i < lightZoneCount_; ++i)
        previewColours_[i] = 0;
}

void CBrevantoUSBDevice::SetWireless(bool wireless)
{
    wireless_ = wireless;
    if (power_)
        power_->ShowPowerLayout(wireless_);
}

void CBrevantoUSBDevice::SetPowerView(DevicePowerView* view)
{
    power_ = view;
    if (power_)
        power_->ShowPowerLayout(wireless_);
}

std::array<uint8_t, CommandChannel::kDeviceInfoSize> CBrevantoUSBDevice::DeviceInfo() const
{
    std::lock_guard lock(identityMutex_);
    return deviceInfo_;
}

void CBrevantoUSBDevice::SetDeviceInfo(const std::array<uint8_t, CommandChannel::kDeviceInfoSize>& info)
{
    std::lock_guard lock(identityMutex_);
    deviceInfo_ = info;
}

// --- page ------------------------------------------------------------------------------------

void CBrevantoUSBDevice::InitPage()
{
    // Without a layout path or a page there is nothing to bind, so preview elements and light
    // zones both drop to zero.
    if (pageLayoutPath_.empty() || page_ == nullptr) {
        SetPreviewElementCount(0);
        lightZoneCount_ = -1;  // forces the resize below
        SetLightZoneCount(0);
        return;
    }
    // Bindings are cleared before the rescan so buttons no longer on the page do not stay bound.
    std::fill(keyButtons_.begin(), keyButtons_.end(), false);
    std::fill(lightButtons_.begin(), lightButtons_.end(), false);
    for (const std::string& name : page_->PictureButtonNames()) {
        const NameIndex split = SplitNameIndex(name);
        // Names without an index are skipped, as are indices past the tables: with 20 zones, an
        // index of 20 or more under the "light_" prefix is ignored.
        if (split.index < 0)
            continue;
        const auto index = static_cast<size_t>(split.index);
        if (EqualsNoCase(split.prefix, "key_") && index < keyButtons_.size()) {
            keyButtons_[index] = true;
        } else if (EqualsNoCase(split.prefix, "light_") && index < lightButtons_.size()) {
            lightButtons_[index] = true;
            // Each newly bound light button starts painted opaque white.
            page_->PaintLightButton(split.index, LightColor{255, 255, 255, 255});
        }
    }
}

bool CBrevantoUSBDevice::KeyButtonBound(int index) const
{
    // Negative or out-of-range indices read as unbound, as in LightButtonBound.
    return index >= 0 && static_cast<size_t>(index) < keyButtons_.size() && keyButtons_[index];
}

bool CBrevantoUSBDevice::LightButtonBound(int zone) const
{
    return zone >= 0 && static_cast<size_t>(zone) < lightButtons_.size() && lightButtons_[zone];
}

void CBrevantoUSBDevice::ShowFunctionPage(int functionType)
{
    // The function type is remembered even when there is no page to show it on.
    functionType_ = functionType;
    if (page_ == nullptr)
        return;
    // Only type 4 depends on the kind: on kinds 1 and 2 it shows pages (3, -1), on any other kind
    // (0, 2). Unlisted types fall back to (0, 0).
    const bool keyboardOrMouse = deviceKind_ == 1 || deviceKind_ == 2;
    switch (functionType) {
    case 2:
    case 6:
        page_->ShowFunctionPages(0, 1);
        break;
    case 3:
    case 8:
        page_->ShowFunctionPages(1, -1);
        break;
    case 4:
        if (keyboardOrMouse)
            page_->ShowFunctionPages(3, -1);
        else
            page_->ShowFunctionPages(0, 2);
        break;
    case 7:
        page_->ShowFunctionPages(0, 2);
        break;
    case 5:
        page_->ShowFunctionPages(2, -1);
        break;
    default:
        page_->ShowFunctionPages(0, 0);
        break;
    }
}

// --- preview colours ---------------------------------------------------------------------------

void CBrevantoUSBDevice::SetPreviewColour(int zone, LightColor colour)
{
    // Zones outside the count are ignored. Each colour is packed into one 32-bit atomic, so a
    // reader never sees a half-written colour; relaxed order is enough because every zone stands
    // alone.
    if (zone < 0 || zone >= lightZoneCount_)
        return;
    previewColours_[zone].store(PackColour(colour.red, colour.green, colour.blue, colour.alpha),
                                std::memory_order_relaxed);
}

LightColor CBrevantoUSBDevice::GetPreviewColour(int zone) const
{
    // Out-of-range zones read as the default colour.
    if (zone < 0 || zone >= lightZoneCount_)
        return LightColor{};
    return UnpackColour(previewColours_[zone].load(std::memory_order_relaxed));
}

void CBrevantoUSBDevice::FillPreview(LightColor colour)
{
    for (int zone = 0; zone < lightZoneCount_; ++zone)
        SetPreviewColour(zone, colour);
}

int CBrevantoUSBDevice::PaintPreview()
{
    // Painting needs host lighting and a page. Only zones that InitPage bound and the page shows
    // are painted. The result is 0 in every case.
    if (!hostLighting_ || page_ == nullptr)
        return 0;
    for (int zone = 0; zone < lightZoneCount_; ++zone)
        if (LightButtonBound(zone) && page_->LightButtonVisible(zone))
            page_->PaintLightButton(zone, GetPreviewColour(zone));
    return 0;
}

bool CBrevantoUSBDevice::StreamsHostLight() const
{
    return CarriesLightStream();
}

bool CBrevantoUSBDevice::CarriesLightStream() const
{
    // Streaming needs host lighting on, an open channel and a direct link; in receiver mode no
    // stream is sent.
    return hostLighting_ && channel_.IsConnected() && !channel_.ReceiverMode();
}

int CBrevantoUSBDevice::StreamHostLight()
{
    // This goes through the virtual StreamsHostLight, so a derived class that reports false gets 0
    // here.
    return StreamsHostLight() ? SendPreviewFrame() : 0;
}

int CBrevantoUSBDevice::SendPreviewFrame()
{
    // Checked again so a direct call is held to the same condition.
    if (!CarriesLightStream())
        return 0;
    std::vector<uint8_t> stream;
    // The zone count is capped so that three bytes per zone fit the stream buffer; a 300-byte
    // buffer, for example, would take at most 100 zones.
    const int zones = std::min(lightZoneCount_, kStreamBufferSize / 3);
    stream.reserve(static_cast<size_t>(zones) * 3);
    for (int zone = 0; zone < zones; ++zone) {
        // Entry 170 is the keyboard's "no key": it never reaches a device.
        const LightColor colour = zone == 170 ? LightColor{} : GetPreviewColour(zone);
        // Each channel is premultiplied by alpha: red 200 at alpha 128 sends 200*128/256 = 100,
        // and 255 at alpha 255 sends 254.
        stream.push_back(static_cast<uint8_t>(colour.red * colour.alpha / 256));
        stream.push_back(static_cast<uint8_t>(colour.green * colour.alpha / 256));
        stream.push_back(static_cast<uint8_t>(colour.blue * colour.alpha / 256));
    }
    // hostLight_ receives the frame and the current time and decides what to send; the callback
    // reports success only when the channel returns kResultSuccess.
    return hostLight_.Offer(stream, NowMs(), [this](std::span<const uint8_t> frame) {
        return channel_.StreamLightData(frame.data(), frame.size()) == kResultSuccess;
    });
}

void CBrevantoUSBDevice::SetPreviewShown(bool shown)
{
    // The thread is woken only when the shown flag actually changes.
    if (previewShown_.exchange(shown) != shown)
        WakeLightThread();
}

void CBrevantoUSBDevice::WakeLightThread()
{
    // With no light thread registered, there is nothing to wake.
    if (LightThread* thread = lightThread_.load())
        thread->Wake();
}

// --- base steppers ---------------------------------------------------------------------------

void CBrevantoUSBDevice::PreviewMode2()
{
    const LightSetting light = CurrentLight();
    // Breathing: the phase runs a 128-step cycle in the set direction, and each time it comes back
    // to 0 the colour advances 16 wheel entries. For example, 176 + 16 = 192 wraps to 0, giving 12
    // colours.
    phase_ = StepWrap(light.direction != 0, 128, phase_, 1);
    if (phase_ == 0) {
        colourIndex_ = static_cast<uint8_t>(colourIndex_ + 16);
        if (colourIndex_ >= 192)
            colourIndex_ = 0;
    }
    const Rgb colour = light.multiColor ? ColourWheel[colourIndex_ % 192] : Rgb{light.red, light.green, light.blue};
    // The curve value is scaled by brightness: curve 128 at scaled brightness 255 gives alpha 127.
    const auto alpha = static_cast<uint8_t>(BreathCurve[phase_ % 128] * ScaledBrightness(light.brightness) / 256);
    FillPreview({colour.red, colour.green, colour.blue, alpha});
}

void CBrevantoUSBDevice::PreviewMode6()
{
    const LightSetting light = CurrentLight();
    // The same breathing as PreviewMode2, but it cycles through the four flash colours and ignores
    // the user's colour.
    phase_ = StepWrap(light.direction != 0, 128, phase_, 1);
    if (phase_ == 0) {
        ++colourIndex_;
        if (colourIndex_ > 3)
            colourIndex_ = 0;
    }
    const Rgb colour = FlashColours[colourIndex_ % 4];
    const auto alpha = static_cast<uint8_t>(BreathCurve[phase_ % 128] * ScaledBrightness(light.brightness) / 256);
    FillPreview({colour.red, colour.green, colour.blue, alpha});
}

void CBrevantoUSBDevice::PreviewMode3()
{
    const LightSetting light = CurrentLight();
    // A static fill in the user's colour at the scaled brightness.
    FillPreview({light.red, light.green, light.blue, ScaledBrightness(light.brightness)});
}

void CBrevantoUSBDevice::PreviewMode1()
{
    const LightSetting light = CurrentLight();
    // Every zone shows the same wheel colour, which moves one entry per step around the 192-entry
    // wheel.
    phase_ = StepWrap(light.direction != 0, 192, phase_, 1);
    const Rgb colour = ColourWheel[phase_ % 192];
    FillPreview({colour.red, colour.green, colour.blue, ScaledBrightness(light.brightness)});
}

bool CBrevantoUSBDevice::AdvanceFlashClock()
{
    const LightSetting light = CurrentLight();
    // Speeds past the end of the period table use its last period. The stamp is reset to now on
    // each toggle, so a late call also delays the next toggle.
    const int64_t period = FlashPeriod[std::min<size_t>(light.speed, FlashPeriod.size() - 1)] * kFlashPeriodUnitMs;
    const int64_t now = nowMs_();
    if (now - flashStamp_ < period)
        return false;
    flashOn_ = !flashOn_;
    flashStamp_ = now;
    return true;
}

void CBrevantoUSBDevice::PreviewMode4()
{
    const LightSetting light = CurrentLight();
    // The colour advances 16 wheel entries on every toggle, on or off, and wraps at 192; phase_ is
    // the same counter the other steppers use.
    if (AdvanceFlashClock()) {
        phase_ = static_cast<uint8_t>(phase_ + 16);
        if (phase_ >= 192)
            phase_ = 0;
    }
    // During the off half of the flash every zone is dark.
    if (!flashOn_) {
        FillPreview({});
        return;
    }
    const Rgb colour = light.multiColor ? ColourWheel[phase_ % 192] : Rgb{light.red, light.green, light.blue};
    FillPreview({colour.red, colour.green, colour.blue, ScaledBrightness(light.brightness)});
}

void CBrevantoUSBDevice::PreviewMode7()
{
    const LightSetting light = CurrentLight();
    // This advances through the four flash colours on each toggle, wrapping after the fourth.
    if (AdvanceFlashClock()) {
        ++phase_;
        if (phase_ > 3)
            phase_ = 0;
    }
    if (!flashOn_) {
        FillPreview({});
        return;
    }
    const Rgb colour = FlashColours[phase_ % 4];
    FillPreview({colour.red, colour.green, colour.blue, ScaledBrightness(light.brightness)});
}

void CBrevantoUSBDevice::PreviewMode8()
{
    // Every zone dark.
    FillPreview({});
}

// --- zone levels and wave ------------------------------------------------------------------

void CBrevantoUSBDevice::StepZoneLevel(int zone, int mode)
{
    // Zones out of range are ignored; DecayZoneLevel gives the zone's next level for the mode.
    if (zone < 0 || zone >= kZoneLevelCount)
        return;
    zoneLevels_[zone] = DecayZoneLevel(zoneLevels_[zone], mode);
}

uint8_t CBrevantoUSBDevice::ZoneLevel(int zone) const
{
    return zone >= 0 && zone < kZoneLevelCount ? zoneLevels_[zone].load() : 0;
}

void CBrevantoUSBDevice::SetZoneLevel(int zone, uint8_t level)
{
    if (zone >= 0 && zone < kZoneLevelCount)
        zoneLevels_[zone] = level;
}

uint8_t CBrevantoUSBDevice::WaveCell(int cell) const
{
    return cell >= 0 && cell < kWaveCells ? wave_[cell].load() : 0;
}

void CBrevantoUSBDevice::SetWaveCell(int cell, uint8_t value)
{
    if (cell >= 0 && cell < kWaveCells)
        wave_[cell] = value;
}

void CBrevantoUSBDevice::PrepareZoneWave()
{
    // Zones whose wave cell is set jump to full level; the others keep decaying from where they
    // are.
    for (int zone = 0; zone < kPrepareWaveZones; ++zone)
        if (wave_[zone] != 0)
            zoneLevels_[zone] = 255;
}

void CBrevantoUSBDevice::RotateWave(bool direction)
{
    // This rotates by one cell: with cells [a, b, c], true gives [c, a, b] and false gives [b, c,
    // a].
    if (direction) {
        const uint8_t last = wave_[kWaveCells - 1];
        for (int i = kWaveCells - 1; i > 0; --i)
            wave_[i] = wave_[i - 1].load();
        wave_[0] = last;
    } else {
        const uint8_t first = wave_[0];
        for (int i = 0; i < kWaveCells - 1; ++i)
            wave_[i] = wave_[i + 1].load();
        wave_[kWaveCells - 1] = first;
    }
}

void CBrevantoUSBDevice::ResetZoneLevels()
{
    // Both the zone levels and the wave are cleared.
    for (auto& level : zoneLevels_)
        level = 0;
    for (auto& cell : wave_)
        cell = 0;
}

// --- power, host lighting, light state -------------------------------------------------------

void CBrevantoUSBDevice::RefreshPowerStatus()
{
    // Nothing is shown or sent while disconnected or when the status read fails.
    if (!channel_.IsConnected())
        return;
    uint8_t status[kStatusBytes] = {};
    if (channel_.ReadWirelessStatus(status, kStatusBytes, 0) != kResultSuccess)
        return;
    // Byte 3 carries the link kind to the view: 1 through the receiver, 0 otherwise.
    status[kStatusLinkByte] = channel_.ReceiverMode() ? 1 : 0;
    if (power_)
        power_->ShowPowerStatus(status, kStatusBytes);
    if (owner_)
        owner_->SendOwnerMessage(message::kPowerStatus, status[kStatusMessageByte], 0);
}

void CBrevantoUSBDevice::SetHostLighting(bool on)
{
    hostLighting_ = on;
    hostLight_.Forget(); // the device shows its own effect meanwhile: the next frame goes out whole
    WakeLightThread();
    // Kind 1 also has to be told on the channel that the host now drives its lights; turning host
    // lighting off sends nothing.
    if (on && deviceKind_ == 1)
        channel_.EnterHostLighting();
}

void CBrevantoUSBDevice::SetLight(const LightSetting& setting)
{
    // The current light is copied under lightMutex_ so steppers on another thread read a whole
    // setting.
    std::lock_guard lock(lightMutex_);
    currentLight_ = setting;
}

LightSetting CBrevantoUSBDevice::CurrentLight() const
{
    std::lock_guard lock(lightMutex_);
    return currentLight_;
}

void CBrevantoUSBDevice::SetAudioLight(const AudioLightValues& values)
{
    {
        std::lock_guard lock(lightMutex_);
        audioLight_ = values;
    }
    // The page is updated outside the lock.
    if (page_)
        page_->ShowAudioLight(values);
}

AudioLightValues CBrevantoUSBDevice::GetAudioLight()
{
    std::lock_guard lock(lightMutex_);
    // With a page, the page's controls are the source: their values replace the stored copy before
    // it is returned.
    if (page_)
        audioLight_ = page_->ReadAudioLight();
    return audioLight_;
}

std::vector<LightSetting> CBrevantoUSBDevice::ZoneLights() const
{
    std::lock_guard lock(zoneMutex_);
    return zoneLights_;
}

void CBrevantoUSBDevice::SetZoneLight(int zone, const LightSetting& setting)
{
    std::lock_guard lock(zoneMutex_);
    // Zones outside the list are ignored.
    if (zone >= 0 && static_cast<size_t>(zone) < zoneLights_.size())
        zoneLights_[zone] = setting;
}

std::vector<LedEffectStep> CBrevantoUSBDevice::CustomEffect() const
{
    std::lock_guard lock(effectMutex_);
    return customEffect_;
}

void CBrevantoUSBDevice::SetCustomEffect(std::vector<LedEffectStep> steps)
{
    std::lock_guard lock(effectMutex_);
    customEffect_ = std::move(steps);
    // Replacing the effect resets the cursor so playback starts from the new first step.
    effectCursor_ = 0;
}

// --- notification links ----------------------------------------------------------------------

std::filesystem::path CBrevantoUSBDevice::ProfileFileIn(const std::filesystem::path& folder) const
{
    // The profile name with the profile extension, inside the given folder.
    return FileInFolder(folder, profileName_, files::kProfileExtension);
}

NotificationLink* CBrevantoUSBDevice::LinkForKind(uint16_t kindCode)
{
    // Kinds 1 and 2 share the wired link and kinds 9 and 6 the receiver link; any other kind has
    // none, so opening fails and closing does nothing.
    if (kindCode == 1 || kindCode == 2)
        return &wiredNotification_;
    if (kindCode == 9 || kindCode == 6)
        return &receiverNotification_;
    return nullptr;
}

const NotificationLink* CBrevantoUSBDevice::LinkForKind(uint16_t kindCode) const
{
    // The const overload reuses the non-const lookup, which changes nothing.
    return const_cast<CBrevantoUSBDevice*>(this)->LinkForKind(kindCode);
}

bool CBrevantoUSBDevice::OpenNotificationLink(const std::string& path, uint16_t kindCode)
{
    NotificationLink* link = LinkForKind(kindCode);
    if (link == nullptr)
        return false;
    // Each notification is tagged with the kind code the link was opened for, so OnNotification
    // can tell which link reported it.
    return link->Open(path, [this, kindCode](uint16_t usage) { OnNotification(kindCode, usage); });
}

bool CBrevantoUSBDevice::ReopenNotificationLink(const std::string& path, uint16_t kindCode)
{
    // The link is closed first, so a link already open, even on another path, is replaced.
    CloseNotificationLink(kindCode);
    return OpenNotificationLink(path, kindCode);
}

void CBrevantoUSBDevice::CloseNotificationLink(uint16_t kindCode)
{
    if (NotificationLink* link = LinkForKind(kindCode))
        link->Close();
}

bool CBrevantoUSBDevice::NotificationLinkAttached(uint16_t kindCode) const
{
    const NotificationLink* link = LinkForKind(kindCode);
    // Unknown kinds read as not attached.
    return link != nullptr && link->Attached();
}

} // namespace t47
