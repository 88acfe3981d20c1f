/*
 * Wraps each handle the inner backend opens in a GatedHandle, which checks every output report
 * against the shared read-only flag. A report that passes goes to the inner handle. A withheld
 * report is counted and reported as sent, and when it is a command packet a reply is queued on
 * that handle for its next Read. The flag lives in State, which all handles share, so SetReadOnly
 * also takes effect on handles that are already open.
 */
#include "transport/ReadOnlyGate.h"

#include "transport/CommandPacket.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace t47 {
namespace {

class GatedHandle final : public HidNodeHandleDecorator {
public:
    GatedHandle(std::unique_ptr<HidNodeHandle> inner, std::shared_ptr<ReadOnlyGate::State> state)
        : HidNodeHandleDecorator(std::move(inner)), state_(std::move(state))
    {
    }

    // Queued answers are served before anything from the device, in the order they were withheld
    // and without waiting; a short buffer gets a truncated answer.
    int Read(uint8_t* buffer, size_t length, int timeoutMs) override
    {
        {
            std::lock_guard lock(mutex_);
            if (!answers_.empty()) {
                const std::vector<uint8_t> answer = std::move(answers_.front());
                answers_.pop_front();
                const size_t copied = std::min(length, answer.size());
                std::memcpy(buffer, answer.data(), copied);
                return static_cast<int>(copied);
            }
        }
        return Inner().Read(buffer, length, timeoutMs);
    }

    int Write(const uint8_t* buffer, size_t length, int timeoutMs) override
    {
        if (Passes(buffer, length))
            return Inner().Write(buffer, length, timeoutMs);
        Withhold(buffer, length);
        // Reports the whole length as written, as a successful write would.
        return static_cast<int>(length);
    }

    bool SetOutputReport(const uint8_t* buffer, size_t length) override
    {
        if (Passes(buffer, length))
            return Inner().SetOutputReport(buffer, length);
        Withhold(buffer, length);
        return true;
    }

private:
    bool Passes(const uint8_t* buffer, size_t length) const
    {
        // With read-only off, every report passes; with it on, only command packets whose command
        // IsReadingCommand accepts.
        return !state_->readOnly || IsReadingReport(buffer, length);
    }

    void Withhold(const uint8_t* buffer, size_t length)
    {
        ++state_->withheld;
        if (length != packet::kSize || buffer[packet::kReportIdByte] != packet::kReportId)
            return;  // not a command: nothing answers it
        // The firmware's answer to an accepted write: the request echoed with a clear status.
        std::vector<uint8_t> answer(buffer, buffer + length);
        // Only the status byte changes; the rest, including the command code and any data, stays
        // as sent.
        answer[packet::kStatusByte] = 0;
        std::lock_guard lock(mutex_);
        answers_.push_back(std::move(answer));
    }

    std::shared_ptr<ReadOnlyGate::State> state_;
    std::mutex mutex_;
    std::deque<std::vector<uint8_t>> answers_;
};

} // namespace

// True for BeginTransfer, EndTransfer and the read and query commands; any other code, including
// one that is not in Command, gives false.
bool IsReadingCommand(uint8_t commandCode)
{
    switch (static_cast<Command>(commandCode)) {
    case Command::BeginTransfer:
    case Command::EndTransfer:
    case Command::ReadDeviceInfo:
    case Command::ReadSettings:
    case Command::ReadKeyTable:
    case Command::ReadWirelessStatus:
    case Command::ReadKeyLightMap:
    case Command::QueryLink:
        return true;
    default:
        return false;
    }
}

bool IsReadingReport(const uint8_t* report, size_t length)
{
    // The report must be exactly one command packet long and carry the command report ID before
    // its command byte is read, so a short buffer is never indexed at the command byte.
    return length == packet::kSize && report[packet::kReportIdByte] == packet::kReportId &&
           IsReadingCommand(report[packet::kCommandByte]);
}

ReadOnlyGate::ReadOnlyGate(HidBackend& inner, bool readOnly)
    : HidBackendDecorator(inner), state_(std::make_shared<State>())
{
    state_->readOnly = readOnly;
}

std::unique_ptr<HidNodeHandle> ReadOnlyGate::OpenNode(const std::string& nodePath, bool wantRead, bool wantWrite,
                                                      bool exclusive)
{
    auto inner = Inner().OpenNode(nodePath, wantRead, wantWrite, exclusive);
    if (!inner)
        return nullptr;
    return std::make_unique<GatedHandle>(std::move(inner), state_);
}

} // namespace t47
