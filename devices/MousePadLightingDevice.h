#pragma once
// The part the mouse pad and the headset share: lighting kept as one 21-byte state block per
// on-board slot, written and read back over the command channel; the profile's lighting, light
// list and custom effect; the name lists; the light-preview thread; and the device's own
// notification link, on which a sync request (0x0401) has the tab read the state again.
//
// Derived classes stop the workers (StopWorkers) first thing in their destructor: both threads
// call back into the object.

#include "devices/CBrevantoUSBDevice.h"
#include "lighting/LightThread.h"
#include "devices/MousePadPageView.h"
#include "devices/MousePadStateRecord.h"
#include "lighting/ZoneLightPreview.h"
#include "profiles/CBasicProfiledata.h"

#include <array>
#include <filesystem>
#include <mutex>
#include <vector>

namespace t47 {

class MousePadLightingDevice : public CBrevantoUSBDevice
{
  public:
    /// Notification value of the device's light button: read the state again.
    static constexpr uint16_t kSyncRequest = 0x0401;
    /// How long after a sync request the tab reads the state.
    static constexpr int kSyncReadDelayMs = 500;
    /// Light modes 0–8 are built in; the light library's custom effects follow from mode 9.
    static constexpr int kFirstCustomMode = 9;

    ~MousePadLightingDevice() override;

    // --- operations shared by the pad and the headset ---------------------------------------
    void InitPage() override { BindPageControls(); }
    /// The profile's lighting into the current setting and the state record; its light list and
    /// the custom effect of the mode. Result 1.
    int LoadLightState() override;
    /// Reads the state; then tells the main window the on-board slot (message kPadProfileSlot).
    void SyncFromDevice() override;
    void ApplyProfile() override;
    /// The state block to slot 0.
    int SendSettings() override { return SendSettingsToSlot(0); }
    DeviceWrite PrepareSettingsWrite() override { return PrepareSettingsWriteToSlot(0); }
    void LoadNameLists() override;
    /// Primes the level of every preview entry whose wave cell is set, not only the first nine.
    void PrepareZoneWave() override;
    void LoadProfileFiles() override;
    std::filesystem::path GetProfileFilePath() const override;
    void SaveProfile() override;
    void SetProfileIndex(int index) override;
    /// Stores the setting as the current one, in the profile and in the state record (so that the
    /// next SendSettings sends it).
    void SetLight(const LightSetting& setting) override;
    void OnNotification(uint16_t kindCode, uint16_t usage) override;

    /// Binds the picture's buttons, reads the name lists and binds the page's panels.
    virtual void BindPageControls();
    LightSetting GetLightSetting() const { return CurrentLight(); }

    /// Reads the active on-board slot and its state block. A block that cannot be read leaves the
    /// record as it was (with the slot read, when that read worked); a closed channel reads
    /// nothing. Returns the slot.
    int ReadState();
    /// Writes the state block at slot × 64 (the record itself is unchanged); it reads back at
    /// slot × 25. The channel's result:
    /// 1 on success, 0 when the device is not connected, else the first failure.
    int SendSettingsToSlot(int slot);
    DeviceWrite PrepareSettingsWriteToSlot(int slot);
    /// Reads the device information block (kept only when the read succeeds).
    void ReadInfo();

    /// Starts the light-preview thread again (a running one is stopped first).
    void StartLightThread();
    void StopLightThread();
    void StopWorkerThreads() override;
    bool LightThreadRunning() const { return lightThread_.Running(); }

    PadStateRecord State() const;
    PadStateRecord PreviousState() const;
    const MousePadNameLists& NameLists() const { return names_; }
    /// The firmware codes of the light modes, by mode index.
    std::vector<int> ModeCodes() const;
    /// The kind's folder of profiles and side files.
    std::filesystem::path ProfileFolder() const;

  protected:
    MousePadLightingDevice(HidBackend& backend, int kind);

    virtual CBasicProfiledata& Profile() = 0;
    virtual const CBasicProfiledata& Profile() const = 0;
    /// The page as the pad sees it; nullptr without one.
    MousePadPageView* PadPage() const;

    using CBrevantoUSBDevice::LinkForKind;
    /// The device's own kind code reaches its own notification link.
    NotificationLink* LinkForKind(uint16_t kindCode) override;
    /// Stops the light thread and closes the notification link; safe to call more than once.
    void StopWorkers();

  private:
    const int kind_;
    mutable std::mutex stateMutex_; // the state record is read by the light thread
    PadStateRecord state_;
    PadStateRecord previousState_;
    MousePadNameLists names_;
    NotificationLink notification_;
    std::mutex previewMutex_; // the preview's steppers: the light thread and LoadLightState
    ZoneLightPreview preview_{*this};
    LightThread lightThread_;
};

} // namespace t47
