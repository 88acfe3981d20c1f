#pragma once
// A generic device firmware that answers the whole command set over a memory model:
// information block, settings by address, key table, key-to-LED map, key light mask, macro and
// recoil (shoot) images, live light data and wireless status. It verifies checksums and keeps
// every request it accepted, so tests can read back what the program wrote, byte for byte.

#include "sim/SimNode.h"
#include "transport/CommandPacket.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace t47::sim {

/// The device's memories. Sizes are the simulated device's; writes past an end are refused.
struct FirmwareMemory {
    std::array<uint8_t, 34> info{};
    std::vector<uint8_t> settings = std::vector<uint8_t>(4096, 0);
    std::vector<uint8_t> keyTable = std::vector<uint8_t>(512, 0);
    std::vector<uint8_t> keyLightMap = std::vector<uint8_t>(512 / 3, 0);
    std::vector<uint8_t> keyLightMask = std::vector<uint8_t>(512, 0);
    std::vector<uint8_t> macroImage;  ///< sized from info byte 6 × 128 when written
    std::vector<uint8_t> shootImage = std::vector<uint8_t>(8192, 0);
    std::vector<uint8_t> lightStream = std::vector<uint8_t>(1024, 0);
    std::vector<uint8_t> wirelessStatus = std::vector<uint8_t>(64, 0);
    bool hostLighting = false;
    int openTransfers = 0;  ///< BeginTransfer minus EndTransfer
};

/// Whether two memories hold the same of what a device keeps without power: what the program
/// configures (settings with the on-board profile slot, key table, key light mask, macro and
/// recoil images) and what the factory wrote (information block, key-to-LED map). The live light
/// stream, host lighting, open transfers and the wireless status belong to the running device.
bool SameKeptMemory(const FirmwareMemory& a, const FirmwareMemory& b);

class CommandFirmware : public SimFirmware {
public:
    CommandFirmware();
    ~CommandFirmware() override;

    std::vector<Report> OnOutputReport(const Report& report) override;

    /// The answer to one request (report ID, echo, length, offset, status, data).
    CommandPacket Answer(const CommandPacket& request);
    /// As Answer; an end of transfer also hands what the device keeps to the memory keeper.
    CommandPacket AnswerAndKeep(const CommandPacket& request);

    /// Runs `edit` on the memory under the firmware's lock.
    template <typename Edit> void EditMemory(Edit&& edit)
    {
        {
            std::lock_guard lock(mutex_);
            edit(memory_);
        }
        KeepIfChanged();
    }
    /// Called with the memory whenever what the device keeps without power changed: at the end
    /// of a transfer, after an edit of the device's own (its buttons) and when the firmware goes.
    /// The memory as it is now counts as kept.
    using MemoryKeeper = std::function<void(const FirmwareMemory&)>;
    void SetMemoryKeeper(MemoryKeeper keeper);
    FirmwareMemory Memory() const;
    /// Every request accepted so far, in order (checksum-valid ones only).
    std::vector<CommandPacket> Requests() const;
    void ClearRequests();
    /// Keeps only the newest `limit` requests (0, the default: all of them). Long runs such as
    /// the demo mode stream light data for hours; their log must not grow without bound.
    void SetRequestLogLimit(size_t limit);
    int ChecksumErrors() const { return checksumErrors_; }

    /// A wireless device that sleeps does not answer its receiver.
    void SetAsleep(bool asleep) { asleep_ = asleep; }
    bool Asleep() const { return asleep_; }

protected:
    /// Hook for device kinds: called under the lock after a request changed memory.
    virtual void AfterWrite(const CommandPacket& /*request*/, FirmwareMemory& /*memory*/) {}
    /// Answers a settings read (under the lock). By default reads and writes address the settings
    /// memory alike; a kind whose firmware reads it through another layout overrides this.
    virtual bool ReadSettings(const FirmwareMemory& memory, const CommandPacket& request, CommandPacket& answer);

    static bool ReadRegion(const std::vector<uint8_t>& region, const CommandPacket& request, CommandPacket& answer);
    static bool WriteRegion(std::vector<uint8_t>& region, const CommandPacket& request);

private:
    bool Handle(const CommandPacket& request, CommandPacket& answer);
    void KeepIfChanged();

    mutable std::mutex mutex_;
    FirmwareMemory memory_;
    std::deque<CommandPacket> requests_;
    size_t requestLogLimit_ = 0;
    std::atomic<int> checksumErrors_{0};
    std::atomic<bool> asleep_{false};
    std::mutex keeperMutex_; ///< taken before mutex_, never inside it
    MemoryKeeper keeper_;
    FirmwareMemory kept_;
};

/// A 2.4 GHz receiver: forwards every request to its wireless device and returns its answer,
/// answers 0xAA in place of the echo while the device sleeps or is out of range, and answers
/// the link query itself.
class ReceiverFirmware : public SimFirmware {
public:
    explicit ReceiverFirmware(std::shared_ptr<CommandFirmware> device) : device_(std::move(device)) {}
    std::vector<Report> OnOutputReport(const Report& report) override;
    std::shared_ptr<CommandFirmware> Device() const { return device_; }

private:
    std::shared_ptr<CommandFirmware> device_;
};

/// The request bytes as an output report.
Report ToReport(const CommandPacket& packet);

} // namespace t47::sim
