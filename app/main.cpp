// t47: lists the HID top-level collections of this machine with their identity and caps.
// --demo plugs the simulated devices in beside the real ones.

#include "sim/SimDemoDevices.h"
#include "transport/CompositeHidBackend.h"
#include "transport/HidDevice.h"
#include "transport/HidapiBackend.h"

#include <cstdio>
#include <cstring>

namespace {

void ListCollections(t47::HidBackend& backend)
{
    t47::HidDevice probe(backend);
    if (!probe.EnumeratePaths()) {
        std::fprintf(stderr, "t47: the HID interfaces could not be listed\n");
        return;
    }
    std::printf("%-56s %-11s %-11s %s\n", "path", "usage", "in/out/feat", "");
    int count = 0;
    while (const std::string* path = probe.NextPath()) {
        ++count;
        if (!probe.Open(*path, true, false, true, false)) {
            std::printf("%-56s (cannot open: no access or unreadable descriptor)\n", path->c_str());
            continue;
        }
        const t47::HidCaps& caps = probe.Caps();
        std::printf("%-56s %04x:%04x   %u/%u/%u\n", path->c_str(), caps.usagePage, caps.usage,
                    caps.inputReportByteLength, caps.outputReportByteLength, caps.featureReportByteLength);
        probe.Close();
    }
    if (count == 0)
        std::printf("(no HID collections found)\n");
}

} // namespace

int main(int argc, char** argv)
{
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo") == 0) {
            demo = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: t47 [--demo]\n  --demo  add the simulated devices\n");
            return 0;
        } else {
            std::fprintf(stderr, "t47: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    t47::HidapiBackend real;
    t47::sim::SimHidBackend simulated;
    t47::CompositeHidBackend backend;
    backend.Add(real);
    t47::sim::DemoDevices devices;
    if (demo) {
        devices = t47::sim::PlugDemoDevices(simulated);
        backend.Add(simulated);
    }
    ListCollections(backend);
    return 0;
}
