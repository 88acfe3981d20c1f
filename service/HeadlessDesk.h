#pragma once
// The devices of a program without a window (the command line): discovery finds them on the HID
// backend, the desk makes each device object with its profile list, as a page would, registers
// it with the device service and runs its first contact; then the service's operations work on
// it exactly as they do in the window. Everything runs on the owner loop's thread.

#include "devices/DeviceConnector.h"
#include "devices/DeviceTabTimers.h"
#include "service/DeviceService.h"
#include "transport/CaptureThread.h"
#include "transport/SlotList.h"

#include <chrono>
#include <memory>
#include <vector>

namespace t47 {

class AudioConfigLibrary;
class HidBackend;
class ProfileList;

namespace service {

class OwnerLoop;

class HeadlessDesk final : public DeviceHost, public DeviceOwner
{
  public:
    HeadlessDesk(HidBackend& backend, OwnerLoop& loop, AudioConfigLibrary* audioLibrary = nullptr);
    ~HeadlessDesk() override;
    HeadlessDesk(const HeadlessDesk&) = delete;
    HeadlessDesk& operator=(const HeadlessDesk&) = delete;

    DeviceService& Service() { return service_; }

    /// Starts discovery and runs the loop until the first complete scan has been handled and every
    /// device it connected has made its first contact (its tables read, its profile loaded), or
    /// `timeout` passed. False on time-out.
    bool Start(std::chrono::milliseconds timeout);
    /// Runs the loop until every queued write has reached its device, or `timeout` passed.
    bool FinishWrites(std::chrono::milliseconds timeout);
    /// Ends discovery, the strands and the devices' threads (idempotent).
    void Stop();

    // --- DeviceHost ----------------------------------------------------------------------------
    CBrevantoUSBDevice* CreateDevicePage(int tabRow) override;
    void SelectDeviceTab(CBrevantoUSBDevice& device) override;
    void HideDeviceTab(CBrevantoUSBDevice& device) override;
    void DevicesChanged() override;
    void FirstScanDone() override { firstScanDone_ = true; }

    // --- DeviceOwner ---------------------------------------------------------------------------
    void SendOwnerMessage(int message, intptr_t wParam, intptr_t lParam) override;

  private:
    /// A tab without a widget: shown while the device is there, its picture never on screen.
    class Tab final : public DeviceTabView
    {
      public:
        bool IsTabShown() const override { return shown_; }
        void SetTabShown(bool shown) override { shown_ = shown; }
        bool IsTabSelected() const override { return false; }
        bool RepaintPicture() override { return false; }
        bool IsPictureOnScreen() const override { return false; }

      private:
        bool shown_ = false;
    };
    struct Desk
    {
        std::unique_ptr<CBrevantoUSBDevice> device;
        std::unique_ptr<ProfileList> profiles;
        std::unique_ptr<Tab> tab;
        std::unique_ptr<DeviceTabTimers> timers;
    };

    bool EveryConnectedDeviceContacted() const;

    HidBackend& backend_;
    OwnerLoop& loop_;
    AudioConfigLibrary* audioLibrary_;
    DeviceService service_;
    SlotList slots_;
    DeviceConnector connector_;
    std::unique_ptr<CaptureThread> capture_;
    std::vector<Desk> desks_;
    bool firstScanDone_ = false;
    bool stopped_ = false;
};

} // namespace service
} // namespace t47
