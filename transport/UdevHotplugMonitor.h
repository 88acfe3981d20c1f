#pragma once
// Hot-plug news from udev: a monitor on the "hidraw" subsystem, read on a thread of its own that
// passes each add, remove and change to the handler as udev finishes processing it (after its
// rules, so access rights are in place). Without a running udev (no "/run/udev/control", as in
// most containers) it does not start, and discovery keeps its 100 ms pass.

#include "transport/FdPollThread.h"
#include "transport/HotplugSource.h"

#include <mutex>
#include <string>

struct udev;
struct udev_monitor;

namespace t47 {

class UdevHotplugMonitor final : public HotplugSource {
public:
    /// Where a running udev keeps its control socket; tests point it elsewhere.
    static constexpr const char* kUdevControlPath = "/run/udev/control";

    explicit UdevHotplugMonitor(std::string udevControlPath = kUdevControlPath);
    ~UdevHotplugMonitor() override;
    UdevHotplugMonitor(const UdevHotplugMonitor&) = delete;
    UdevHotplugMonitor& operator=(const UdevHotplugMonitor&) = delete;

    bool StartEvents(Handler handler) override;
    void StopEvents() override;
    bool Running() const { return reader_.Running(); }

private:
    void ReadDevice();
    void Release();

    std::string controlPath_;
    std::mutex mutex_;  // guards starting and stopping
    Handler handler_;
    struct udev* udev_ = nullptr;
    struct udev_monitor* monitor_ = nullptr;
    FdPollThread reader_;
};

} // namespace t47
