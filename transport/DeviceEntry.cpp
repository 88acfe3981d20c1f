/*
 * Looks up a device's tab-table row by vendor, product and kind, without comparing link type; for
 * example, 0x320F, 0x5066, 1 gives row 1.
 */
#include "transport/DeviceEntry.h"

namespace t47 {

int FindTabRow(uint16_t vendorId, uint16_t productId, uint16_t kindCode)
{
    for (size_t row = 0; row < kDeviceTabTable.size(); ++row) {
        const DeviceTabRow& tab = kDeviceTabTable[row];
        if (tab.vendorId == vendorId && tab.productId == productId && tab.kindCode == kindCode)
            return static_cast<int>(row);
    }
    return -1;
}

} // namespace t47
