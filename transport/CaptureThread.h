#pragma once
// The capture thread: every 100 ms it lists the HID collections, claims a slot for each supported
// one that appears and frees the slot of each one that has gone, and tells the UI thread about
// every arrival and removal, waiting until the handler has run. After its first complete scan it
// posts the first-scan notice once. Skips listing while every slot is claimed.
//
// With hot-plug sources (udev, or the simulator standing in for it) a pass runs as soon as a node
// comes or goes; the periodic pass then only backs the events up, once a second. When a source
// cannot start (a sandbox without udev) the 100 ms pass carries on alone.
//
// A slot remembers the identity of the node it claimed: a node that is gone, or whose identity
// changed (the device was replugged onto the same, reused hidraw number), is a removal, and the
// new device is an arrival on the next pass.

#include "transport/Dispatcher.h"
#include "transport/HidBackend.h"
#include "transport/HidDevice.h"
#include "transport/HotplugSource.h"
#include "transport/SlotList.h"
#include "transport/StopEvent.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace t47 {

/// What the UI thread does with discovery's news.
class DiscoveryListener {
public:
    virtual ~DiscoveryListener() = default;
    virtual void OnDeviceArrived(int slot) = 0;
    virtual void OnDeviceRemoved(int slot) = 0;
    /// After the first complete scan: time to show or hide the no-device indicator.
    virtual void OnFirstScan() = 0;
};

class CaptureThread {
public:
    static constexpr std::chrono::milliseconds kPassInterval{100};
    /// The pass that backs up the hot-plug events when every source runs.
    static constexpr std::chrono::milliseconds kEventBackupInterval{1000};

    /// `hotplug`: sources of immediate news (they must outlive the thread); none: passes only.
    CaptureThread(HidBackend& backend, SlotList& slots, Dispatcher& dispatcher, DiscoveryListener& listener,
                  std::vector<HotplugSource*> hotplug = {});
    ~CaptureThread();
    CaptureThread(const CaptureThread&) = delete;
    CaptureThread& operator=(const CaptureThread&) = delete;

    void Start();
    /// Call on the UI thread. Returns within one pass; news not yet handled is dropped.
    void Stop();
    bool Running() const { return thread_.joinable() && !finished_; }
    /// Completed scans so far (for tests and diagnostics).
    int ScanCount() const { return scans_; }
    /// Every hot-plug source started: passes run on events, backed up once a second.
    bool EventDriven() const { return eventDriven_; }
    /// Hot-plug events received so far.
    int EventCount() const { return events_; }
    /// Before Start: the backup pass of event mode (tests make it long to see events at work).
    void SetEventBackupInterval(std::chrono::milliseconds interval) { backupInterval_ = interval; }
    /// Test seam: a shorter pause between passes, for soak runs of many plug cycles. Call before Start.
    void SetPassIntervalForTesting(std::chrono::milliseconds interval) { passInterval_ = interval; }

private:
    void Run();
    bool Scan();
    /// True when some slot was freed.
    bool CheckRemovals();
    /// Waits for the next pass: the interval, a hot-plug event or the stop request.
    void WaitForNextPass(std::chrono::milliseconds interval);
    void OnHotplugEvent(const HotplugEvent& event);
    void StartSources();
    void StopSources();
    /// Runs `call` on the UI thread and waits for it, or until the stop request.
    void SendToUi(std::function<void(DiscoveryListener&)> call);

    HidBackend& backend_;
    SlotList& slots_;
    Dispatcher& dispatcher_;
    DiscoveryListener& listener_;
    std::vector<HotplugSource*> sources_;
    std::vector<HotplugSource*> startedSources_;
    HidDevice probe_;
    StopEvent stop_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool changePending_ = false;  // guarded by wakeMutex_
    std::atomic<bool> eventDriven_{false};
    std::atomic<int> events_{0};
    std::chrono::milliseconds backupInterval_{kEventBackupInterval};
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> alive_;
    std::atomic<bool> finished_{false};
    std::atomic<int> scans_{0};
    std::chrono::milliseconds passInterval_{kPassInterval};
};

} // namespace t47
