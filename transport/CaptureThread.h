#pragma once
// The capture thread: every 100 ms it lists the HID collections, claims a slot for each supported
// one that appears and frees the slot of each one that has gone, and tells the UI thread about
// every arrival and removal, waiting until the handler has run. After its first complete scan it
// posts the first-scan notice once. Skips listing while every slot is claimed.

#include "transport/Dispatcher.h"
#include "transport/HidBackend.h"
#include "transport/HidDevice.h"
#include "transport/SlotList.h"
#include "transport/StopEvent.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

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

    CaptureThread(HidBackend& backend, SlotList& slots, Dispatcher& dispatcher, DiscoveryListener& listener);
    ~CaptureThread();
    CaptureThread(const CaptureThread&) = delete;
    CaptureThread& operator=(const CaptureThread&) = delete;

    void Start();
    /// Call on the UI thread. Returns within one pass; news not yet handled is dropped.
    void Stop();
    bool Running() const { return thread_.joinable() && !finished_; }
    /// Completed scans so far (for tests and diagnostics).
    int ScanCount() const { return scans_; }
    /// Test seam: a shorter pause between passes, for soak runs of many plug cycles. Call before Start.
    void SetPassIntervalForTesting(std::chrono::milliseconds interval) { passInterval_ = interval; }

private:
    void Run();
    bool Scan();
    void CheckRemovals();
    /// Runs `call` on the UI thread and waits for it, or until the stop request.
    void SendToUi(std::function<void(DiscoveryListener&)> call);

    HidBackend& backend_;
    SlotList& slots_;
    Dispatcher& dispatcher_;
    DiscoveryListener& listener_;
    HidDevice probe_;
    StopEvent stop_;
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> alive_;
    std::atomic<bool> finished_{false};
    std::atomic<int> scans_{0};
    std::chrono::milliseconds passInterval_{kPassInterval};
};

} // namespace t47
