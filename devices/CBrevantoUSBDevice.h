#pragma once
// The common base of the four device kinds: the model of one physical device. It owns the
// device's command channel, notification links, information block, lighting state and preview
// colours, and declares the operations through which the main window, the panels, the tab timers
// and the worker threads drive every kind alike. Kind-specific behaviour lives in the derived
// classes; the base gives each operation its default.
//
// The device never touches widgets: it reaches its page, power widget and owner window through
// the small interfaces of DeviceViews.h.

#include "devices/DeviceViews.h"
#include "devices/DeviceWrite.h"
#include "lighting/LightTables.h"
#include "lighting/PreviewTarget.h"
#include "devices/NotificationLink.h"
#include "lighting/HostLightSender.h"
#include "lighting/LightThread.h"
#include "profiles/ProfileRecords.h"
#include "transport/CommandChannel.h"
#include "transport/DeviceEntry.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace t47 {

class DeviceTabTimers;

/// The three audio-light values exchanged with the lighting panel.
using AudioLightValues = std::array<int, 3>;

class CBrevantoUSBDevice : public PreviewTarget {
public:
    static constexpr int kStreamBufferSize = 512;
    static constexpr int kFailedStreamBackoffMs = HostLightSender::kBackoffMs;

    explicit CBrevantoUSBDevice(HidBackend& backend);
    virtual ~CBrevantoUSBDevice();
    CBrevantoUSBDevice(const CBrevantoUSBDevice&) = delete;
    CBrevantoUSBDevice& operator=(const CBrevantoUSBDevice&) = delete;

    virtual const char* GetClass() const { return "BrevantoUSBDevice"; }

    // --- operations every kind implements its own way (base defaults) ----------------------
    virtual void InitPage();
    virtual int LoadLightState() { return 0; }
    void PreviewMode2() override;
    void PreviewMode6() override;
    void PreviewMode3() override;
    void PreviewMode1() override;
    void PreviewMode4() override;
    void PreviewMode7() override;
    void PreviewMode8() override;
    /// Shows the preview colours on the picture while host lighting is on (UI thread). Returns
    /// how long the caller should wait before the next frame beyond its usual period.
    virtual int PaintPreview();
    /// True while the preview colours go to the device: host lighting on a connected wired
    /// link, for the kinds whose lighting the system drives live (base: yes).
    virtual bool StreamsHostLight() const;
    /// Sends the preview colours to the device when they differ from the last frame it took
    /// (there is no keep-alive: the device holds what it was sent). Runs on the light thread and
    /// on synchronised lighting's thread, never on the UI thread. Returns 0, or the back-off in
    /// milliseconds after a failed send, during which further frames are not tried.
    virtual int StreamHostLight();
    /// True while the link can carry a colour stream: host lighting on a connected wired link,
    /// whatever the kind's own preview does with it.
    bool CarriesLightStream() const;
    /// Sends the preview colours to the device through the host-light stream, for every kind
    /// (an outside lighting program's per-LED frames take this road). Same result as
    /// StreamHostLight; 0 without sending when the link carries no stream.
    virtual int SendPreviewFrame();
    void SetPreviewColour(int zone, LightColor colour) override;
    LightColor GetPreviewColour(int zone) const override;
    virtual void Attach() {}
    virtual void SyncFromDevice() {}
    virtual void OnTabTimer1003() {}
    virtual void OnTabTimer1004() {}
    virtual void RefreshPowerStatus();
    virtual bool IsWirelessReady() { return true; }
    virtual int ReloadProfile() { return 0; }
    virtual void RefreshPanel() {}
    virtual void PruneMacroAssignments() {}
    virtual void ApplyProfile() {}
    virtual std::vector<std::string> CollectUsedMacros() { return {}; }
    virtual int SendKeyTable() { return 0; }
    virtual int SendCurrentKeyTable() { return 0; }
    virtual int SendMacros() { return 0; }
    virtual int SendSettings() { return 0; }
    /// The writes of SendSettings, SendMacros and SendKeyTable prepared from the working copies as
    /// they stand now, for the device's strand (see DeviceWrite). A kind whose write is not split
    /// gives the whole Send… operation to run on the owner thread.
    virtual DeviceWrite PrepareSettingsWrite() { return OwnerWrite([this] { return SendSettings(); }); }
    virtual DeviceWrite PrepareMacroWrite() { return OwnerWrite([this] { return SendMacros(); }); }
    virtual DeviceWrite PrepareKeyTableWrite() { return OwnerWrite([this] { return SendKeyTable(); }); }
    /// "Restore factory": the factory profile (saved and shown), written whole to the device.
    /// The result of SendMacros. Kinds that learn where their keys live learn it afresh.
    virtual int RestoreFactory()
    {
        ApplyProfile();
        SendSettings();
        SendKeyTable();
        return SendMacros();
    }
    virtual void LoadNameLists() {}
    virtual void SetSpareKeyMap(const std::map<int, int>& keyMap) { spareKeyMap_ = keyMap; }
    void StepZoneLevel(int zone, int mode) override;
    void PrepareZoneWave() override;
    void RotateWave(bool direction) override;
    void ResetZoneLevels() override;
    virtual void ShowFunctionPage(int functionType);
    virtual int GetFunctionPage() const { return functionType_; }
    virtual void LoadProfileFiles() {}
    virtual std::filesystem::path GetProfileFilePath() const { return {}; }
    virtual void SaveProfile() {}
    virtual void SetProfileIndex(int index) { profileIndex_ = index; }
    virtual int GetProfileIndex() const { return profileIndex_; }
    virtual void SetLight(const LightSetting& setting);
    virtual void SetAudioLight(const AudioLightValues& values);
    virtual AudioLightValues GetAudioLight();
    virtual void SelectKey(int keyIndex) { currentKey_ = keyIndex; }
    /// Band levels of the light recorder, full 32-bit values (a full band is 2000).
    virtual void OnAudioSpectrum(const std::vector<uint32_t>& /*levels*/) {}
    virtual void OnAudioInfo(const std::array<int, 6>& /*values*/) {}
    /// A notification of this device arrived (on a notification thread).
    virtual void OnNotification(uint16_t /*kindCode*/, uint16_t /*usage*/) {}

