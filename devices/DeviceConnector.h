#pragma once
// Connects device objects as discovery finds their collections: opens the wired or receiver link
// of the device's command channel, switches between them when both ways in are attached,
// attaches the notification links, and has the main window create pages and show tabs.
// Runs on the UI thread.

#include "devices/CBrevantoUSBDevice.h"
#include "transport/CaptureThread.h"
#include "transport/SlotList.h"

#include <functional>
#include <vector>

namespace t47 {

/// The main window's side of discovery.
class DeviceHost {
public:
    virtual ~DeviceHost() = default;
    /// Builds the page, tab and power widget of a tab-table row and configures its device
    /// (ConfigureDevicePage). Returns the device, or nullptr when the page cannot be built.
    virtual CBrevantoUSBDevice* CreateDevicePage(int tabRow) = 0;
    virtual void SelectDeviceTab(CBrevantoUSBDevice& device) = 0;
    /// A device arrived: its tab shows, and the host decides whether it also comes to the front
    /// (by default it does).
    virtual void DeviceTabArrived(CBrevantoUSBDevice& device) { SelectDeviceTab(device); }
    virtual void HideDeviceTab(CBrevantoUSBDevice& device) = 0;
    /// Shows or hides the no-device indicator and brings the window to the front.
    virtual void DevicesChanged() = 0;
    virtual void FirstScanDone() = 0;
};

/// What page creation gives a new device, in this order.
struct DevicePageSetup {
    std::string pageLayoutPath;
    DeviceOwner* owner = nullptr;
    DevicePageView* page = nullptr;
    DevicePowerView* power = nullptr;
    std::string profileName;
};
void ConfigureDevicePage(CBrevantoUSBDevice& device, int tabRow, const DevicePageSetup& setup);

class DeviceConnector final : public DiscoveryListener {
public:
    static constexpr int kQueryLinkAttempts = 26;
    static constexpr int kQueryLinkPauseMs = 50;

    DeviceConnector(SlotList& slots, DeviceHost& host);

    /// Registers a device created with its page (kept until the program ends).
    void AddDevice(CBrevantoUSBDevice& device);
    std::vector<CBrevantoUSBDevice*> Devices(int kind) const;
    /// The device known by this identity, or nullptr.
    CBrevantoUSBDevice* FindDevice(const DeviceEntry& identity) const;

    void OnDeviceArrived(int slot) override;
    void OnDeviceRemoved(int slot) override;
    void OnFirstScan() override { host_.FirstScanDone(); }

    /// Tests replace the pause between link queries.
    void SetSleep(std::function<void(int ms)> sleep) { sleep_ = std::move(sleep); }

private:
    void ArriveCommand(int slot, const DeviceEntry& entry, const DeviceEntry& canonical);
    void ArriveNotification(const DeviceEntry& entry, const DeviceEntry& canonical);
    void RemoveCommand(int slot, const DeviceEntry& entry, const DeviceEntry& canonical);
    void SwitchLink(int slot, const DeviceEntry& entry);
    void WaitForReceiverLink(CBrevantoUSBDevice& device);
    CBrevantoUSBDevice* FindByKind(const DeviceEntry& canonical) const;

    SlotList& slots_;
    DeviceHost& host_;
    std::vector<CBrevantoUSBDevice*> devices_;
    std::function<void(int)> sleep_;
};

} // namespace t47
