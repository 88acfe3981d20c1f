#include "app/UpdateRowsOfDevices.h"

#include "app/CMainWnd.h"
#include "editors/CDeviceOptionUI.h"
#include "transport/DeviceEntry.h"

#ifndef T47_VERSION
#error "T47_VERSION is given by the build"
#endif

namespace t47 {
namespace {

/// A device's firmware version is the release number its USB interface reports: the cable's
/// when it is plugged, else the receiver's.
uint32_t FirmwareVersionOf(CBrevantoUSBDevice& device)
{
    CommandChannel& channel = device.Channel();
    if (channel.WiredLink().IsOpen())
        return channel.WiredLink().Attributes().versionNumber;
    if (channel.ReceiverLink().IsOpen())
        return channel.ReceiverLink().Attributes().versionNumber;
    return 0;
}

} // namespace

uint32_t InstalledProgramVersion()
{
    return AppVersionNumber(T47_VERSION);
}

std::vector<UpdateCatalogueRow> UpdateRowsOfDevices(const CMainWnd& window)
{
    std::vector<ConnectedFirmware> devices;
    for (const DevicePageRecord& record : window.DevicePages()) {
        const bool shown = record.tab != nullptr && record.tab->IsTabShown();
        if (!shown || record.device == nullptr || !record.device->Channel().IsConnected())
            continue;
        if (record.tabRow < 0 || record.tabRow >= static_cast<int>(kDeviceTabTable.size()))
            continue;
        const int kind = kDeviceTabTable[static_cast<size_t>(record.tabRow)].kindCode;
        devices.push_back({kind, FirmwareVersionOf(*record.device)});
    }
    return BuildUpdateRows(devices, InstalledProgramVersion());
}

} // namespace t47
