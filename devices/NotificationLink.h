#pragma once
// One notification link of a device: a HID collection the device reports events on, and the
// thread that waits for them. Closing the link releases the thread's blocked read, so the thread
// always ends by itself.

#include "transport/HidDevice.h"
#include "transport/StopEvent.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace t47 {

class NotificationLink {
public:
    /// Called on the link's thread with the first usage of the first input item of each report
    /// (release reports, which carry none, are not passed on).
    using Handler = std::function<void(uint16_t usage)>;

    explicit NotificationLink(HidBackend& backend);
    ~NotificationLink();
    NotificationLink(const NotificationLink&) = delete;
    NotificationLink& operator=(const NotificationLink&) = delete;

    /// Closes the link if open, opens it on `path` and starts its thread. False when it cannot be
    /// opened (no thread runs then).
    bool Open(const std::string& path, Handler handler);
    /// Stops the thread and closes the link; nothing happens when it is not attached.
    void Close();
    bool Attached() const { return attached_; }

private:
    void Run();

    HidDevice link_;
    std::mutex mutex_;  // guards opening and closing
    std::atomic<bool> attached_{false};
    StopEvent stop_;
    std::thread thread_;
    Handler handler_;
};

} // namespace t47
