#pragma once
// One virtual HID interface node: identity, report descriptor, the firmware that answers its
// output reports, and the input reports it delivers to every open handle (as a hidraw node
// does). Faults can be injected on it: dropped, wrong, refused or late answers, unplug
// mid-transfer, a stall (writes block in the "kernel" as a hidraw write does on a device that
// stops taking reports) and a per-report latency like a USB interrupt endpoint's frame.

#include "transport/HidBackend.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace t47::sim {

using Report = std::vector<uint8_t>;

/// What answers the output reports written to a node.
class SimFirmware {
public:
    virtual ~SimFirmware() = default;
    /// Handles one output report; returns the input reports to send back (maybe none).
    virtual std::vector<Report> OnOutputReport(const Report& report) = 0;
};

/// Faults applied to the next answers of a node.
enum class Fault {
    None,
    NoAnswer,       ///< the request is swallowed: the read times out
    WrongEcho,      ///< the answer carries another command code
    StatusRefused,  ///< status byte 0xFF
    StatusRejected, ///< status byte 0xFE
    NoDevice,       ///< echo 0xAA, as a receiver with nothing behind it
};

class SimNodeHandle;

class SimNode : public std::enable_shared_from_this<SimNode> {
public:
    SimNode(HidNodeInfo info, std::vector<uint8_t> descriptor, std::shared_ptr<SimFirmware> firmware,
            uint64_t instance = 0);

    const HidNodeInfo& Info() const { return info_; }
    const std::vector<uint8_t>& Descriptor() const { return descriptor_; }
    bool Plugged() const { return plugged_; }
    /// Distinguishes this plug-in from any other that gets the same node path later.
    uint64_t Instance() const { return instance_; }

    /// Sends an input report (a notification) to every open handle.
    void SendInputReport(const Report& report);

    /// The next `count` answers get `fault`.
    void InjectFault(Fault fault, int count = 1);
    /// The answers to the next `count` requests come `delay` later than usual (each on top of
    /// the report latency), after their reader may have given up.
    void InjectLateAnswer(std::chrono::milliseconds delay, int count = 1);
    /// While stalled, every write blocks, whatever its time-out, as a hidraw write does until the
    /// USB transfer ends; unstalling or unplugging releases it.
    void Stall(bool stalled);
    /// Writes blocked by the stall right now.
    int StalledWrites() const;
    /// After `writes` more output reports have been accepted, the node is unplugged (the
    /// backend stops listing it, reads and writes on it fail).
    void UnplugAfterWrites(int writes);
    /// Extra time every report takes in each direction (0: none).
    void SetReportLatency(std::chrono::microseconds latency) { latencyUs_ = latency.count(); }
    std::chrono::microseconds ReportLatency() const { return std::chrono::microseconds(latencyUs_); }
    /// Output reports accepted so far.
    int WriteCount() const { return writeCount_; }

    // Used by the backend and the handles.
    void MarkUnplugged();
    std::shared_ptr<SimNodeHandle> OpenHandle();
    int AcceptOutputReport(const uint8_t* buffer, size_t length);

    std::function<void(SimNode&)> onSelfUnplug;  ///< set by the backend

private:
    struct PendingFault {
        Fault fault = Fault::None;
        std::chrono::microseconds delay{0};  ///< late answer
    };

    void Deliver(const Report& report, std::chrono::microseconds extraDelay = {});
    Report ApplyFault(Report answer, Fault fault) const;
    /// Blocks while the node is stalled and plugged.
    void WaitWhileStalled();

    HidNodeInfo info_;
    std::vector<uint8_t> descriptor_;
    std::shared_ptr<SimFirmware> firmware_;
    std::atomic<bool> plugged_{true};
    std::atomic<int64_t> latencyUs_{0};
    std::atomic<int> writeCount_{0};
    uint64_t instance_ = 0;

    mutable std::mutex mutex_;  // guards the fields below
    std::condition_variable stallChanged_;
    std::vector<std::weak_ptr<SimNodeHandle>> handles_;
    std::deque<PendingFault> faults_;
    int unplugAfterWrites_ = -1;
    bool stalled_ = false;
    int stalledWrites_ = 0;
};

/// One open handle of a node: its own queue of input reports.
class SimNodeHandle : public HidNodeHandle {
public:
    /// hidraw keeps at most this many unread reports per open node; older ones are dropped.
    static constexpr size_t kQueueLimit = 64;

    explicit SimNodeHandle(std::shared_ptr<SimNode> node);

    HidNodeInfo Info() override { return node_->Info(); }
    std::vector<uint8_t> ReportDescriptor() override { return node_->Descriptor(); }
    int Read(uint8_t* buffer, size_t length, int timeoutMs) override;
    int Write(const uint8_t* buffer, size_t length, int timeoutMs) override;
    bool SetOutputReport(const uint8_t* buffer, size_t length) override;
    void Abort() override;

    void Enqueue(const Report& report, std::chrono::steady_clock::time_point readyAt);
    void Wake();

private:
    struct Pending {
        Report report;
        std::chrono::steady_clock::time_point readyAt;
    };

    std::shared_ptr<SimNode> node_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Pending> queue_;
    bool aborted_ = false;
};

} // namespace t47::sim
