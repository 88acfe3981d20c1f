#pragma once
// Numbers the main window is reached by: its private window messages (sent by the settings
// window, discovery, the device tabs and itself), its timers, and the sizes it lays itself out in.

#include "devices/DeviceViews.h"
#include "ui/WindowMessage.h"

#include <array>

namespace t47 {

// --- private window messages --------------------------------------------------------------------
// (the tray's UM_TRAY_NOTIFY and the menus' UM_MENU_CLICK are the toolkit's, ui/WindowMessage.h)
/// wParam 1 installs the input hook for the main window, 0 removes it.
inline constexpr unsigned UM_HOOK_SWITCH = 1054;
inline constexpr unsigned UM_SHOW_PROGRESS = 3072;
/// wParam: the language index to apply (to the main window); a repaint request (to the others).
inline constexpr unsigned UM_LANGUAGE_CHANGED = 3089;
inline constexpr unsigned UM_DEVICE_ARRIVED = message::kDeviceArrived;
inline constexpr unsigned UM_DEVICE_REMOVED = message::kDeviceRemoved;
inline constexpr unsigned UM_OPEN_SETTINGS = 3093;
inline constexpr unsigned UM_UPDATE_SEEN = 3094;
/// wParam: the device's table row; lParam 1 its 2.4 GHz link is back, 0 it is gone.
inline constexpr unsigned UM_WIRELESS_STATE = message::kWirelessState;
/// wParam: the device's table row; its first contact is made and its profile loaded.
inline constexpr unsigned UM_FIRST_CONTACT = message::kFirstContact;

// --- timers of the main window (each one-shot: the handler stops it first) ------------------------
inline constexpr int kTimerFitWindow = 1011;
inline constexpr int kTimerFitWindowMs = 100;
inline constexpr int kTimerTrayMenu = 1032;
inline constexpr int kTimerTrayMenuMs = 10;
inline constexpr int kTimerProfileSwitch = 1055;
inline constexpr int kTimerProfileSwitchMs = 400;
inline constexpr int kTimerGameLight = 1066;
/// Looks again for supported devices the user may not open (a device plugged in without the udev rule).
inline constexpr int kTimerDeviceAccess = 1077;
inline constexpr int kTimerDeviceAccessMs = 3000;
inline constexpr int kTimerGameLightMs = 5000;
/// How long the footer's note of a finished write stays.
inline constexpr int kTimerWriteStatus = 1077;
inline constexpr int kTimerWriteStatusMs = 4000;

// --- geometry --------------------------------------------------------------------------------------
inline constexpr int kMainWidth = 1000;
inline constexpr int kMainHeight = 640;
/// A monitor larger than this in both directions lays the window out at the high DPI.
inline constexpr int kLargeMonitorWidth = 1500;
inline constexpr int kLargeMonitorHeight = 960;
inline constexpr int kLargeMonitorDpi = 144;
inline constexpr int kSettingsWidth = 630;
inline constexpr int kSettingsHeight = 500;
/// The about window is as wide as this and as high as its content needs.
inline constexpr int kAboutWidth = 460;
/// The settings window opened from "setbtn": its right edge this far left of the main window's
/// right edge and its top this far below the main window's top (at 96 DPI).
inline constexpr int kSettingsRightInset = 30;
inline constexpr int kSettingsTopInset = 60;

} // namespace t47
