/*
 * Keeps a window at its planned size by filtering its layout and resize events, queuing at most
 * one Restore on the event loop at a time.
 */
#include "app/PlannedWindowSize.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace t47 {

PlannedWindowSize::PlannedWindowSize(QWidget* window) : QObject(window), window_(window)
{
    window->installEventFilter(this);
}

void PlannedWindowSize::SetPlannedSize(QSize size)
{
    planned_ = size;
}

void PlannedWindowSize::Restore()
{
    // Cleared first so a later event can queue again; the resize below itself sends a Resize
    // event, whose queued Restore then finds the size already planned and stops.
    restoreQueued_ = false;
    if (!planned_.isValid() || window_->size() == planned_ ||
        (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0)
        return;
    const QSize needed = window_->minimumSizeHint();
    if (needed.width() <= planned_.width() && needed.height() <= planned_.height())
        window_->resize(planned_);
}

bool PlannedWindowSize::eventFilter(QObject* watched, QEvent* event)
{
    // After the layout has been settled (and perhaps grown the window), look again.
    if (watched == window_ && !restoreQueued_ &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)) {
        restoreQueued_ = true;
        QTimer::singleShot(0, this, &PlannedWindowSize::Restore);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace t47
