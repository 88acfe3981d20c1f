#pragma once
// What the device service tells every front end that follows it. Events reach listeners on the
// owner thread (the thread that runs the service's operations: the window's UI thread, or a
// command line's main thread), in the order they happened.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace t47::service {

struct ServiceEvent
{
    enum class Kind {
        DeviceAdded,     ///< a device was connected (or came back)
        DeviceRemoved,   ///< a device went away
        ProfileChanged,  ///< the device runs another profile (`what`: its name)
        ProfilesChanged, ///< the profile list changed: added, copied, renamed, deleted, imported, reset
        SettingChanged,  ///< a setting of the active profile changed (`what`: "lighting", "dpi", …)
        WriteProgress,   ///< a queued write moved on: `done` of `total` parts written
        WriteFailed,     ///< a part of a queued write failed (`what`: the part, `result`: its code)
    };

    Kind kind = Kind::SettingChanged;
    int device = -1; ///< the device's number in the service
    std::string what;
    size_t done = 0;
    size_t total = 0;
    int result = 1;
    /// The front end that asked for the change (ServiceCaller); 0: the device or the service itself.
    int origin = 0;
    /// WriteProgress / WriteFailed: the write a part belongs to, and whether that write is a
    /// whole profile (a profile switch, a reset), which front ends show as progress.
    uint64_t batch = 0;
    bool wholeProfile = false;
};

using ServiceListener = std::function<void(const ServiceEvent&)>;

/// Front ends that name themselves in their requests, so that each can tell its own changes from
/// those of others.
enum ServiceCaller : int { kCallerDevice = 0, kCallerWindow = 1, kCallerCommandLine = 2, kCallerBus = 3, kCallerSdk = 4 };

} // namespace t47::service
