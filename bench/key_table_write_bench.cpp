// A 512-byte key-table write over the simulated link with 1 ms per report (a USB interrupt
// endpoint's frame), reported as a ratio to the physical floor: one frame per report, i.e. one
// for each request and one for each answer.

#include "sim/SimCommandDevice.h"
#include "transport/CommandChannel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using namespace t47;

void KeyTableWrite(benchmark::State& state)
{
    const bool receiver = state.range(0) != 0;
    sim::SimHidBackend backend;
    auto device = sim::PlugCommandDevice(backend, {});
    sim::PluggedDevice link = device;
    if (receiver)
        link = sim::PlugReceiver(backend, {.productId = 0x5067, .withNotifications = false}, device.firmware);
    link.node->SetReportLatency(std::chrono::milliseconds(1));

    CommandChannel channel(backend);
    HidDevice& hid = receiver ? channel.ReceiverLink() : channel.WiredLink();
    if (!hid.Open(link.commandPath, true, true, true, false)) {
        state.SkipWithError("cannot open the simulated link");
        return;
    }
    channel.SetLinkMode(receiver ? CommandChannel::kLinkTypeReceiver : 1);
    channel.SetConnected(true);

    const std::vector<uint8_t> table(CommandChannel::kMaxBlockSize, 0x5A);
    const size_t packets = (table.size() + channel.ChunkSize() - 1) / channel.ChunkSize();
    const double floorMs = static_cast<double>(packets * 2);  // request + answer, 1 ms each

    double totalMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int result = channel.WriteKeyTable(table.data(), 0);
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (result != kResultSuccess)
            state.SkipWithError("write failed");
    }
    state.counters["packets"] = static_cast<double>(packets);
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio_to_floor"] = totalMs / static_cast<double>(state.iterations()) / floorMs;
}

BENCHMARK(KeyTableWrite)->Arg(0)->Arg(1)->ArgName("receiver")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
