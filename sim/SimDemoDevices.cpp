/*
 * Creates the emulated devices and plugs them into a SimHidBackend. Each single-device helper
 * constructs a device and plugs it in one step. PlugDemoDevices instead constructs all four first
 * and sets the mouse battery and each device's report latency. It then optionally ties each
 * firmware to a memory file and only plugs the devices afterwards.
 */
#include "sim/SimDemoDevices.h"

#include "sim/SimKeptMemory.h"

#include <utility>

namespace t47::sim {
namespace {

// Constructs the device on the backend and plugs it by the given route; the returned shared
// pointer is the only handle to it.
template <typename Device> std::shared_ptr<Device> Plugged(SimHidBackend& backend, PlugWith with)
{
    auto device = std::make_shared<Device>(backend);
    device->Plug(with);
    return device;
}

// A full-speed interrupt endpoint is polled once per 1 ms frame.
constexpr std::chrono::microseconds kUsbFrame{1000};
// The demo mouse has been in use for a while.
constexpr int kDemoMouseBattery = 76;

} // namespace

std::shared_ptr<SimKeyboard> PlugKeyboard(SimHidBackend& backend, PlugWith with)
{
    return Plugged<SimKeyboard>(backend, with);
}

std::shared_ptr<SimMouse> PlugMouse(SimHidBackend& backend, PlugWith with)
{
    return Plugged<SimMouse>(backend, with);
}

std::shared_ptr<SimMousePad> PlugMousePad(SimHidBackend& backend)
{
    return Plugged<SimMousePad>(backend, PlugWith::Cable);
}

std::shared_ptr<SimHeadset> PlugHeadset(SimHidBackend& backend)
{
    return Plugged<SimHeadset>(backend, PlugWith::Cable);
}

DemoDevices PlugDemoDevices(SimHidBackend& backend)
{
    // The empty path makes the overload below skip kept memory entirely.
    return PlugDemoDevices(backend, {});
}

std::filesystem::path DemoAudioStateFile(const std::filesystem::path& stateFolder)
{
    return stateFolder / "headset-audio.state";
}

DemoDevices PlugDemoDevices(SimHidBackend& backend, const std::filesystem::path& stateFolder)
{
    DemoDevices demo;
    // Devices are created unplugged here, so battery, latency and kept memory are all in place
    // before any node appears to the host.
    demo.keyboard = std::make_shared<SimKeyboard>(backend);
    demo.mouse = std::make_shared<SimMouse>(backend);
    demo.pad = std::make_shared<SimMousePad>(backend);
    demo.headset = std::make_shared<SimHeadset>(backend);
    demo.mouse->SetBatteryLevel(kDemoMouseBattery);
    for (SimPeripheral* device : std::initializer_list<SimPeripheral*>{demo.keyboard.get(), demo.mouse.get(),
                                                                       demo.pad.get(), demo.headset.get()})
        device->SetReportLatency(kUsbFrame);
    if (!stateFolder.empty()) {
        // Before the first plug: a device wakes up with what it kept.
        const std::pair<SimPeripheral*, const char*> kept[] = {{demo.keyboard.get(), "keyboard.memory"},
                                                               {demo.mouse.get(), "mouse.memory"},
                                                               {demo.pad.get(), "mousepad.memory"},
                                                               {demo.headset.get(), "headset.memory"}};
        // Each device gets its own file in the folder; KeepFirmwareMemoryIn loads it when it is
        // valid and saves later memory there.
        for (const auto& [device, file] : kept)
            KeepFirmwareMemoryIn(*device->Firmware(), stateFolder / file);
    }
    demo.keyboard->Plug(PlugWith::Cable);
    demo.mouse->Plug(PlugWith::Receiver);
    demo.pad->Plug(PlugWith::Cable);
    demo.headset->Plug(PlugWith::Cable);
    return demo;
}

} // namespace t47::sim
