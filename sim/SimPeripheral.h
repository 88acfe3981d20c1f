#pragma once
// One emulated peripheral as the machine sees it: its firmware, the HID interfaces of its cable
// and, for a 2.4 GHz device, those of its receiver, plugged into a SimHidBackend and pulled out at
// run time. Device kinds add their on-device buttons. Thread-safe. The backend must outlive the
// handle; dropping the handle leaves the device plugged (the backend keeps its nodes alive).

#include "sim/CommandFirmware.h"
#include "sim/SimHidBackend.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace t47::sim {

/// The two roads from a device into the machine.
enum class SimLink { Cable, Receiver };

/// Which roads a plug function connects.
enum class PlugWith { Cable, Receiver, CableAndReceiver };

/// One HID interface of a USB device: its number and its report descriptor.
struct SimUsbInterface
{
    int number = 0;
    std::vector<uint8_t> descriptor;
};

/// The USB identity of a device or a receiver and where its command and notification
/// collections are (1-based collection numbers; 0 when the interface has a single collection).
struct SimUsbIdentity
{
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t version = 0;
    std::vector<SimUsbInterface> interfaces;
    int configInterface = 1; ///< number of the interface with the command collection
    int commandCollection = 0;
    int notificationCollection = 0;
    uint8_t notificationReportId = 0;
};

/// The power status record at the start of the wireless status.
namespace power {
constexpr size_t kRecordSize = 6;
constexpr size_t kLevelByte = 0;
constexpr size_t kChargingByte = 1;
constexpr size_t kLinkByte = 3;
constexpr size_t kPhoneByte = 5;
constexpr uint8_t kCharged = 0;
constexpr uint8_t kCharging = 1;
constexpr uint8_t kOnBattery = 2;
constexpr uint8_t kLinkWired = 0;
constexpr uint8_t kLinkReceiver = 1;
} // namespace power

class SimPeripheral
{
  public:
    virtual ~SimPeripheral() = default;
    SimPeripheral(const SimPeripheral&) = delete;
    SimPeripheral& operator=(const SimPeripheral&) = delete;

    std::shared_ptr<CommandFirmware> Firmware() const { return firmware_; }
    const SimUsbIdentity& CableIdentity() const { return cable_.identity; }
    bool HasReceiver() const { return receiver_.has_value(); }

    // --- plugging -------------------------------------------------------------------------
    /// Plugs the cable: the device's interfaces appear. Nothing happens when already plugged.
    void PlugCable();
    void UnplugCable();
    bool CablePlugged() const;
    /// Plugs the 2.4 GHz receiver; false (nothing plugged) for a device without one.
    bool PlugReceiver();
    void UnplugReceiver();
    bool ReceiverPlugged() const;
    void Plug(PlugWith with);
    void UnplugAll();

    /// Collection paths of the command and notification collections on `link` (empty while
    /// that side is not plugged). The headset's single collection serves as both.
    std::string CommandPath(SimLink link) const;
    std::string NotificationPath(SimLink link) const;
    /// The node of the configuration interface on `link`, for fault injection and latency.
    std::shared_ptr<SimNode> ConfigNode(SimLink link) const;
    /// Extra time every report takes on every interface of the device and its receiver,
    /// now and after later plugs.
    void SetReportLatency(std::chrono::microseconds latency);

    // --- 2.4 GHz --------------------------------------------------------------------------
    /// A sleeping device does not answer its receiver (0xAA, link query false) and sends no
    /// notifications through it; its cable still works.
    void Sleep() { firmware_->SetAsleep(true); }
    void Wake() { firmware_->SetAsleep(false); }
    bool Asleep() const { return firmware_->Asleep(); }

    // --- power ----------------------------------------------------------------------------
    /// Battery level in percent (0–100) of a battery-powered device; ignored by the others.
    void SetBatteryLevel(int percent);
    /// The power status record as the device answers it now.
    std::array<uint8_t, power::kRecordSize> PowerStatus() const;

    // --- notifications --------------------------------------------------------------------
    /// Sends `usage` on the notification collection of the road the device uses now (the
    /// cable when plugged, else an awake device's receiver), followed by the release report.
    /// False when no road is open.
    bool SendNotification(uint16_t usage);

  protected:
    SimPeripheral(SimHidBackend& backend, std::shared_ptr<CommandFirmware> firmware, SimUsbIdentity cable,
                  std::optional<SimUsbIdentity> receiver, bool batteryPowered);

    /// Fills the power status record; device kinds with more to say (the pad's phone
    /// charger) extend it. Called with the handle's lock held.
    virtual void FillPowerStatus(std::array<uint8_t, power::kRecordSize>& status, bool cablePlugged) const;
    /// Writes the power status into the firmware's wireless status; call after a change, with
    /// the handle's lock held (constructors excepted).
    void RefreshPowerStatus();

    /// A button press wakes a sleeping device before it tells the host.
    bool PressAndNotify(uint16_t usage);

    mutable std::mutex mutex_; // guards the sides, the battery level and kind state

  private:
    struct Side
    {
        SimUsbIdentity identity;
        std::shared_ptr<SimFirmware> answering;
        std::vector<std::shared_ptr<SimNode>> nodes; // in interface order
        std::shared_ptr<SimNode> configNode;
    };

    void PlugSide(Side& side);
    void UnplugSide(Side& side);
    static bool SidePlugged(const Side& side);
    const Side* SideOf(SimLink link) const;
    std::string PathOf(SimLink link, int collection) const;

    SimHidBackend& backend_;
    std::shared_ptr<CommandFirmware> firmware_;
    Side cable_;
    std::optional<Side> receiver_;
    bool batteryPowered_;
    int batteryLevel_ = 100;
    std::chrono::microseconds latency_{0};
};

/// The value a consumer-collection notification report carries: report ID, usage low, high.
Report NotificationReport(uint8_t reportId, uint16_t usage);

} // namespace t47::sim
