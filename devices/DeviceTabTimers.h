#pragma once
// The periodic work of a device's tab, run on the UI thread by one-shot timers: first contact
// after connection (1001), preview painting (1000), state reads on request (1002), power reads
// (1005) and the watch over a 2.4 GHz link (1007). Every handler stops its timer first and
// starts it again only while its condition holds. The Qt tab widget owns one of these.
//
// Painting is the frame clock of the picture: the 5 ms (wired) and 500 ms (receiver) periods are
// how often a frame may be asked for, but frames never come faster than kFramePeriodMs, and only
// while the picture is on screen; a hidden, minimised or unmapped window paints nothing and keeps
// only the power and 2.4 GHz polls. The host-light stream does not depend on painting: it leaves
// from the device's light thread.

#include "transport/Dispatcher.h"

#include <memory>

namespace t47 {

class CBrevantoUSBDevice;

/// The tab widget as the timers see it.
class DeviceTabView {
public:
    virtual ~DeviceTabView() = default;
    /// The tab is shown in the tab header (the last value given to its SetVisible).
    virtual bool IsTabShown() const = 0;
    virtual void SetTabShown(bool shown) = 0;
    /// The device option is selected.
    virtual bool IsTabSelected() const = 0;
    /// Repaints the device picture; false when the tab has no picture control.
    virtual bool RepaintPicture() = 0;
    /// The device picture can be seen: its page is the one shown, and the window is neither
    /// hidden, minimised nor unmapped. Views without a picture of their own count as seen.
    virtual bool IsPictureOnScreen() const { return true; }
};

class DeviceTabTimers {
public:
    enum TimerId { kPaint = 1000, kAttach = 1001, kStateRead = 1002, kPower = 1005, kPresence = 1007 };
    static constexpr int kAttachPeriodMs = 500;
    static constexpr int kAttachRetryMs = 3000;
    static constexpr int kPaintWiredMs = 5;
    static constexpr int kPaintReceiverMs = 500;
    /// The shortest time between two frames of the picture (30 frames a second; the fastest
    /// previews step 32 times a second, so the eye loses nothing).
    static constexpr int kFramePeriodMs = 33;
    static constexpr int kFirstPaintMs = 5;
    static constexpr int kFirstPowerMs = 50;
    static constexpr int kPowerPeriodMs = 20000;
    static constexpr int kPresenceFirstMs = 2000;
    static constexpr int kPresencePeriodMs = 3000;
    static constexpr int kStateReadDelayMs = 50;

    DeviceTabTimers(Dispatcher& dispatcher, CBrevantoUSBDevice& device, DeviceTabView& view);
    ~DeviceTabTimers();
    DeviceTabTimers(const DeviceTabTimers&) = delete;
    DeviceTabTimers& operator=(const DeviceTabTimers&) = delete;

    /// First contact in 500 ms (discovery, after connecting the device).
    void StartAttachTimer();
    /// Watch the 2.4 GHz link in `periodMs`, only while the device is connected.
    void StartPresenceTimer(int periodMs);
    /// Read the device's state again in `delayMs` (keyboard and mouse ask with 50 ms, pad and
    /// headset with 500 ms). Callable from any thread.
    void RequestStateRead(int delayMs = kStateReadDelayMs);
    void StopAll();
    /// The picture came on screen or left it (page switched, window shown, hidden, minimised,
    /// mapped or unmapped): starts or stops the frame clock and tells the device.
    void OnPictureVisibilityChanged();

    CBrevantoUSBDevice& Device() { return device_; }
    /// The first contact since the device (re)arrived is made: its profile is loaded and its own
    /// state read. Until then a profile written to it would be overwritten by that read.
    bool ContactMade() const { return contactMade_; }

private:
    void OnPaint();
    void OnAttach();
    void OnStateRead();
    void OnPower();
    void OnPresence();
    void Start(int id, int delayMs);
    void TellWirelessState(bool ready);
    /// Starts painting when the picture is on screen; the device learns whether it is.
    void StartPaintingIfShown(int delayMs);

    Dispatcher& dispatcher_;
    CBrevantoUSBDevice& device_;
    DeviceTabView& view_;
    bool attached_ = false; // first contact made: there is something to paint
    bool contactMade_ = false; // first contact made since the last StartAttachTimer
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for calls posted from threads
};

} // namespace t47
