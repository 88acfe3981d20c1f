/*
 * Watches the picture, its top-level window and that window's native handle, and runs the callback
 * on every show, hide, reparent, window-state or expose event among them. The callback itself
 * decides with OnScreen. The window is followed again whenever the picture's window may have
 * changed.
 */
#include "editors/PictureVisibilityWatcher.h"

#include <QEvent>
#include <QWindow>

namespace t47 {

PictureVisibilityWatcher::PictureVisibilityWatcher(QWidget* picture, std::function<void()> changed,
                                                   QObject* parent)
    : QObject(parent), picture_(picture), changed_(std::move(changed))
{
    if (picture_ != nullptr)
        picture_->installEventFilter(this);
    WatchWindow();
}

bool PictureVisibilityWatcher::OnScreen(const QWidget* picture)
{
    // All of these must hold. A hidden picture, a minimised window, a window without a native
    // handle or an unexposed one each count as off screen.
    if (picture == nullptr || !picture->isVisible())
        return false;
    const QWidget* window = picture->window();
    if (window->isMinimized())
        return false;
    const QWindow* handle = window->windowHandle();
    return handle != nullptr && handle->isExposed();
}

void PictureVisibilityWatcher::WatchWindow()
{
    // An unchanged window needs no rehooking.
    if (picture_ == nullptr || picture_->window() == window_)
        return;
    // The old window and its handle are unhooked before the new window is followed.
    if (window_ != nullptr) {
        window_->removeEventFilter(this);
        if (QWindow* handle = window_->windowHandle())
            handle->removeEventFilter(this);
    }
    window_ = picture_->window();
    window_->installEventFilter(this);
    if (QWindow* handle = window_->windowHandle())
        handle->installEventFilter(this);
}

bool PictureVisibilityWatcher::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::WindowStateChange:
    case QEvent::Expose:
        // The window's native handle exists only once it is shown: start following it then.
        if (watched != window_.data() || event->type() == QEvent::Show)
            WatchWindow();
        // WatchWindow returns early for an unchanged window, so a handle that this Show has just
        // created is hooked here.
        if (event->type() == QEvent::Show && window_ != nullptr)
            if (QWindow* handle = window_->windowHandle())
                handle->installEventFilter(this);
        if (changed_)
            changed_();
        break;
    default:
        break;
    }
    // Every event is passed on; the watcher only observes.
    return QObject::eventFilter(watched, event);
}

} // namespace t47
