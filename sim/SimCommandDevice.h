#pragma once
// Plugs a configurable command device into the simulated backend: one interface with the
// command collection (and, when asked, a consumer notification collection after it), answered
// by a CommandFirmware; optionally reached through a 2.4 GHz receiver of its own.

#include "sim/CommandFirmware.h"
#include "sim/SimHidBackend.h"

#include <memory>
#include <string>

namespace t47::sim {

struct SimDeviceConfig {
    uint16_t vendorId = 0x320F;
    uint16_t productId = 0x5066;
    int interfaceNumber = 1;
    bool withNotifications = true;
    uint8_t notificationReportId = 0x02;
};

struct PluggedDevice {
    std::shared_ptr<CommandFirmware> firmware;
    std::shared_ptr<SimNode> node;
    std::string commandPath;       ///< collection path of the command collection
    std::string notificationPath;  ///< empty without notifications
};

/// Plugs the device (a new firmware unless one is given, e.g. to plug the same device again).
PluggedDevice PlugCommandDevice(SimHidBackend& backend, const SimDeviceConfig& config,
                                std::shared_ptr<CommandFirmware> firmware = nullptr);

/// Plugs a receiver (its own vendor / product ID) that reaches `device` over the air.
PluggedDevice PlugReceiver(SimHidBackend& backend, const SimDeviceConfig& receiverConfig,
                           std::shared_ptr<CommandFirmware> device);

} // namespace t47::sim
