/*
 * Collects the firmware of each connected device whose tab is shown, walking DevicePages in order,
 * and passes it with this build's version to BuildUpdateRows.
 */
#include "app/UpdateRowsOfDevices.h"

#include "app/CMainWnd.h"
#include "editors/CDeviceOptionUI.h"
#include "transport/DeviceEntry.h"

#ifndef T47_VERSION
#error "T47_VERSION is given by the build"
#endif

namespace t47 {

uint32_t InstalledProgramVersion()
{
    return AppVersionNumber(T47_VERSION);
}

std::vector<UpdateCatalogueRow> UpdateRowsOfDevices(const CMainWnd& window)
{
    std::vector<ConnectedFirmware> devices;
    for (const DevicePageRecord& record : window.DevicePages()) {
        const bool shown = record.tab != nullptr && record.tab->IsTabShown();
        // Hidden tabs, empty records and unplugged devices give no row.
        if (!shown || record.device == nullptr || !record.device->Channel().IsConnected())
            continue;
        // A tabRow outside kDeviceTabTable would index past its end, so such records are skipped.
        if (record.tabRow < 0 || record.tabRow >= static_cast<int>(kDeviceTabTable.size()))
            continue;
        const int kind = kDeviceTabTable[static_cast<size_t>(record.tabRow)].kindCode;
        devices.push_back({kind, record.device->Channel().FirmwareVersion()});
    }
    return BuildUpdateRows(devices, InstalledProgramVersion());
}

} // namespace t47
