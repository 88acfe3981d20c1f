/*
 * Keeps one hosted widget laid over this control: Attach makes it a child, AttachWindow leaves it
 * a top-level window, and AttachNative wraps a QWindow in a container widget before attaching it.
 * Place sets the hosted widget's geometry and visibility. It runs on every resize, move and show
 * of the control, and on each move or resize of the control's own window through the event filter.
 * Detach drops the hosted widget and the filter without deleting, hiding or reparenting anything.
 */
#include "ui/CWndUI.h"

#include <QEvent>
#include <QWindow>

namespace t47::ui {

CWndUI::CWndUI(QWidget* parent) : QWidget(parent) {}

void CWndUI::Attach(QWidget* widget)
{
    Detach();
    m_hosted = widget;
    if (widget == nullptr)
        return;
    widget->setParent(this);
    Place();
}

void CWndUI::AttachWindow(QWidget* window)
{
    Detach();
    m_hosted = window;
    if (window != nullptr)
        Place();
}

void CWndUI::AttachNative(QWindow* window)
{
    if (window != nullptr)
        Attach(QWidget::createWindowContainer(window, this));
}

QWidget* CWndUI::Detach()
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = nullptr;
    QWidget* hosted = m_hosted;
    m_hosted = nullptr;
    return hosted;
}

void CWndUI::Place()
{
    if (!m_hosted)
        return;
    if (m_hosted->isWindow()) {
        // Follow the control when its window moves.
        if (m_watchedWindow != window()) {
            if (m_watchedWindow)
                m_watchedWindow->removeEventFilter(this);
            m_watchedWindow = window();
            m_watchedWindow->installEventFilter(this);
        }
        // A top-level guest needs screen coordinates, so it gets the control's top-left mapped to
        // global with the control's size.
        m_hosted->setGeometry(QRect(mapToGlobal(QPoint(0, 0)), size()));
    } else {
        m_hosted->setGeometry(rect());
    }
    m_hosted->setVisible(isVisible());
}

void CWndUI::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Place();
}

void CWndUI::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    Place();
}

void CWndUI::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Place();
}

void CWndUI::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_hosted)
        m_hosted->hide();
}

bool CWndUI::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        Place();
    return QWidget::eventFilter(watched, event);
}

} // namespace t47::ui
