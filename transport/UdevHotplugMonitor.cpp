/*
 * Starts and stops a libudev netlink monitor filtered to hidraw. An FdPollThread watches the
 * monitor's descriptor and calls ReadDevice when it is readable. ReadDevice turns each received
 * device into a HotplugEvent for the handler. StartEvents and StopEvents run under the mutex, and
 * each failure path in StartEvents releases what it created. Without libudev at build time
 * StartEvents always returns false and the other members do nothing.
 */
#include "transport/UdevHotplugMonitor.h"

#include <string_view>
#include <unistd.h>

#if T47_HAVE_LIBUDEV
#include <libudev.h>
#endif

namespace t47 {

UdevHotplugMonitor::UdevHotplugMonitor(std::string udevControlPath) : controlPath_(std::move(udevControlPath)) {}

UdevHotplugMonitor::~UdevHotplugMonitor()
{
    // Stops the reader first, so it is not left polling a monitor whose members are being
    // destroyed.
    StopEvents();
}

#if T47_HAVE_LIBUDEV

namespace {

HotplugEvent::Action ActionOf(const char* action)
{
    // A null action, or anything other than "add" or "remove" (such as "change" or "bind"), maps
    // to Changed.
    const std::string_view name = action ? action : "";
    if (name == "add")
        return HotplugEvent::Action::Added;
    if (name == "remove")
        return HotplugEvent::Action::Removed;
    return HotplugEvent::Action::Changed;
}

} // namespace

bool UdevHotplugMonitor::StartEvents(Handler handler)
{
    std::lock_guard lock(mutex_);
    // A second start while running is refused rather than replacing the handler.
    if (reader_.Running())
        return false;
    // Without udevd nobody sends on the "udev" netlink group: a monitor would wait forever.
    if (::access(controlPath_.c_str(), F_OK) != 0)
        return false;
    udev_ = udev_new();
    if (udev_ != nullptr)
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_ == nullptr || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        Release();
        return false;
    }
    // The handler is set before the reader starts, because the reader may call ReadDevice as soon
    // as it runs.
    handler_ = std::move(handler);
    if (!reader_.Start(udev_monitor_get_fd(monitor_), [this] { ReadDevice(); },
                       "hot-plug: the udev monitor failed; the 100 ms pass goes on")) {
        // A failed start leaves no handler, monitor or context behind.
        handler_ = nullptr;
        Release();
        return false;
    }
    return true;
}

void UdevHotplugMonitor::ReadDevice()
{
    struct udev_device* device = udev_monitor_receive_device(monitor_);
    // Nothing received is skipped without calling the handler.
    if (device == nullptr)
        return;
    HotplugEvent event;
    event.action = ActionOf(udev_device_get_action(device));
    if (const char* node = udev_device_get_devnode(device))
        event.nodePath = node;
    event.sequence = udev_device_get_seqnum(device);
    // The event holds copies of the node and action, so the device is released before the handler
    // runs.
    udev_device_unref(device);
    handler_(event);
}

void UdevHotplugMonitor::Release()
{
    if (monitor_ != nullptr)
        udev_monitor_unref(monitor_);
    if (udev_ != nullptr)
        udev_unref(udev_);
    monitor_ = nullptr;
    udev_ = nullptr;
}

void UdevHotplugMonitor::StopEvents()
{
    std::lock_guard lock(mutex_);
    if (!reader_.Running())
        return;
    // The reader is stopped before the handler is cleared and the monitor it reads from is freed.
    reader_.Stop();
    handler_ = nullptr;
    Release();
}

#else // no libudev at build time: the periodic pass is all there is

bool UdevHotplugMonitor::StartEvents(Handler)
{
    return false;
}

void UdevHotplugMonitor::StopEvents() {}

void UdevHotplugMonitor::ReadDevice() {}

void UdevHotplugMonitor::Release() {}

#endif

} // namespace t47
