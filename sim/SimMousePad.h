#pragma once
// The emulated lighted mouse pad (0x320F:0x1004) with its USB hub and wireless phone charger:
// a 21-byte lighting state per on-board profile, the live colour stream of host lighting, a
// light button that asks the host to synchronise and a charger that reports the phone on it.

#include "sim/SimLightState.h"
#include "sim/SimPeripheral.h"

#include <cstdint>

namespace t47::sim {

namespace pad {
constexpr uint16_t kVendorId = 0x320F;
constexpr uint16_t kProductId = 0x1004;
constexpr uint16_t kFirmwareVersion = 0x0103;
constexpr int kLedCount = 15;
} // namespace pad

/// What lies on the charger, as the power status reports it.
enum class PhoneOnCharger : uint8_t { None = 0, IPhone = 1, Samsung = 2, Other = 3 };

class MousePadFirmware : public lightstate::LightStateFirmware
{
  public:
    MousePadFirmware();
};

class SimMousePad : public SimPeripheral
{
  public:
    explicit SimMousePad(SimHidBackend& backend);

    /// The light button: steps the brightness of the active profile and asks for a sync
    /// (0x0401). Returns the new brightness.
    int PressLightButton();
    /// Puts a phone on the charger (or takes it off with None).
    void SetPhoneOnCharger(PhoneOnCharger phone);

  protected:
    void FillPowerStatus(std::array<uint8_t, power::kRecordSize>& status, bool cablePlugged) const override;

  private:
    PhoneOnCharger phone_ = PhoneOnCharger::None; // guarded by mutex_
};

} // namespace t47::sim
