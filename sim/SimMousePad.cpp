/*
 * Builds the mouse pad's memory from the shared light-state layout plus a live colour stream, and
 * emulates its light button and phone charger. The charger's state lives in phone_, under mutex_,
 * and is folded into the generic power record whenever that record is filled.
 */
#include "sim/SimMousePad.h"

#include "sim/SimDeviceMemory.h"
#include "sim/SimPeripheralDescriptors.h"

#include <algorithm>
#include <array>

namespace t47::sim {

namespace {

// The pad's effect codes per on-board profile (the firmware's own numbering).
constexpr uint8_t kPadEffects[lightstate::kProfileSlots] = {0x01, 0x06, 0x07, 0x02};

// The identity exposes only the configuration interface, on interface 1; the pad has no receiver
// identity.
SimUsbIdentity PadIdentity()
{
    SimUsbIdentity id;
    id.vendorId = pad::kVendorId;
    id.productId = pad::kProductId;
    id.version = pad::kFirmwareVersion;
    id.interfaces = {{1, ConfigInterfaceDescriptor()}};
    id.configInterface = 1;
    id.commandCollection = kCommandCollection;
    id.notificationCollection = kNotificationCollection;
    id.notificationReportId = kNotificationReportId;
    return id;
}

} // namespace

MousePadFirmware::MousePadFirmware()
{
    EditMemory([](FirmwareMemory& m) {
        FillInfoHeader(m, pad::kProductId, pad::kFirmwareVersion);
        lightstate::FillFactoryStates(m, kPadEffects);
        // One colour triple per LED of the live stream.
        m.lightStream.assign(pad::kLedCount * 3, 0);
    });
}

SimMousePad::SimMousePad(SimHidBackend& backend)
    : SimPeripheral(backend, std::make_shared<MousePadFirmware>(), PadIdentity(), std::nullopt, false)
{
    RefreshPowerStatus();
}

int SimMousePad::PressLightButton()
{
    // The brightness change is committed before the sync request goes out, so a host that reads
    // the state afterwards sees the new value.
    const int brightness = lightstate::StepActiveBrightness(*Firmware());
    PressAndNotify(lightstate::kSyncRequest);
    return brightness;
}

void SimMousePad::SetPhoneOnCharger(PhoneOnCharger phone)
{
    std::lock_guard lock(mutex_);
    phone_ = phone;
    RefreshPowerStatus();
}

void SimMousePad::FillPowerStatus(std::array<uint8_t, power::kRecordSize>& status, bool cablePlugged) const
{
    // The base record is filled first, and then its charging and phone bytes are overridden.
    SimPeripheral::FillPowerStatus(status, cablePlugged);
    // The charging state is the charger's: a phone on it is being charged.
    status[power::kChargingByte] = phone_ == PhoneOnCharger::None ? power::kCharged : power::kCharging;
    // The phone byte carries the enum value 0–3.
    status[power::kPhoneByte] = static_cast<uint8_t>(phone_);
}

} // namespace t47::sim
