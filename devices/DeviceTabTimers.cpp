/*
 * Drives a device from its tab through one-shot timers on the dispatcher: each handler stops its
 * own timer before running and calls Start again when it wants another run. The attach timer first
 * waits, in receiver mode, for the wireless side to report ready, then attaches the device, tells
 * the owner, and starts painting, power polling and presence checks. Painting re-arms itself while
 * the channel is connected and the picture is on screen, waiting the longest of the link period,
 * frame period and preview back-off. Presence keeps the tab's shown state and the owner in step
 * with the receiver's readiness. The object registers itself as the device's tab on construction
 * and unregisters on destruction.
 */
#include "devices/DeviceTabTimers.h"

#include "devices/CBrevantoUSBDevice.h"

#include <algorithm>

namespace t47 {

DeviceTabTimers::DeviceTabTimers(Dispatcher& dispatcher, CBrevantoUSBDevice& device, DeviceTabView& view)
    : dispatcher_(dispatcher), device_(device), view_(view)
{
    device_.SetTab(this);
}

DeviceTabTimers::~DeviceTabTimers()
{
    StopAll();
    // Clears the registration only if it is still this tab, so a newer tab that replaced it stays
    // registered.
    if (device_.Tab() == this)
        device_.SetTab(nullptr);
}

void DeviceTabTimers::Start(int id, int delayMs)
{
    auto handler = [this, id] {
        // Stopping first makes each timer one-shot.
        dispatcher_.StopTimer(this, id);
        switch (id) {
        case kPaint:
            OnPaint();
            break;
        case kAttach:
            OnAttach();
            break;
        case kStateRead:
            OnStateRead();
            break;
        case kPower:
            OnPower();
            break;
        case kPresence:
            OnPresence();
            break;
        default:
            break;
        }
    };
    dispatcher_.StartTimer(this, id, delayMs, handler);
}

void DeviceTabTimers::StopAll()
{
    dispatcher_.StopTimers(this);
}

void DeviceTabTimers::StartAttachTimer()
{
    // Stays false until OnAttach completes.
    contactMade_ = false;
    Start(kAttach, kAttachPeriodMs);
}

void DeviceTabTimers::StartPresenceTimer(int periodMs)
{
    // Presence checks never start on a disconnected channel.
    if (device_.Channel().IsConnected())
        Start(kPresence, periodMs);
}

void DeviceTabTimers::RequestStateRead(int delayMs)
{
    // Device threads ask for this; the timer itself must be started on the UI thread.
    std::weak_ptr<bool> alive = alive_;
    // The posted task calls Start only if alive_ still has an owner, so a tab destroyed before the
    // task runs is left alone.
    dispatcher_.Post([this, alive, delayMs] {
        if (alive.lock())
            Start(kStateRead, delayMs);
    });
}

void DeviceTabTimers::TellWirelessState(bool ready)
{
    if (DeviceOwner* owner = device_.Owner())
        owner->SendOwnerMessage(message::kWirelessState, device_.TableRow(), ready ? 1 : 0);
}

void DeviceTabTimers::OnPictureVisibilityChanged()
{
    const bool shown = view_.IsPictureOnScreen();
    device_.SetPreviewShown(shown);
    // A hidden picture stops painting at once; a shown one restarts it only after attach, while
    // connected, and when no paint timer is already running.
    if (!shown)
        dispatcher_.StopTimer(this, kPaint);
    else if (attached_ && device_.Channel().IsConnected() && !dispatcher_.TimerRunning(this, kPaint))
        Start(kPaint, kFirstPaintMs);
}

void DeviceTabTimers::StartPaintingIfShown(int delayMs)
{
    const bool shown = view_.IsPictureOnScreen();
    device_.SetPreviewShown(shown);
    if (shown)
        Start(kPaint, delayMs);
}

void DeviceTabTimers::OnPaint()
{
    const int backoff = device_.PaintPreview();
    if (view_.IsTabSelected() && device_.WindowActive())
        view_.RepaintPicture();
    if (!device_.Channel().IsConnected())
        return;
    const int period = device_.Channel().ReceiverMode() ? kPaintReceiverMs : kPaintWiredMs;
    // The next frame waits the largest of the three; for example, a back-off of 0 gives the larger
    // of the link period and kFramePeriodMs.
    StartPaintingIfShown(std::max({period, kFramePeriodMs, backoff}));
}

void DeviceTabTimers::OnAttach()
{
    CommandChannel& channel = device_.Channel();
    // In receiver mode, attach waits for the wireless side; the tab is hidden and the owner told
    // only once, then the check retries after kAttachRetryMs.
    if (channel.ReceiverMode() && channel.IsConnected()) {
        if (!device_.IsWirelessReady()) {
            if (view_.IsTabShown()) {
                view_.SetTabShown(false);
                TellWirelessState(false);
            }
            Start(kAttach, kAttachRetryMs);
            return;
        }
        TellWirelessState(true);
    }
    device_.Attach();
    attached_ = true;
    contactMade_ = true;
    // The owner may put the device on another profile now (the application in front has one).
    if (DeviceOwner* owner = device_.Owner())
        owner->SendOwnerMessage(message::kFirstContact, device_.TableRow(), 0);
    StartPaintingIfShown(kFirstPaintMs);
    // Power is polled only for a wireless device on a connected channel.
    if (device_.Wireless() && channel.IsConnected())
        Start(kPower, kFirstPowerMs);
    if (channel.ReceiverMode())
        StartPresenceTimer(kPresenceFirstMs);
}

void DeviceTabTimers::OnStateRead()
{
    device_.SyncFromDevice();
}

void DeviceTabTimers::OnPower()
{
    device_.RefreshPowerStatus();
    if (device_.Wireless())
        Start(kPower, kPowerPeriodMs);
}

void DeviceTabTimers::OnPresence()
{
    CommandChannel& channel = device_.Channel();
    if (!channel.ReceiverMode())
        return;
    const bool ready = device_.IsWirelessReady();
    // The tab's shown state stands for the last known wireless state, so the owner hears only of a
    // change.
    if (ready && !view_.IsTabShown()) {
        TellWirelessState(true);
        if (device_.Wireless())
            device_.RefreshPowerStatus();
    } else if (!ready && view_.IsTabShown()) {
        TellWirelessState(false);
    }
    // Re-armed only while the channel is still in receiver mode after the calls above.
    if (channel.ReceiverMode())
        StartPresenceTimer(kPresencePeriodMs);
}

} // namespace t47
