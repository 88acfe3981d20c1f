#pragma once
// The update rows the settings window asks about when it opens: the firmware of every connected
// device, in the order of the device tabs, and the program itself.

#include "update/UpdateCatalogue.h"

#include <vector>

namespace t47 {

class CMainWnd;

/// The connected devices' firmware and this build's version, ready for the update list.
std::vector<UpdateCatalogueRow> UpdateRowsOfDevices(const CMainWnd& window);

/// The version of this build as the update server knows it ("0.1.0" → 10).
uint32_t InstalledProgramVersion();

} // namespace t47
