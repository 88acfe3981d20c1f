#pragma once
// A device's command channel: 64-byte command / response exchanges on its wired link or on the
// 2.4 GHz receiver link, and the command set on top (chunked reads and writes, status checks,
// one integer result). Exactly one link is in use; discovery opens it and sets the link mode.
//
// Lock order: transfer lock, then command lock, then link lock; stream lock, then link lock. The
// command lock is taken per packet; a bracketed multi-packet transfer holds the transfer lock
// throughout, so that transfers of two threads never interleave their packets.

#include "transport/CommandPacket.h"
#include "transport/HidDevice.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace t47 {

class CommandChannel {
public:
    static constexpr uint16_t kMaxBlockSize = 512;
    static constexpr uint8_t kWiredChunkSize = 56;
    static constexpr uint8_t kReceiverChunkSize = 24;
    static constexpr size_t kDeviceInfoSize = 34;
    static constexpr int kWiredTimeoutMs = 1000;
    static constexpr int kReceiverTimeoutMs = 5000;
    static constexpr int kLinkTypeReceiver = 2;  ///< link type of a device reached through its receiver
    static constexpr int kEndTransferPauseMs = 10;

    explicit CommandChannel(HidBackend& backend);
    CommandChannel(const CommandChannel&) = delete;
    CommandChannel& operator=(const CommandChannel&) = delete;

    // --- link state -------------------------------------------------------------------------
    /// Link type 2: receiver mode with 24-byte chunks; any other: wired mode with 56-byte chunks.
    void SetLinkMode(int linkType);
    /// Refuses (false, unchanged) a size above 512.
    bool SetBlockSize(uint16_t size);
    uint16_t BlockSize() const { return blockSize_; }
    bool IsConnected() const { return connected_; }
    void SetConnected(bool connected)
    {
        if (connected_.exchange(connected) != connected && stateListener_)
            stateListener_();
    }
    bool ReceiverMode() const { return receiverMode_; }
    uint8_t ChunkSize() const { return chunkSize_; }
    bool Busy() const { return busyCount_ > 0; }
    /// Pauses the owner's light-preview thread; the channel itself does not look at it.
    bool PreviewHold() const { return previewHold_; }
    void SetPreviewHold(bool hold)
    {
        if (previewHold_.exchange(hold) != hold && stateListener_)
            stateListener_();
    }
    /// Called on the changing thread whenever the connected flag or the preview hold changes
    /// (the owner's light thread sleeps until then). Set once, before other threads use the channel.
    void SetStateListener(std::function<void()> listener) { stateListener_ = std::move(listener); }

    /// The device's firmware version: the release number of its USB interface, the cable's when
    /// it is open, else the receiver's; 0 with neither open.
    uint16_t FirmwareVersion() const;

    HidDevice& WiredLink() { return wiredLink_; }
    HidDevice& ReceiverLink() { return receiverLink_; }
    /// Held by discovery while it opens a link.
    std::mutex& LinkLock() { return linkLock_; }
    /// Held for a whole bracketed transfer (BeginTransfer … EndTransfer) and the block size it
    /// sets, so that a transfer from the device's strand and one from the owner thread never
    /// interleave their packets. Taken before the command lock; recursive, as a write may nest
    /// its bracket inside a larger one.
    std::recursive_mutex& TransferLock() { return transferLock_; }
    /// Tests shorten the time-outs; the device defaults are 1000 ms wired and 5000 ms receiver.
    void SetTimeouts(int wiredMs, int receiverMs);

    // --- exchanges --------------------------------------------------------------------------
    /// One logged exchange with echo matching on the active link. The response buffer is
    /// zero-filled first. Result codes as CommandResult.
    int Transceive(const uint8_t* request, size_t requestLength, uint8_t* response, size_t responseLength,
                   size_t* bytesRead);
    /// One unlogged exchange on the wired link: one write, one read, no echo matching.
    int TransceiveDirect(const uint8_t* request, size_t requestLength, uint8_t* response,
                         size_t responseLength, size_t* bytesRead);

    // --- command set ------------------------------------------------------------------------
    int BeginTransfer();
    int EndTransfer();
    int ReadDeviceInfo(uint8_t* destination);  ///< 34 bytes, copied only on success
    int ReadSettings(uint8_t* destination, size_t length, uint16_t address);
    int WriteSettings(const uint8_t* source, size_t length, uint16_t address);
    int ReadKeyTable(uint8_t* destination);  ///< BlockSize() bytes
    int WriteKeyTable(const uint8_t* source, int base);  ///< BlockSize() bytes; base must be 0
    int WriteKeyLightMask(const uint8_t* source, size_t length, int index);  ///< length at most 56
    int StreamLightData(const uint8_t* source, size_t length);
    int WriteMacroImage(const uint8_t* image, size_t length);
    int WriteShootImage(const uint8_t* image, size_t length);
    int ReadWirelessStatus(uint8_t* destination, size_t length, uint16_t address);  ///< length at most 56
    int ReadKeyLightMap(uint8_t* destination);  ///< BlockSize() / 3 bytes
    int EnterHostLighting();
    /// Wired mode: true without traffic. Receiver mode: true when the device behind the
    /// receiver answers that it is reachable.
    bool QueryLink();

private:
    enum class Locking { CommandLock, None };

    /// Single-packet command: command lock, exchange, status mapping.
    int SendSingle(CommandPacket& request, CommandPacket* response);
    /// Chunked read or write of `total` bytes (reads when `readInto` is set).
    int TransferChunked(Command command, uint16_t startOffset, const uint8_t* writeFrom, uint8_t* readInto,
                        size_t total, size_t chunkSize, Locking locking);
    int ExchangeLocked(CommandPacket& request, CommandPacket& response, Locking locking);
    /// Drain, write, one read on the wired link; the caller holds the link lock.
    int DirectExchangeLocked(const uint8_t* out, uint8_t* response, size_t responseLength, size_t* bytesRead);
    static int MapStatus(int result, const CommandPacket& response);
    HidDevice& ActiveLink() { return receiverMode_ ? receiverLink_ : wiredLink_; }
    int ActiveTimeout() const { return receiverMode_ ? receiverTimeoutMs_ : wiredTimeoutMs_; }

    HidDevice wiredLink_;
    HidDevice receiverLink_;
    std::mutex linkLock_;
    std::recursive_mutex transferLock_;
    std::mutex commandLock_;
    std::mutex streamLock_;

    std::atomic<uint16_t> blockSize_{kMaxBlockSize};
    std::atomic<int> busyCount_{0};
    std::atomic<bool> connected_{false};
    std::atomic<bool> previewHold_{false};
    std::function<void()> stateListener_;
    std::atomic<bool> receiverMode_{false};
    std::atomic<uint8_t> chunkSize_{kReceiverChunkSize};
    std::atomic<int> wiredTimeoutMs_{kWiredTimeoutMs};
    std::atomic<int> receiverTimeoutMs_{kReceiverTimeoutMs};
};

} // namespace t47
