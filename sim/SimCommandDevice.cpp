#include "sim/SimCommandDevice.h"

#include "sim/SimDescriptors.h"

namespace t47::sim {
namespace {

PluggedDevice PlugWith(SimHidBackend& backend, const SimDeviceSpec& spec, std::shared_ptr<SimFirmware> answering,
                       std::shared_ptr<CommandFirmware> firmware)
{
    HidNodeInfo info;
    info.vendorId = spec.vendorId;
    info.productId = spec.productId;
    info.interfaceNumber = spec.interfaceNumber;
    std::vector<uint8_t> descriptor =
        spec.withNotifications
            ? JoinDescriptors({CommandCollectionDescriptor(), ConsumerCollectionDescriptor(spec.notificationReportId)})
            : CommandCollectionDescriptor();
    PluggedDevice plugged;
    plugged.firmware = std::move(firmware);
    plugged.node = backend.Plug(info, std::move(descriptor), std::move(answering));
    plugged.commandPath = MakeCollectionPath(plugged.node->Info(), spec.withNotifications ? 1 : 0);
    if (spec.withNotifications)
        plugged.notificationPath = MakeCollectionPath(plugged.node->Info(), 2);
    return plugged;
}

} // namespace

PluggedDevice PlugCommandDevice(SimHidBackend& backend, const SimDeviceSpec& spec,
                                std::shared_ptr<CommandFirmware> firmware)
{
    if (!firmware)
        firmware = std::make_shared<CommandFirmware>();
    return PlugWith(backend, spec, firmware, firmware);
}

PluggedDevice PlugReceiver(SimHidBackend& backend, const SimDeviceSpec& receiverSpec,
                           std::shared_ptr<CommandFirmware> device)
{
    auto receiver = std::make_shared<ReceiverFirmware>(device);
    return PlugWith(backend, receiverSpec, std::move(receiver), std::move(device));
}

} // namespace t47::sim
