#include "transport/CommandChannel.h"

#include "transport/DebugLog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace t47 {
namespace {

constexpr const char* kRequestTag = "命令";
constexpr const char* kResponseTag = "返回";
constexpr const char* kDroppedLightTag = "放弃灯光数据";

/// One dump line of 32 bytes, grouped 4 by 4 as the firmware tools print them.
std::string FormatDumpLine(const uint8_t* bytes)
{
    std::string line;
    char hex[4];
    for (int i = 0; i < 32; ++i) {
        if (i > 0)
            line += (i % 4 != 0) ? " " : (i < 16 ? "   " : "  ");
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        line += hex;
    }
    return line;
}

void LogPacket(const char* tag, const uint8_t* bytes)
{
    if (!DebugEnabled())
        return;
    DebugWrite(tag);
    DebugWrite(FormatDumpLine(bytes));
    DebugWrite(FormatDumpLine(bytes + 32));
}

/// Keeps the busy count raised for the life of one exchange.
class BusyScope {
public:
    explicit BusyScope(std::atomic<int>& count) : count_(count) { ++count_; }
    ~BusyScope() { --count_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::atomic<int>& count_;
};

/// The response answers this request: the command is echoed. A request that carries a data
/// length or an offset (a chunk of a transfer, an address) is also matched on them when the
/// firmware echoes them, because a late answer to an earlier chunk of the same command differs
/// only there. A request without them is matched on the command alone: what an answer carries in
/// those bytes then is the firmware's own (a receiver's link answer may fill them).
bool AnswersRequest(const uint8_t* response, size_t responseLength, const uint8_t* request)
{
    if (response[packet::kCommandByte] != request[packet::kCommandByte])
        return false;
    if (responseLength < packet::kOffsetByte + 2)
        return true;
    const auto anySet = [](const uint8_t* bytes) { return bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 0; };
    const uint8_t* asked = request + packet::kLengthByte;
    const uint8_t* echo = response + packet::kLengthByte;
    if (!anySet(asked) || !anySet(echo))
        return true;
    return std::memcmp(echo, asked, 3) == 0;
}

} // namespace

CommandChannel::CommandChannel(HidBackend& backend) : wiredLink_(backend), receiverLink_(backend) {}

uint16_t CommandChannel::FirmwareVersion() const
{
    if (wiredLink_.IsOpen())
        return wiredLink_.Attributes().versionNumber;
    if (receiverLink_.IsOpen())
        return receiverLink_.Attributes().versionNumber;
    return 0;
}

void CommandChannel::SetLinkMode(int linkType)
{
    const bool receiver = linkType == kLinkTypeReceiver;
    receiverMode_ = receiver;
    chunkSize_ = receiver ? kReceiverChunkSize : kWiredChunkSize;
}

bool CommandChannel::SetBlockSize(uint16_t size)
{
    if (size > kMaxBlockSize)
        return false;
    blockSize_ = size;
    return true;
}

void CommandChannel::SetTimeouts(int wiredMs, int receiverMs)
{
    wiredTimeoutMs_ = wiredMs;
    receiverTimeoutMs_ = receiverMs;
}

int CommandChannel::Transceive(const uint8_t* request, size_t requestLength, uint8_t* response,
                               size_t responseLength, size_t* bytesRead)
{
    BusyScope busy(busyCount_);
    if (bytesRead)
        *bytesRead = 0;
    if (!connected_)
        return kResultNoAnswer;

    uint8_t out[packet::kSize] = {};
    std::memcpy(out, request, std::min(requestLength, packet::kSize));
    LogPacket(kRequestTag, out);

    const bool receiver = receiverMode_;
    HidDevice& link = receiver ? receiverLink_ : wiredLink_;
    const int timeout = receiver ? receiverTimeoutMs_.load() : wiredTimeoutMs_.load();
    {
        std::lock_guard lock(linkLock_);
        // Answers that came after their request gave up are still queued on the link; left
        // there, the next request of the same command would take one for its own.
        if (const size_t stale = link.DrainInputReports(); stale > 0 && DebugEnabled())
            DebugWrite("dropped " + std::to_string(stale) + " late answer(s)");
        if (!link.WriteReport(out, packet::kSize, nullptr, timeout))
            return kResultWriteFailed;
    }

    std::memset(response, 0, responseLength);
    int result = kResultNoAnswer;
    {
        std::lock_guard lock(linkLock_);
        // Two reads: the first may time out while the device is still busy, or bring the late
        // answer to an earlier request; the second gives this request's answer its chance.
        bool matched = false;
        for (int attempt = 0; attempt < 2 && !matched; ++attempt) {
            size_t got = 0;
            const bool read = link.ReadReport(response, responseLength, &got, timeout);
            if (bytesRead)
                *bytesRead = got;
            result = read ? kResultSuccess : kResultNoAnswer;
            if (!read || responseLength <= packet::kCommandByte)
                continue;
            if (AnswersRequest(response, responseLength, out)) {
                matched = true;
            } else if (receiver && response[packet::kCommandByte] == packet::kNoDeviceEcho) {
                result = kResultNoDevice;
                break;
            }
        }
        // Two answers to other requests are not an answer to this one: passing one on as
        // success would hand the caller another command's data.
        // Nor is a stale answer followed by a time-out: the caller sees zeros, as when nothing came.
        if (!matched && result != kResultNoDevice) {
            if (result == kResultSuccess && DebugEnabled())
                DebugWrite("echo mismatch: no answer to this command");
            result = kResultNoAnswer;
            std::memset(response, 0, responseLength);
        }
    }

    uint8_t in[packet::kSize] = {};
    std::memcpy(in, response, std::min(responseLength, packet::kSize));
    LogPacket(kResponseTag, in);
    return result;
}

int CommandChannel::TransceiveDirect(const uint8_t* request, size_t requestLength, uint8_t* response,
                                     size_t responseLength, size_t* bytesRead)
{
    BusyScope busy(busyCount_);
    if (bytesRead)
        *bytesRead = 0;
    if (!connected_)
        return kResultNoAnswer;
    uint8_t out[packet::kSize] = {};
    std::memcpy(out, request, std::min(requestLength, packet::kSize));
    std::memset(response, 0, responseLength);
    std::lock_guard lock(linkLock_);
    return DirectExchangeLocked(out, response, responseLength, bytesRead);
}

int CommandChannel::DirectExchangeLocked(const uint8_t* out, uint8_t* response, size_t responseLength,
                                         size_t* bytesRead)
{
    wiredLink_.DrainInputReports();  // a late answer must not pass for this one's
    if (!wiredLink_.WriteReport(out, packet::kSize, nullptr, wiredTimeoutMs_))
        return kResultWriteFailed;
    return wiredLink_.ReadReport(response, responseLength, bytesRead, wiredTimeoutMs_) ? kResultSuccess
                                                                                      : kResultNoAnswer;
}

int CommandChannel::MapStatus(int result, const CommandPacket& response)
{
    if (result != kResultSuccess)
        return result;
    if (response.Status() == packet::kStatusRefused)
        return kResultStatusRefused;
    if (response.Status() == packet::kStatusRejected)
        return kResultStatusRejected;
    return kResultSuccess;
}

int CommandChannel::ExchangeLocked(CommandPacket& request, CommandPacket& response, Locking locking)
{
    request.Seal();
    if (locking == Locking::None)
        return Transceive(request.Bytes(), packet::kSize, response.Bytes(), packet::kSize, nullptr);
    std::lock_guard lock(commandLock_);
    return Transceive(request.Bytes(), packet::kSize, response.Bytes(), packet::kSize, nullptr);
}

int CommandChannel::SendSingle(CommandPacket& request, CommandPacket* response)
{
    CommandPacket local;
    CommandPacket& answer = response ? *response : local;
    return MapStatus(ExchangeLocked(request, answer, Locking::CommandLock), answer);
}

int CommandChannel::TransferChunked(Command command, uint16_t startOffset, const uint8_t* writeFrom,
                                    uint8_t* readInto, size_t total, size_t chunkSize, Locking locking)
{
    for (size_t position = 0; position < total; position += chunkSize) {
        const size_t length = std::min(chunkSize, total - position);
        CommandPacket request(command);
        request.SetLength(static_cast<uint8_t>(length));
        request.SetOffset(static_cast<uint16_t>(startOffset + position));
        if (writeFrom)
            request.SetData({writeFrom + position, length});
        CommandPacket response;
        const int result = MapStatus(ExchangeLocked(request, response, locking), response);
        if (result != kResultSuccess)
            return result;  // chunks already sent stay sent
        if (readInto)
            std::memcpy(readInto + position, response.Data().data(), length);
    }
    return kResultSuccess;
}

int CommandChannel::BeginTransfer()
{
    CommandPacket request(Command::BeginTransfer);
    return SendSingle(request, nullptr);
}

int CommandChannel::EndTransfer()
{
    // The firmware commits what it received; give it a moment before the closing packet.
    std::this_thread::sleep_for(std::chrono::milliseconds(kEndTransferPauseMs));
    CommandPacket request(Command::EndTransfer);
    return SendSingle(request, nullptr);
}

int CommandChannel::ReadDeviceInfo(uint8_t* destination)
{
    uint8_t info[kDeviceInfoSize] = {};
    const int result =
        TransferChunked(Command::ReadDeviceInfo, 0, nullptr, info, kDeviceInfoSize, chunkSize_, Locking::CommandLock);
    if (result == kResultSuccess)
        std::memcpy(destination, info, kDeviceInfoSize);
    return result;
}

int CommandChannel::ReadSettings(uint8_t* destination, size_t length, uint16_t address)
{
    return TransferChunked(Command::ReadSettings, address, nullptr, destination, length, chunkSize_,
                           Locking::CommandLock);
}

int CommandChannel::WriteSettings(const uint8_t* source, size_t length, uint16_t address)
{
    return TransferChunked(Command::WriteSettings, address, source, nullptr, length, chunkSize_,
                           Locking::CommandLock);
}

int CommandChannel::ReadKeyTable(uint8_t* destination)
{
    return TransferChunked(Command::ReadKeyTable, 0, nullptr, destination, blockSize_, chunkSize_,
                           Locking::CommandLock);
}

int CommandChannel::WriteKeyTable(const uint8_t* source, int base)
{
    if (base != 0)
        return kResultBadBase;
    return TransferChunked(Command::WriteKeyTable, 0, source, nullptr, blockSize_, chunkSize_, Locking::CommandLock);
}

int CommandChannel::WriteKeyLightMask(const uint8_t* source, size_t length, int index)
{
    length = std::min(length, packet::kMaxData);
    CommandPacket request(Command::WriteKeyLightMask);
    request.SetLength(static_cast<uint8_t>(length));
    request.SetOffset(static_cast<uint16_t>(index * 3));
    request.SetData({source, length});
    return SendSingle(request, nullptr);
}

int CommandChannel::StreamLightData(const uint8_t* source, size_t length)
{
    if (!connected_)
        return kResultNoAnswer;
    const size_t chunkSize = chunkSize_;
    const auto dropped = [] {
        // Live colours never wait behind a configuration transfer: this frame is lost.
        if (DebugEnabled())
            DebugWrite(kDroppedLightTag);
    };
    for (size_t position = 0; position < length; position += chunkSize) {
        const size_t chunk = std::min(chunkSize, length - position);
        if (Busy()) {
            dropped();
            continue;
        }
        if (receiverMode_)
            continue;  // the receiver link carries no live colours
        CommandPacket request(Command::StreamLightData);
        request.SetLength(static_cast<uint8_t>(chunk));
        request.SetOffset(static_cast<uint16_t>(position));
        request.SetData({source + position, chunk});
        request.Seal();
        CommandPacket response;
        int result;
        {
            std::lock_guard stream(streamLock_);
            std::lock_guard link(linkLock_);
            // Asked again under the link lock: a configuration exchange lets go of the link
            // between its write and its read, and a light chunk sent then would drain or read
            // the configuration's answer. An exchange raises the busy count before it writes.
            if (Busy()) {
                dropped();
                continue;
            }
            result = DirectExchangeLocked(request.Bytes(), response.Bytes(), packet::kSize, nullptr);
        }
        result = MapStatus(result, response);
        if (result != kResultSuccess)
            return result;
    }
    return kResultSuccess;
}

int CommandChannel::WriteMacroImage(const uint8_t* image, size_t length)
{
    return TransferChunked(Command::WriteMacroImage, 0, image, nullptr, length, chunkSize_, Locking::CommandLock);
}

int CommandChannel::WriteShootImage(const uint8_t* image, size_t length)
{
    // Recoil data always goes in full 56-byte chunks, whatever the link.
    return TransferChunked(Command::WriteShootImage, 0, image, nullptr, length, kWiredChunkSize, Locking::None);
}

int CommandChannel::ReadWirelessStatus(uint8_t* destination, size_t length, uint16_t address)
{
    length = std::min(length, packet::kMaxData);
    CommandPacket request(Command::ReadWirelessStatus);
    request.SetLength(static_cast<uint8_t>(length));
    request.SetOffset(address);
    CommandPacket response;
    const int result = SendSingle(request, &response);
    if (result == kResultSuccess)
        std::memcpy(destination, response.Data().data(), length);
    return result;
}

int CommandChannel::ReadKeyLightMap(uint8_t* destination)
{
    return TransferChunked(Command::ReadKeyLightMap, 0, nullptr, destination, blockSize_ / 3, chunkSize_,
                           Locking::CommandLock);
}

int CommandChannel::EnterHostLighting()
{
    CommandPacket request(Command::EnterHostLighting);
    return SendSingle(request, nullptr);
}

bool CommandChannel::QueryLink()
{
    if (!receiverMode_)
        return true;
    CommandPacket request(Command::QueryLink);
    CommandPacket response;
    const int result = ExchangeLocked(request, response, Locking::CommandLock);
    return result == kResultSuccess && response.Data()[0] == packet::kLinkReachable &&
           response.Status() != packet::kStatusRefused && response.Status() != packet::kStatusRejected;
}

} // namespace t47
