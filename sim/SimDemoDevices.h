#pragma once
// Plugs the emulated device family into a simulated backend: one function per device for tests
// (cable, receiver or both) and one for the demo mode that plugs all four as a desk would have
// them. The handles press on-device buttons, put the mouse to sleep, change the battery level
// and pull cables; the backend must outlive them.

#include "sim/SimHeadset.h"
#include "sim/SimKeyboard.h"
#include "sim/SimMouse.h"
#include "sim/SimMousePad.h"

#include <filesystem>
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
/// As above; each device starts from the memory it kept in `stateFolder` in an earlier run and
/// keeps its memory there (see SimKeptMemory.h). An empty folder keeps nothing.
DemoDevices PlugDemoDevices(SimHidBackend& backend, const std::filesystem::path& stateFolder);
/// The file in `stateFolder` where the demo's headset chip keeps its audio state.
std::filesystem::path DemoAudioStateFile(const std::filesystem::path& stateFolder);

} // namespace t47::sim