    // --- identity and configuration (page creation sets these in order) ---------------------
    void SetIdentity(const DeviceEntry& identity);
    DeviceEntry GetIdentity() const;
    void SetPageLayoutPath(std::string path) { pageLayoutPath_ = std::move(path); }
    const std::string& PageLayoutPath() const { return pageLayoutPath_; }
    void SetOwner(DeviceOwner* owner) { owner_ = owner; }
    DeviceOwner* Owner() const { return owner_; }
    void SetPreviewElementCount(int count);
    int PreviewElementCount() const { return previewElementCount_; }
    void SetLightZoneCount(int count);
    int LightZoneCount() const override { return lightZoneCount_; }
    void SetTableRow(int row) { tableRow_ = row; }
    int TableRow() const { return tableRow_; }
    void SetWireless(bool wireless);
    bool Wireless() const { return wireless_; }
    void SetProfileName(std::string name) { profileName_ = std::move(name); }
    const std::string& ProfileName() const { return profileName_; }
    /// `folder` / (profile name + ".Json"), or an empty path when the profile name is no safe
    /// file name (it comes from the profile list file, which anyone can edit).
    std::filesystem::path ProfileFileIn(const std::filesystem::path& folder) const;
    void SetKindName(std::string name) { kindName_ = std::move(name); }
    const std::string& KindName() const { return kindName_; }
    void SetPowerView(DevicePowerView* view);
    void SetLightName(std::string name) { lightName_ = std::move(name); }
    const std::string& LightName() const { return lightName_; }
    void SetPageView(DevicePageView* view) { page_ = view; }
    DevicePageView* PageView() const { return page_; }
    void SetTab(DeviceTabTimers* tab) { tab_ = tab; }
    /// Read from notification threads too, hence atomic.
    DeviceTabTimers* Tab() const { return tab_; }

    int DeviceKind() const { return deviceKind_; }
    int LinkType() const { return linkType_; }
    int CurrentKey() const { return currentKey_; }

    // --- flags -----------------------------------------------------------------------------
    /// While set, the system drives the device's lighting live; a keyboard is told so at once.
    void SetHostLighting(bool on);
    bool HostLighting() const { return hostLighting_; }
    void SetWindowActive(bool active) { windowActive_ = active; }
    bool WindowActive() const { return windowActive_; }
    /// Whether the device's picture is on screen (set by its tab; true for a device without one).
    void SetPreviewShown(bool shown);
    bool PreviewShown() const { return previewShown_; }
    /// The light thread has work: the picture is on screen or the preview streams to the device.
    bool PreviewWanted() const { return previewShown_ || StreamsHostLight(); }
    /// The kind's light thread, woken whenever a condition of its pause changes.
    void SetLightThread(LightThread* thread) { lightThread_ = thread; }
    void WakeLightThread();

    // --- links -----------------------------------------------------------------------------
    CommandChannel& Channel() { return channel_; }
    const CommandChannel& Channel() const { return channel_; }
    /// Keyboard and mouse: kind codes 1 and 2 use the wired notification link, 9 and 6 the
    /// receiver's. Reopens a link that is already attached.
    bool OpenNotificationLink(const std::string& path, uint16_t kindCode);
    bool ReopenNotificationLink(const std::string& path, uint16_t kindCode);
    void CloseNotificationLink(uint16_t kindCode);
    /// Ends every worker thread of the device (notification links, light preview). The window
    /// calls it before it takes the tabs down, so that no thread reaches a tab's timers while
    /// they go. The kinds add their own threads.
    virtual void StopWorkerThreads();
    bool NotificationLinkAttached(uint16_t kindCode) const;
    std::array<uint8_t, CommandChannel::kDeviceInfoSize> DeviceInfo() const;
    void SetDeviceInfo(const std::array<uint8_t, CommandChannel::kDeviceInfoSize>& info);

