#include "ui/CSelectPanelUI.h"

#include "ui/CDeviceKeyButtonUI.h"
#include "ui/CPaintManagerUI.h"
#include "ui/NotifyTypes.h"

#include <QMouseEvent>
#include <QPainter>

namespace t47::ui {
namespace {

// The selection rectangle, drawn above the keys and transparent to the mouse.
class SelectionBand : public QWidget
{
  public:
    explicit SelectionBand(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("qt_selection_band"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor accent = palette().color(QPalette::Highlight);
        QColor fill = accent;
        fill.setAlpha(48);
        painter.fillRect(rect(), fill);
        painter.setPen(QPen(accent, 1, Qt::DashLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

CSelectPanelUI::CSelectPanelUI(QWidget* parent) : QWidget(parent), m_band(new SelectionBand(this))
{
    setAttribute(Qt::WA_StyledBackground);
}

QList<CDeviceKeyButtonUI*> CSelectPanelUI::GetSelectedKeys() const
{
    QList<CDeviceKeyButtonUI*> selected;
    for (CDeviceKeyButtonUI* key : findChildren<CDeviceKeyButtonUI*>()) {
        if (key->IsSelected())
            selected.append(key);
    }
    return selected;
}

void CSelectPanelUI::ClearSelection()
{
    for (CDeviceKeyButtonUI* key : findChildren<CDeviceKeyButtonUI*>())
        key->SetSelected(false);
}

void CSelectPanelUI::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_origin = event->position().toPoint();
    m_pressed = true;
    m_dragging = false;
    event->accept();
}

void CSelectPanelUI::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    m_dragging = true;
    m_selection = QRect(m_origin, event->position().toPoint()).normalized();
    m_band->setGeometry(m_selection);
    m_band->raise();
    m_band->show();
    event->accept();
}

void CSelectPanelUI::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool dragged = m_dragging;
    m_pressed = false;
    m_dragging = false;
    m_band->hide();
    event->accept();
    if (dragged) {
        ApplySelection();
        SendNotify(this, notify::kClickSelectEnd);
    }
}

void CSelectPanelUI::ApplySelection()
{
    for (CDeviceKeyButtonUI* key : findChildren<CDeviceKeyButtonUI*>()) {
        // A hidden key (one the device does not have) is never picked up by the rectangle.
        const QRect keyRect(key->mapTo(this, QPoint(0, 0)), key->size());
        key->SetSelected(key->isVisibleTo(this) && keyRect.intersects(m_selection));
    }
    update();
}

} // namespace t47::ui
