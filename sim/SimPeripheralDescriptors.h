#pragma once
// Report descriptors of the emulated peripherals' HID interfaces: the boot interfaces (0) of the
// keyboard, the mouse and their receivers, the configuration interface (1) that carries the
// command collection, and the headset's single-collection interface.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace t47::sim {

/// Report IDs of the configuration interface: one per top-level collection, in order.
constexpr uint8_t kKeyboardReportId = 0x01;
constexpr uint8_t kSystemControlReportId = 0x02;
constexpr uint8_t kNotificationReportId = 0x03;
/// Report IDs of the headset's single collection besides the command report 0x04.
constexpr uint8_t kHeadsetConsumerReportId = 0x01;
constexpr uint8_t kHostLightReportId = 0xFF;
constexpr size_t kHostLightReportSize = 17; ///< report ID included

/// Collection numbers of the configuration interface (1-based, descriptor order).
constexpr int kNotificationCollection = 3;
constexpr int kCommandCollection = 4;

/// Boot keyboard without report IDs (interface 0 of the keyboard and its receiver).
std::vector<uint8_t> BootKeyboardDescriptor();

/// Boot mouse without report IDs (interface 0 of the mouse and its receiver).
std::vector<uint8_t> BootMouseDescriptor();

/// The configuration interface: keyboard (all-key bitmap), system control, consumer
/// notifications and the command collection, report IDs 1 to 4.
std::vector<uint8_t> ConfigInterfaceDescriptor();

/// The headset's HID interface: one consumer collection that holds its buttons and sync
/// requests (ID 1), the command packets (ID 4) and the 17-byte host-lighting output (ID 0xFF).
std::vector<uint8_t> HeadsetInterfaceDescriptor();

} // namespace t47::sim
