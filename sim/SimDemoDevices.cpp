#include "sim/SimDemoDevices.h"

namespace t47::sim {
namespace {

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
    DemoDevices demo;
    demo.keyboard = std::make_shared<SimKeyboard>(backend);
    demo.mouse = std::make_shared<SimMouse>(backend);
    demo.pad = std::make_shared<SimMousePad>(backend);
    demo.headset = std::make_shared<SimHeadset>(backend);
    demo.mouse->SetBatteryLevel(kDemoMouseBattery);
    for (SimPeripheral* device : std::initializer_list<SimPeripheral*>{demo.keyboard.get(), demo.mouse.get(),
                                                                       demo.pad.get(), demo.headset.get()})
        device->SetReportLatency(kUsbFrame);
    demo.keyboard->Plug(PlugWith::Cable);
    demo.mouse->Plug(PlugWith::Receiver);
    demo.pad->Plug(PlugWith::Cable);
    demo.headset->Plug(PlugWith::Cable);
    return demo;
}

} // namespace t47::sim
