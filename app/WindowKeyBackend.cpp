/*
 * Captures input through an application-wide Qt event filter. Grab installs the filter.
 * eventFilter turns key presses and releases, and with mouse on also button presses and releases,
 * into CapturedEvent entries queued in pending_. It calls the pump after each event so that the
 * reader can collect them with ReadPending. Keys are consumed; buttons pass on to the widgets.
 */
#include "app/WindowKeyBackend.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace t47 {
namespace {

/// X and Wayland both report the evdev code plus 8 as the native scan code.
constexpr quint32 kNativeKeyOffset = 8;

// Any button not listed gives 0.
int ButtonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::MiddleButton: return 2;
    case Qt::RightButton: return 3;
    case Qt::BackButton: return 8;
    case Qt::ForwardButton: return 9;
    default: return 0;
    }
}

} // namespace

WindowKeyBackend::WindowKeyBackend(std::function<void()> pump) : pump_(std::move(pump)) {}

WindowKeyBackend::~WindowKeyBackend()
{
    Release();
}

bool WindowKeyBackend::Grab(bool mouse)
{
    if (QCoreApplication::instance() == nullptr)
        return false;
    // Installing only when not yet grabbed keeps a single filter; a second Grab just updates the
    // mouse choice.
    if (!grabbed_)
        QCoreApplication::instance()->installEventFilter(this);
    grabbed_ = true;
    mouse_ = mouse;
    return true;
}

void WindowKeyBackend::Release()
{
    if (grabbed_ && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(this);
    grabbed_ = false;
}

std::vector<hook::CapturedEvent> WindowKeyBackend::ReadPending()
{
    // Hands over the queue and leaves it empty, so no event is read twice.
    return std::exchange(pending_, {});
}

bool WindowKeyBackend::eventFilter(QObject* watched, QEvent* event)
{
    // The application's filter sees each event once per receiver up the chain: take it at the window.
    if (!watched->isWindowType())
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        hook::CapturedEvent e;
        e.kind = hook::CapturedEvent::Kind::Key;
        e.press = type == QEvent::KeyPress;
        // Scan codes of 8 or less would wrap below zero, so they give evdev code 0; native 38
        // gives 30.
        e.evdevCode = key->nativeScanCode() > kNativeKeyOffset ? key->nativeScanCode() - kNativeKeyOffset : 0;
        e.time = static_cast<uint32_t>(key->timestamp());
        pending_.push_back(e);
        if (pump_)
            pump_();
        // Returning true stops the key here, so no widget acts on it.
        return true;
    }
    if (mouse_ && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        hook::CapturedEvent e;
        e.kind = hook::CapturedEvent::Kind::Button;
        e.press = type == QEvent::MouseButtonPress;
        e.button = ButtonNumber(mouse->button());
        e.x = static_cast<int32_t>(mouse->globalPosition().x());
        e.y = static_cast<int32_t>(mouse->globalPosition().y());
        e.time = static_cast<uint32_t>(mouse->timestamp());
        pending_.push_back(e);
        if (pump_)
            pump_();
        // Buttons go on to the widgets, so that the stop button stays usable.
        return false;
    }
    return false;
}

} // namespace t47
