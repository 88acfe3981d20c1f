#pragma once
// Builds everything a device kind shows in the main window: its page (from the kind's page
// layout, with the device picture and the panels), its tab in the tab header and its power
// widget, and creates and configures the kind's device object for them. The main window puts
// the three widgets into "device_switch", "device_select_layout" and "device_power_switch".

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

namespace t47 {

class AudioConfigLibrary;
class CBrevantoUSBDevice;
class Dispatcher;
class DeviceOwner;
class HidBackend;

namespace ui {
class CPaintManagerUI;
}

class CDeviceOptionUI;
class CMpDevicePowerUI;
class CDeviceProfileUI;

struct DevicePageContext {
    HidBackend* backend = nullptr;         ///< for the device's links
    Dispatcher* dispatcher = nullptr;      ///< for the tab's timers
    DeviceOwner* owner = nullptr;          ///< the main window
    ui::CPaintManagerUI* paintManager = nullptr;  ///< the main window's, so notifications reach it
    std::string profileName;               ///< the main window's current profile name
    AudioConfigLibrary* audioLibrary = nullptr;   ///< the headset's audio chip library; none: no audio
};

/// The parts of one device page. The page widget owns the device object, the tab owns the
/// tab timers; the caller takes ownership of the three widgets by parenting them.
struct DevicePageParts {
    CBrevantoUSBDevice* device = nullptr;
    QWidget* page = nullptr;
    CDeviceOptionUI* tab = nullptr;
    CMpDevicePowerUI* power = nullptr;
    CDeviceProfileUI* profileBar = nullptr;  ///< inside the page; nullptr when the layout has none
};

/// For a row of the tab table (0 mouse, 1 keyboard, 2 mouse pad, 3 headset). nullopt when a
/// layout cannot be built (nothing is left behind then).
std::optional<DevicePageParts> BuildDevicePage(int tabRow, const DevicePageContext& context);

} // namespace t47
