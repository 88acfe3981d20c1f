#pragma once
// What a device object sees of the user interface. The device is the model; its page, power
// widget, tab and the main window implement these on Qt, tests implement them with recording
// fakes. Every call comes from the UI thread.

#include "profiles/ProfileRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace t47 {

/// Window messages the device and its tab send to the main window.
namespace message {
constexpr int kPowerStatus = 3329;      ///< wParam: wireless status byte 4
constexpr int kWirelessState = 3331;    ///< UM_WIRELESS_STATE: wParam table row, lParam 1 ready / 0 gone
constexpr int kDeviceArrived = 3090;    ///< UM_DEVICE_ARRIVED
constexpr int kDeviceRemoved = 3091;    ///< UM_DEVICE_REMOVED
constexpr int kFirstContact = 3332;     ///< wParam table row: first contact made, the profile loaded
} // namespace message

/// The device's page.
class DevicePageView {
public:
    virtual ~DevicePageView() = default;
    /// Names of the picture panel's key buttons ("key_N", "light_N", …).
    virtual std::vector<std::string> PictureButtonNames() const = 0;
    virtual void PaintLightButton(int zone, LightColor colour) = 0;
    virtual bool LightButtonVisible(int zone) const = 0;
    /// Selects pages of "device_function_switch" and "device_key_function_switch" (-1: leave).
    virtual void ShowFunctionPages(int functionPage, int keyFunctionPage) = 0;
    /// The lighting panel's audio controls.
    virtual void ShowAudioLight(const std::array<int, 3>& values) = 0;
    virtual std::array<int, 3> ReadAudioLight() const = 0;
};

/// The device's power widget.
class DevicePowerView {
public:
    virtual ~DevicePowerView() = default;
    virtual void ShowPowerStatus(const uint8_t* bytes, size_t length) = 0;
    virtual void ShowPowerLayout(bool show) = 0;
};

/// The main window, as the owner of the device's messages.
class DeviceOwner {
public:
    virtual ~DeviceOwner() = default;
    virtual void SendOwnerMessage(int message, intptr_t wParam, intptr_t lParam) = 0;
};

} // namespace t47
