/*
 * Simulates command firmware. OnOutputReport parses a report into a CommandPacket; Answer checks
 * its checksum, logs it and dispatches it through Handle onto the FirmwareMemory regions, and
 * AnswerAndKeep hands kept memory to the keeper after an end of transfer. ReceiverFirmware fronts
 * a shared CommandFirmware, answering link queries itself. keeperMutex_ guards the keeper and its
 * snapshot, mutex_ guards memory and log; KeepIfChanged takes the first, then the second through
 * Memory.
 */
#include "sim/CommandFirmware.h"

#include <algorithm>
#include <cstring>

namespace t47::sim {
namespace {

bool ParsePacket(const Report& report, CommandPacket& packet)
{
    // Short reports and reports with another ID are not commands and get no answer.
    if (report.size() < packet::kSize || report[packet::kReportIdByte] != packet::kReportId)
        return false;
    std::memcpy(packet.Bytes(), report.data(), packet::kSize);
    return true;
}

CommandPacket StartAnswer(const CommandPacket& request)
{
    // The answer echoes the request's command, length and offset; status and data are filled in
    // later.
    CommandPacket answer;
    uint8_t* bytes = answer.Bytes();
    bytes[packet::kReportIdByte] = packet::kReportId;
    bytes[packet::kCommandByte] = request.CommandCode();
    bytes[packet::kLengthByte] = request.Length();
    answer.SetOffset(request.Offset());
    return answer;
}

} // namespace

Report ToReport(const CommandPacket& packet)
{
    return Report(packet.Bytes(), packet.Bytes() + packet::kSize);
}

bool SameKeptMemory(const FirmwareMemory& a, const FirmwareMemory& b)
{
    return a.info == b.info && a.settings == b.settings && a.keyTable == b.keyTable &&
           a.keyLightMap == b.keyLightMap && a.keyLightMask == b.keyLightMask && a.macroImage == b.macroImage &&
           a.shootImage == b.shootImage;
}

CommandFirmware::CommandFirmware() = default;

CommandFirmware::~CommandFirmware()
{
    KeepIfChanged(); // a write the program did not close with an end of transfer
}

void CommandFirmware::SetMemoryKeeper(MemoryKeeper keeper)
{
    std::lock_guard keeping(keeperMutex_);
    keeper_ = std::move(keeper);
    // The current memory becomes the snapshot, so the keeper hears only of later changes.
    kept_ = Memory();
}

void CommandFirmware::KeepIfChanged()
{
    std::lock_guard keeping(keeperMutex_);
    if (!keeper_)
        return;
    FirmwareMemory now = Memory();
    // Unchanged kept memory means the keeper is not called, even after several transfers.
    if (SameKeptMemory(now, kept_))
        return;
    kept_ = std::move(now);
    keeper_(kept_);
}

std::vector<Report> CommandFirmware::OnOutputReport(const Report& report)
{
    CommandPacket request;
    if (!ParsePacket(report, request))
        return {};  // not a command report: nothing to answer
    return {ToReport(AnswerAndKeep(request))};
}

CommandPacket CommandFirmware::Answer(const CommandPacket& request)
{
    CommandPacket answer = StartAnswer(request);
    if (!request.ChecksumValid()) {
        // Rejected before the lock and never logged; the counter is atomic so it needs no lock.
        ++checksumErrors_;
        answer.Bytes()[packet::kStatusByte] = packet::kStatusRejected;
        return answer;
    }
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    // A limit of 0 keeps everything; a limit of 100 drops the oldest past the newest 100.
    while (requestLogLimit_ > 0 && requests_.size() > requestLogLimit_)
        requests_.pop_front();
    if (!Handle(request, answer))
        answer.Bytes()[packet::kStatusByte] = packet::kStatusRefused;
    return answer;
}

CommandPacket CommandFirmware::AnswerAndKeep(const CommandPacket& request)
{
    CommandPacket answer = Answer(request);
    // The device commits what a transfer wrote when the transfer ends.
    if (request.ChecksumValid() && request.CommandCode() == static_cast<uint8_t>(Command::EndTransfer))
        KeepIfChanged();
    return answer;
}

bool CommandFirmware::ReadRegion(const std::vector<uint8_t>& region, const CommandPacket& request,
                                 CommandPacket& answer)
{
    const size_t offset = request.Offset();
    const size_t length = request.Length();
    // Offset 4090 with length 10 on the 4,096-byte settings reaches 4100 and is refused, as is any
    // length above kMaxData.
    if (length > packet::kMaxData || offset + length > region.size())
        return false;
    std::memcpy(answer.Bytes() + packet::kDataByte, region.data() + offset, length);
    return true;
}

bool CommandFirmware::WriteRegion(std::vector<uint8_t>& region, const CommandPacket& request)
{
    const size_t offset = request.Offset();
    const size_t length = request.Length();
    if (length > packet::kMaxData || offset + length > region.size())
        return false;
    std::memcpy(region.data() + offset, request.Data().data(), length);
    return true;
}

bool CommandFirmware::ReadSettings(const FirmwareMemory& memory, const CommandPacket& request,
                                   CommandPacket& answer)
{
    return ReadRegion(memory.settings, request, answer);
}

bool CommandFirmware::Handle(const CommandPacket& request, CommandPacket& answer)
{
    FirmwareMemory& m = memory_;
    bool ok = true;
    switch (static_cast<Command>(request.CommandCode())) {
    case Command::BeginTransfer:
        ++m.openTransfers;
        break;
    case Command::EndTransfer:
        // Clamped at 0, so an unmatched end of transfer does not go negative.
        m.openTransfers = std::max(0, m.openTransfers - 1);
        break;
    case Command::ReadDeviceInfo: {
        // Copied into a vector so the array can go through ReadRegion.
        const std::vector<uint8_t> info(m.info.begin(), m.info.end());
        ok = ReadRegion(info, request, answer);
        break;
    }
    case Command::ReadSettings:
        ok = ReadSettings(m, request, answer);
        break;
    case Command::WriteSettings:
        ok = WriteRegion(m.settings, request);
        break;
    case Command::ReadKeyTable:
        ok = ReadRegion(m.keyTable, request, answer);
        break;
    case Command::WriteKeyTable:
        ok = WriteRegion(m.keyTable, request);
        break;
    case Command::WriteKeyLightMask:
        ok = WriteRegion(m.keyLightMask, request);
        break;
    case Command::StreamLightData:
        ok = WriteRegion(m.lightStream, request);
        break;
    case Command::WriteMacroImage:
        // The macro memory is as large as the information block says, no larger.
        m.macroImage.resize(static_cast<size_t>(m.info[6]) * 128, 0);
        ok = WriteRegion(m.macroImage, request);
        break;
    case Command::WriteShootImage:
        ok = WriteRegion(m.shootImage, request);
        break;
    case Command::ReadWirelessStatus:
        ok = ReadRegion(m.wirelessStatus, request, answer);
        break;
    case Command::ReadKeyLightMap:
        ok = ReadRegion(m.keyLightMap, request, answer);
        break;
    case Command::EnterHostLighting:
        m.hostLighting = true;
        break;
    case Command::QueryLink:
        // The link query always reports the device reachable here; the receiver decides otherwise.
        answer.Bytes()[packet::kDataByte] = packet::kLinkReachable;
        break;
    default:
        // Unknown command codes get the refused status.
        ok = false;
        break;
    }
    if (ok)
        AfterWrite(request, m);
    return ok;
}

FirmwareMemory CommandFirmware::Memory() const
{
    std::lock_guard lock(mutex_);
    return memory_;
}

std::vector<CommandPacket> CommandFirmware::Requests() const
{
    std::lock_guard lock(mutex_);
    return {requests_.begin(), requests_.end()};
}

void CommandFirmware::SetRequestLogLimit(size_t limit)
{
    std::lock_guard lock(mutex_);
    requestLogLimit_ = limit;
    // A new limit trims the log at once, not only at the next request.
    while (requestLogLimit_ > 0 && requests_.size() > requestLogLimit_)
        requests_.pop_front();
}

void CommandFirmware::ClearRequests()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
}

std::vector<Report> ReceiverFirmware::OnOutputReport(const Report& report)
{
    CommandPacket request;
    if (!ParsePacket(report, request))
        return {};
    // Without a device, or with a sleeping one, the request is never forwarded, so the device logs
    // nothing.
    const bool reachable = device_ && !device_->Asleep();
    if (request.CommandCode() == static_cast<uint8_t>(Command::QueryLink)) {
        CommandPacket answer = StartAnswer(request);
        answer.Bytes()[packet::kDataByte] = reachable ? packet::kLinkReachable : 0x00;
        return {ToReport(answer)};
    }
    if (!reachable) {
        CommandPacket answer = StartAnswer(request);
        answer.Bytes()[packet::kCommandByte] = packet::kNoDeviceEcho;
        return {ToReport(answer)};
    }
    // Forwarded through AnswerAndKeep, so an end of transfer sent via the receiver still reaches
    // the keeper.
    return {ToReport(device_->AnswerAndKeep(request))};
}

} // namespace t47::sim
