// Bytes from a lighting program over the SDK port, arriving in pieces of any size, at any
// protocol version: the reader never holds more than one capped packet, the answers are always
// a clean run of packets, and nothing reaches a device that the controller does not have.

#include "sdk/PacketReader.h"
#include "sdk/SdkHub.h"
#include "tests/sdk/FakeSdkDevices.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>

namespace {

using namespace t47;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

/// True when `bytes` is a run of whole packets with our magic.
bool CleanPackets(const std::vector<uint8_t>& bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < sdk::kHeaderSize || std::memcmp(&bytes[at], "ORGB", 4) != 0)
            return false;
        const uint32_t size = bytes[at + 12] | (bytes[at + 13] << 8) | (bytes[at + 14] << 16) |
                              (static_cast<uint32_t>(bytes[at + 15]) << 24);
        if (bytes.size() - at - sdk::kHeaderSize < size)
            return false;
        at += sdk::kHeaderSize + size;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    sdktest::FakeSdkDevices devices;
    devices.controllers = {sdktest::SmallController(1, true, 4), sdktest::SmallController(2, false, 2)};
    sdk::SdkHub hub(devices);
    hub.AddClient(1);
    sdk::PacketReader reader(256);
    while (input.remaining_bytes() > 0) {
        const auto piece = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(1, 300));
        hub.Receive(1, piece);
        Require(CleanPackets(hub.TakeOutput(1)));
        reader.Append(piece);
        while (reader.Next()) {
        }
        Require(reader.Buffered() <= sdk::kHeaderSize + 256);
    }
    for (const auto& [id, frame] : devices.frames)
        Require(id == 1 && frame.size() == 4);
    for (const auto& call : devices.modes)
        Require(call.mode.brightness <= 4 && call.mode.speed <= 4 && call.mode.colors.size() <= 1);
    hub.RemoveClient(1);
    return 0;
}
