#include "app/DeviceRegistry.h"

#include "profiles/DeviceKinds.h"

namespace t47 {

void DeviceRegistry::Add(int kind, CBrevantoUSBDevice* device)
{
    if (device == nullptr)
        return;
    std::lock_guard lock(mutex_);
    devices_.emplace_back(NormalizeDeviceKind(kind), device);
}

std::vector<CBrevantoUSBDevice*> DeviceRegistry::Devices(int kind) const
{
    // The kind is the one the page was made for: the device's own field is the UI thread's.
    const int wanted = NormalizeDeviceKind(kind);
    std::lock_guard lock(mutex_);
    std::vector<CBrevantoUSBDevice*> found;
    for (const auto& [deviceKind, device] : devices_)
        if (deviceKind == wanted)
            found.push_back(device);
    return found;
}

} // namespace t47
