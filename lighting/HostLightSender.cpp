/*
 * Offer skips a frame during a back-off or when it equals the held frame; otherwise it sends the
 * frame and holds it. Forget's flag is read once, by the next Offer.
 */
#include "lighting/HostLightSender.h"

#include <algorithm>

namespace t47 {

int HostLightSender::Offer(std::span<const uint8_t> frame, int64_t nowMs, const Send& send)
{
    std::lock_guard lock(mutex_);
    if (backingOff_ && nowMs < retryAtMs_)
        return 0;
    backingOff_ = false;
    if (forgotten_.exchange(false))
        holding_ = false;
    if (holding_ && std::equal(frame.begin(), frame.end(), held_.begin(), held_.end()))
        return 0;
    ++sends_;
    if (!send(frame)) {
        // A failed frame is not held, so it is sent again after the back-off.
        holding_ = false;
        backingOff_ = true;
        retryAtMs_ = nowMs + kBackoffMs;
        return kBackoffMs;
    }
    held_.assign(frame.begin(), frame.end());
    holding_ = true;
    return 0;
}

void HostLightSender::Forget()
{
    forgotten_.store(true);
}

uint64_t HostLightSender::Sends() const
{
    std::lock_guard lock(mutex_);
    return sends_;
}

} // namespace t47
