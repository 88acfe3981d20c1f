#pragma once
// The live colour stream of host-driven lighting, sent only when it changes. A device holds the
// colours it was last sent (its firmware knows no time-out, so no keep-alive is needed); sending
// the same frame again would only cost link time. After a failed send further frames wait for a
// back-off instead of piling up on a link that is gone. Safe to offer frames from several threads
// (the light thread and synchronised lighting's); one send runs at a time.
//
// Lock order: a send runs under this sender's lock and takes the device's link lock inside it,
// while discovery calls Forget holding that link lock. Forget therefore takes no lock: it only
// raises a flag that the next Offer reads under its own lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

namespace t47 {

class HostLightSender
{
  public:
    static constexpr int kBackoffMs = 200;

    /// Sends one frame; true when the device took it.
    using Send = std::function<bool(std::span<const uint8_t> frame)>;

    /// Sends `frame` through `send` unless it is the frame the device already holds or a back-off
    /// runs at `nowMs`. Returns kBackoffMs when the send failed, else 0.
    int Offer(std::span<const uint8_t> frame, int64_t nowMs, const Send& send);
    /// The device may no longer hold the last frame (reconnected, host lighting switched back on):
    /// the next frame is sent whatever it holds. Never blocks, so it may be called under any lock;
    /// a Forget during a send also covers the frame being sent.
    void Forget();

    /// Frames sent so far (delivered or not); for tests and benchmarks.
    uint64_t Sends() const;

  private:
    mutable std::mutex mutex_;
    std::vector<uint8_t> held_;
    bool holding_ = false;
    int64_t retryAtMs_ = 0;
    bool backingOff_ = false;
    uint64_t sends_ = 0;
    std::atomic<bool> forgotten_{false};
};

} // namespace t47
