#pragma once
// Plugs the emulated device family into a simulated backend: one function per device for tests
// (cable, receiver or both) and one for the demo mode that plugs all four as a desk would have
// them. The handles press on-device buttons, put the mouse to sleep, change the battery level
// and pull cables; the backend must outlive them.

#include "sim/SimHeadset.h"
#include "sim/SimKeyboard.h"
#include "sim/SimMouse.h"
#include "sim/SimMousePad.h"

#include <memory>

namespace t47::sim {

std::shared_ptr<SimKeyboard> PlugKeyboard(SimHidBackend& backend, PlugWith with = PlugWith::Cable);
std::shared_ptr<SimMouse> PlugMouse(SimHidBackend& backend, PlugWith with = PlugWith::Cable);
std::shared_ptr<SimMousePad> PlugMousePad(SimHidBackend& backend);
std::shared_ptr<SimHeadset> PlugHeadset(SimHidBackend& backend);

struct DemoDevices
{
    std::shared_ptr<SimKeyboard> keyboard; ///< by cable
    std::shared_ptr<SimMouse> mouse;       ///< through its receiver only, on battery
    std::shared_ptr<SimMousePad> pad;
    std::shared_ptr<SimHeadset> headset;
};

/// Plugs the keyboard by cable, the mouse through its receiver, the mouse pad and the headset,
/// each answering with the per-report latency of a full-speed USB interrupt endpoint.
DemoDevices PlugDemoDevices(SimHidBackend& backend);

} // namespace t47::sim
