// The command channel against a device that answers anything: any mix of answers, stale
// answers, wrong echoes, short reports, time-outs and errors, on the wired and the receiver link,
// under every command of the set. Each command ends with a result code and writes no byte
// outside the buffer its caller gave.

#include "FuzzSupport.h"

#include "sim/SimDescriptors.h"
#include "transport/CommandChannel.h"
#include "transport/CommandPacket.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

using namespace t47;

constexpr int kMaxCommands = 16;
constexpr size_t kMaxImage = 1024;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// One answer: often the request echoed with fuzzed bytes over it (so that answers get past the
// echo check), else raw bytes, a time-out or a failed read.
class Answers {
public:
    explicit Answers(FuzzedDataProvider& input) : input_(input) {}

    void Written(const uint8_t* buffer, size_t length)
    {
        last_.fill(0);
        std::memcpy(last_.data(), buffer, std::min(length, last_.size()));
    }

    int Next(uint8_t* buffer, size_t length)
    {
        if (input_.remaining_bytes() == 0)
            return 0;
        switch (input_.ConsumeIntegralInRange(0, 7)) {
        case 0:
            return 0;
        case 1:
            return -1;
        case 2: {
            const auto raw = input_.ConsumeBytes<uint8_t>(input_.ConsumeIntegralInRange<size_t>(1, length));
            if (raw.empty())
                return 0;
            std::memcpy(buffer, raw.data(), raw.size());
            return static_cast<int>(raw.size());
        }
        default: {
            std::array<uint8_t, packet::kSize> answer = last_;
            const size_t edits = input_.ConsumeIntegralInRange<size_t>(0, 6);
            for (size_t i = 0; i < edits; ++i)
                answer[input_.ConsumeIntegralInRange<size_t>(0, answer.size() - 1)] = input_.ConsumeIntegral<uint8_t>();
            const size_t size = std::min(length, input_.ConsumeBool() ? answer.size()
                                                                      : input_.ConsumeIntegralInRange<size_t>(1, answer.size()));
            std::memcpy(buffer, answer.data(), size);
            return static_cast<int>(size);
        }
        }
    }

private:
    FuzzedDataProvider& input_;
    std::array<uint8_t, packet::kSize> last_{};
};

// Buffers of exactly the size a caller gives (so that ASan sees any byte past them), never null:
// a caller always has a buffer, even for a length of 0.
std::vector<uint8_t> Buffer(size_t size)
{
    std::vector<uint8_t> buffer(size, 0x5A);
    buffer.reserve(1);
    return buffer;
}

std::vector<uint8_t> Bytes(FuzzedDataProvider& input, size_t maxSize)
{
    std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, maxSize));
    bytes.reserve(1);
    return bytes;
}

void RunCommand(CommandChannel& channel, FuzzedDataProvider& input)
{
    const uint16_t block = channel.BlockSize();
    switch (input.ConsumeIntegralInRange(0, 15)) {
    case 0:
        channel.BeginTransfer();
        break;
    case 1: {
        std::array<uint8_t, CommandChannel::kDeviceInfoSize> info{};
        channel.ReadDeviceInfo(info.data());
        break;
    }
    case 2: {
        // Buffers are never null: a caller always has one, even for a length of 0.
        auto settings = Buffer(input.ConsumeIntegralInRange<size_t>(0, 600));
        channel.ReadSettings(settings.data(), settings.size(), input.ConsumeIntegral<uint16_t>());
        break;
    }
    case 3: {
        auto settings = Bytes(input, 600);
        channel.WriteSettings(settings.data(), settings.size(), input.ConsumeIntegral<uint16_t>());
        break;
    }
    case 4: {
        auto table = Buffer(block);
        channel.ReadKeyTable(table.data());
        break;
    }
    case 5: {
        auto table = Buffer(block);
        channel.WriteKeyTable(table.data(), input.ConsumeIntegralInRange(-1, 1));
        break;
    }
    case 6: {
        auto mask = Bytes(input, 56);
        channel.WriteKeyLightMask(mask.data(), mask.size(), input.ConsumeIntegralInRange(0, 200));
        break;
    }
    case 7: {
        auto colours = Bytes(input, 600);
        channel.StreamLightData(colours.data(), colours.size());
        break;
    }
    case 8: {
        auto image = Bytes(input, kMaxImage);
        channel.WriteMacroImage(image.data(), image.size());
        break;
    }
    case 9: {
        auto image = Bytes(input, kMaxImage);
        channel.WriteShootImage(image.data(), image.size());
        break;
    }
    case 10: {
        auto status = Buffer(input.ConsumeIntegralInRange<size_t>(0, 56));
        channel.ReadWirelessStatus(status.data(), status.size(), input.ConsumeIntegral<uint16_t>());
        break;
    }
    case 11: {
        auto map = Buffer(block / 3);
        channel.ReadKeyLightMap(map.data());
        break;
    }
    case 12:
        channel.EnterHostLighting();
        break;
    case 13:
        channel.QueryLink();
        break;
    case 14: {
        std::array<uint8_t, packet::kSize> request{packet::kReportId};
        std::vector<uint8_t> response(input.ConsumeIntegralInRange<size_t>(1, 80));
        size_t got = 0;
        channel.Transceive(request.data(), request.size(), response.data(), response.size(), &got);
        Require(got <= response.size());
        break;
    }
    default:
        channel.SetBlockSize(input.ConsumeIntegralInRange<uint16_t>(0, 520));
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    Answers answers(input);
    fuzz::FuzzHidBackend backend(
        sim::CommandCollectionDescriptor(), [&](uint8_t* buffer, size_t length) { return answers.Next(buffer, length); },
        [&](const uint8_t* buffer, size_t length) { answers.Written(buffer, length); });

    CommandChannel channel(backend);
    const bool receiver = input.ConsumeBool();
    HidDevice& link = receiver ? channel.ReceiverLink() : channel.WiredLink();
    Require(link.Open("/fuzz/0#vid_320f&pid_5066&mi_01", true, true, true, false));
    channel.SetLinkMode(receiver ? CommandChannel::kLinkTypeReceiver : 1);
    channel.SetConnected(true);
    // Every wait is cut short by the answers running out; the time-outs only bound a stuck read.
    channel.SetTimeouts(50, 50);
    for (int i = 0; i < kMaxCommands && input.remaining_bytes() > 0; ++i)
        RunCommand(channel, input);
    Require(!channel.Busy());
    return 0;
}
