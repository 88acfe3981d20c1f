#pragma once
// News that HID interface nodes came or went, as it happens: discovery wakes at once instead of
// waiting for its next periodic pass. On Linux the source is a udev monitor on the "hidraw"
// subsystem; the simulated backend is one too, so that tests drive the same path.

#include <cstdint>
#include <functional>
#include <string>

namespace t47 {

struct HotplugEvent {
    enum class Action { Added, Removed, Changed };
    Action action = Action::Changed;
    std::string nodePath;   ///< e.g. "/dev/hidraw3"; may be empty when the source cannot tell
    uint64_t sequence = 0;  ///< the source's own event number (udev's SEQNUM), 0 when it has none
};

class HotplugSource {
public:
    using Handler = std::function<void(const HotplugEvent&)>;

    virtual ~HotplugSource() = default;

    /// Starts delivering events to `handler`, on any thread. False when the source cannot run
    /// here (no udev in a sandbox, say): discovery then relies on its periodic pass alone.
    virtual bool StartEvents(Handler handler) = 0;

    /// Stops delivering: when it returns, no call of the handler runs or will start.
    virtual void StopEvents() = 0;
};

} // namespace t47
