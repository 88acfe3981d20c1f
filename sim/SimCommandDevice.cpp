/*
 * Builds and plugs a simulated command device. PlugWith takes the IDs from a SimDeviceConfig,
 * assembles the report descriptor, plugs the node with the backend and records the collection
 * paths the host uses. PlugCommandDevice lets one CommandFirmware both answer the node and be
 * returned. PlugReceiver puts a ReceiverFirmware on the node and returns the device firmware
 * behind it.
 */
#include "sim/SimCommandDevice.h"

#include "sim/SimDescriptors.h"

namespace t47::sim {
namespace {

PluggedDevice PlugWith(SimHidBackend& backend, const SimDeviceConfig& config, std::shared_ptr<SimFirmware> answering,
                       std::shared_ptr<CommandFirmware> firmware)
{
    HidNodeInfo info;
    info.vendorId = config.vendorId;
    info.productId = config.productId;
    info.interfaceNumber = config.interfaceNumber;
    // With notifications the command collection comes first and the consumer collection second,
    // which is why the paths below use collection numbers 1 and 2; alone, the command collection
    // takes number 0.
    std::vector<uint8_t> descriptor =
        config.withNotifications
            ? JoinDescriptors({CommandCollectionDescriptor(), ConsumerCollectionDescriptor(config.notificationReportId)})
            : CommandCollectionDescriptor();
    PluggedDevice plugged;
    plugged.firmware = std::move(firmware);
    plugged.node = backend.Plug(info, std::move(descriptor), std::move(answering));
    plugged.commandPath = MakeCollectionPath(plugged.node->Info(), config.withNotifications ? 1 : 0);
    if (config.withNotifications)
        plugged.notificationPath = MakeCollectionPath(plugged.node->Info(), 2);
    return plugged;
}

} // namespace

PluggedDevice PlugCommandDevice(SimHidBackend& backend, const SimDeviceConfig& config,
                                std::shared_ptr<CommandFirmware> firmware)
{
    if (!firmware)
        firmware = std::make_shared<CommandFirmware>();
    // The same firmware goes in twice: once as what answers reports on the node, once as what the
    // caller gets back to inspect.
    return PlugWith(backend, config, firmware, firmware);
}

PluggedDevice PlugReceiver(SimHidBackend& backend, const SimDeviceConfig& receiverConfig,
                           std::shared_ptr<CommandFirmware> device)
{
    auto receiver = std::make_shared<ReceiverFirmware>(device);
    return PlugWith(backend, receiverConfig, std::move(receiver), std::move(device));
}

} // namespace t47::sim
