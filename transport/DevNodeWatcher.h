#pragma once
// Hot-plug news where udev does not run (containers, minimal systems): an inotify watch on the
// device folder for "hidraw" nodes created, removed or given new access rights. It tells only that
// something changed there, which is all discovery needs to run a pass at once; the kernel's
// devtmpfs creates and removes the nodes itself, so the watch sees them without udev. Where the
// folder never changes (nodes bind-mounted into a sandbox) no event comes and discovery's backup
// pass still finds the devices.

#include "transport/FdPollThread.h"
#include "transport/HotplugSource.h"

#include <mutex>
#include <string>

namespace t47 {

class DevNodeWatcher final : public HotplugSource {
public:
    static constexpr const char* kDeviceFolder = "/dev";
    /// Names of the nodes that matter start with this.
    static constexpr const char* kNodePrefix = "hidraw";

    explicit DevNodeWatcher(std::string folder = kDeviceFolder);
    ~DevNodeWatcher() override;
    DevNodeWatcher(const DevNodeWatcher&) = delete;
    DevNodeWatcher& operator=(const DevNodeWatcher&) = delete;

    /// False when the folder cannot be watched (no inotify, no folder).
    bool StartEvents(Handler handler) override;
    void StopEvents() override;
    bool Running() const { return reader_.Running(); }

private:
    void ReadEvents();
    void Release();

    std::string folder_;
    std::mutex mutex_;  // guards starting and stopping
    Handler handler_;
    int inotifyFd_ = -1;
    FdPollThread reader_;
};

} // namespace t47