    // --- lighting state --------------------------------------------------------------------
    LightSetting CurrentLight() const override;
    std::vector<LightSetting> ZoneLights() const override;
    void SetZoneLight(int zone, const LightSetting& setting);
    std::vector<LedEffectStep> CustomEffect() const override;
    void SetCustomEffect(std::vector<LedEffectStep> steps);
    bool KeyButtonBound(int index) const;
    bool LightButtonBound(int zone) const;
    uint8_t ZoneLevel(int zone) const override;
    void SetZoneLevel(int zone, uint8_t level) override;
    uint8_t WaveCell(int cell) const override;
    void SetWaveCell(int cell, uint8_t value) override;
    uint8_t Phase() const override { return phase_; }
    void SetPhase(uint8_t phase) override { phase_ = phase; }
    bool PreviewPaused() const override { return !channel_.IsConnected() || channel_.PreviewHold(); }
    uint8_t ColourIndex() const { return colourIndex_; }
    bool FlashOn() const { return flashOn_; }

    /// The clock of the previews (milliseconds); tests use a manual one.
    void SetClock(std::function<int64_t()> nowMs) { nowMs_ = std::move(nowMs); }
    int64_t NowMs() const override { return nowMs_(); }

protected:
    static DeviceWrite OwnerWrite(std::function<int()> write)
    {
        DeviceWrite prepared;
        prepared.ownerWrite = std::move(write);
        return prepared;
    }
    /// Sets every preview colour to one value.
    void FillPreview(LightColor colour);
    /// The flash toggle of the flash steppers; true when it flipped.
    bool AdvanceFlashClock();
    /// What the device holds of the host-light stream.
    HostLightSender& HostLight() { return hostLight_; }
    /// The notification link serving a kind code; kinds with a link of their own return it.
    virtual NotificationLink* LinkForKind(uint16_t kindCode);
    const NotificationLink* LinkForKind(uint16_t kindCode) const;

    CommandChannel channel_;
    NotificationLink wiredNotification_;
    NotificationLink receiverNotification_;

    std::atomic<int> deviceKind_{0};  // set on the UI thread, read by worker threads
    std::atomic<int> linkType_{0};
    int functionType_ = 1;
    int currentKey_ = -1;
    int profileIndex_ = 0;
    uint8_t phase_ = 0;
    uint8_t colourIndex_ = 0;
    bool flashOn_ = false;
    int64_t flashStamp_ = 0;
    std::map<int, int> keyMap_;
    std::map<int, int> ledMap_;
    std::map<int, int> spareKeyMap_;

private:
    std::string pageLayoutPath_;
    DeviceOwner* owner_ = nullptr;
    DevicePageView* page_ = nullptr;
    DevicePowerView* power_ = nullptr;
    std::atomic<DeviceTabTimers*> tab_{nullptr};
    std::string profileName_;
    std::string kindName_;
    std::string lightName_;
    int previewElementCount_ = 0;
    int lightZoneCount_ = 0;
    int tableRow_ = -1;
    bool wireless_ = false;
    std::atomic<bool> hostLighting_{true};
    std::atomic<bool> windowActive_{true};
    std::atomic<bool> previewShown_{true};
    std::atomic<LightThread*> lightThread_{nullptr};
    HostLightSender hostLight_;

    mutable std::mutex identityMutex_;
    DeviceEntry identity_;
    std::array<uint8_t, CommandChannel::kDeviceInfoSize> deviceInfo_{};

    mutable std::mutex lightMutex_;  // the current light setting and the audio values
    LightSetting currentLight_;
    AudioLightValues audioLight_{};

    mutable std::mutex zoneMutex_;  // the zone light list
    std::vector<LightSetting> zoneLights_;
    mutable std::mutex effectMutex_;  // the custom effect and its cursor
    std::vector<LedEffectStep> customEffect_;
    size_t effectCursor_ = 0;

    // Written by the light thread and synchronised lighting, read by the painter: each colour
    // is one atomic word, so a frame may mix old and new colours but never tears one.
    std::unique_ptr<std::atomic<uint32_t>[]> previewColours_;
    std::vector<bool> keyButtons_;
    std::vector<bool> lightButtons_;
    std::array<std::atomic<uint8_t>, kZoneLevelCount> zoneLevels_{};
    std::array<std::atomic<uint8_t>, kWaveCells> wave_{};

    std::function<int64_t()> nowMs_;
};

} // namespace t47
