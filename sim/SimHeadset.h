#pragma once
// The emulated USB headset (0x0C76:0x1630, HID interface 3): one consumer collection that
// carries its buttons and sync requests, the command packets and the 17-byte host-lighting
// output reports. It keeps the pad's 21-byte lighting state per on-board profile, shows the
// colours the host streams on its 13 LEDs and records those reports for tests to read back.

#include "sim/SimLightState.h"
#include "sim/SimPeripheral.h"

#include <array>
#include <cstdint>
#include <deque>

namespace t47::sim {

namespace headset {
constexpr uint16_t kVendorId = 0x0C76;
constexpr uint16_t kProductId = 0x1630;
constexpr uint16_t kFirmwareVersion = 0x0100;
constexpr int kHidInterface = 3;
constexpr int kLedCount = 13;
constexpr uint8_t kGroupA = 0x22; ///< the two LED groups a host-lighting report addresses
constexpr uint8_t kGroupB = 0x44;
constexpr size_t kReportLogLimit = 1024; ///< newest host-lighting reports kept
} // namespace headset

struct LedColour
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    constexpr bool operator==(const LedColour&) const = default;
};

class HeadsetFirmware : public lightstate::LightStateFirmware
{
  public:
    HeadsetFirmware();

    /// Command packets go to the command engine; host-lighting reports set the LEDs.
    std::vector<Report> OnOutputReport(const Report& report) override;

    /// The newest host-lighting reports (at most kReportLogLimit), oldest first.
    std::vector<Report> HostLightReports() const;
    /// Every host-lighting report received, including those no longer kept.
    size_t HostLightReportCount() const;
    void ClearHostLightReports();
    /// The colour an LED of a group shows (group kGroupA or kGroupB, LED 0–12).
    LedColour Led(uint8_t group, int led) const;

  private:
    void ApplyHostLight(const Report& report);

    mutable std::mutex lightMutex_; // guards the fields below
    std::deque<Report> reports_;
    size_t reportCount_ = 0;
    std::array<std::array<LedColour, headset::kLedCount>, 2> leds_{};
};

class SimHeadset : public SimPeripheral
{
  public:
    explicit SimHeadset(SimHidBackend& backend);

    /// The host-lighting reports the headset received (see HeadsetFirmware).
    std::vector<Report> HostLightReports() const { return headsetFirmware_->HostLightReports(); }
    size_t HostLightReportCount() const { return headsetFirmware_->HostLightReportCount(); }
    void ClearHostLightReports() { headsetFirmware_->ClearHostLightReports(); }
    LedColour Led(uint8_t group, int led) const { return headsetFirmware_->Led(group, led); }
    /// The light button: steps the brightness of the active profile and asks for a sync
    /// (0x0401). Returns the new brightness.
    int PressLightButton();

  private:
    SimHeadset(SimHidBackend& backend, std::shared_ptr<HeadsetFirmware> firmware);
    std::shared_ptr<HeadsetFirmware> headsetFirmware_;
};

} // namespace t47::sim
