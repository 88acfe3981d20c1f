#include "ui/UserFocusGuard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

namespace t47::ui {

UserFocusGuard::UserFocusGuard(QWidget* window) : QObject(window), window_(window)
{
    // The window holds a parked focus whatever its focus policy (setFocus does not ask it), and
    // keeps its policy: clicks on buttons leave the focus where it is, as before.
    qApp->installEventFilter(this);
}

bool UserFocusGuard::InWindow(const QObject* object) const
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget != nullptr && widget->window() == window_;
}

bool UserFocusGuard::GivenByUser(const QWidget* widget, Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        return true;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
        // Hiding the focused field moves the focus on with the same reason as the Tab key does.
        return std::exchange(tabPressed_, false);
    default:
        // The window becoming active again, or code giving the focus back to where the user had it.
        return widget == lastGiven_;
    }
}

void UserFocusGuard::ParkFocus()
{
    // Moving the focus from within its own focus event would nest Qt's focus hand-over.
    if (parkQueued_)
        return;
    parkQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            parkQueued_ = false;
            const QWidget* focus = QApplication::focusWidget();
            if (focus != nullptr && focus != window_ && InWindow(focus) && focus != lastGiven_)
                window_->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

bool UserFocusGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (InWindow(watched)) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                tabPressed_ = true;
        }
        break;
    case QEvent::FocusIn: {
        if (!InWindow(watched) || watched == window_)
            break;
        auto* widget = static_cast<QWidget*>(watched);
        // Focus events also reach the parents of a focus proxy; only the focus widget counts.
        if (widget != QApplication::focusWidget())
            break;
        if (GivenByUser(widget, static_cast<QFocusEvent*>(event)->reason()))
            lastGiven_ = widget;
        else
            ParkFocus();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace t47::ui
