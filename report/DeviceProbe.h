#pragma once
// The probe's fixed exchange with one supported device, reads only: the link query (through a
// receiver), the transfer's opening, the device information, the active slot and its settings
// block, the key table, the wireless status (battery) of the wireless kinds, the transfer's end.

#include "report/HardwareReport.h"

namespace t47::report {

/// Opens the command collection at `path` on `backend` (a read-only gate) and runs the exchange.
ProbeResult ProbeDevice(HidBackend& backend, const std::string& path, int timeoutMs);

} // namespace t47::report
