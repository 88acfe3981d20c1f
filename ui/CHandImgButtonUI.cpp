/*
 * Button that paints a hand picture over its normal face and a delete mark in a fixed corner. The
 * mark turns hot while the mouse is over that corner. Mouse moves and leaves set the hot flag
 * through SetDeleteHot, which repaints only the corner. A left release inside the corner ends the
 * press and reports a delete instead of a click.
 */
#include "ui/CHandImgButtonUI.h"

#include "ui/CPaintManagerUI.h"
#include "ui/NotifyTypes.h"
#include "ui/SkinPicture.h"

#include <QMouseEvent>
#include <QPainter>

namespace t47::ui {

CHandImgButtonUI::CHandImgButtonUI(QWidget* parent) : QPushButton(parent)
{
    // Tracking makes mouseMoveEvent arrive without a held button, which the corner's hover
    // highlight needs.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void CHandImgButtonUI::SetHandImage(const QString& image)
{
    m_handImage = image;
    update();
}

void CHandImgButtonUI::SetDeleteNormalImage(const QString& image)
{
    m_deleteNormalImage = image;
    update();
}

void CHandImgButtonUI::SetDeleteHotImage(const QString& image)
{
    m_deleteHotImage = image;
    update();
}

QRect CHandImgButtonUI::DeleteRect() const
{
    // Anchored to the bottom-right corner; e.g. a 100 × 60 button gives the rectangle (70, 31, 20
    // × 20).
    return QRect(width() - kDeleteRightOffset, height() - kDeleteBottomOffset, kDeleteSize, kDeleteSize);
}

void CHandImgButtonUI::SetDeleteHot(bool hot)
{
    // Skipping an unchanged state avoids a repaint on every mouse move.
    if (m_deleteHot == hot)
        return;
    m_deleteHot = hot;
    update(DeleteRect());
}

void CHandImgButtonUI::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SkinPicture::Load(m_handImage)->Draw(painter, contentsRect());
    // An empty hot picture falls back to the normal one.
    const QString& mark = m_deleteHot && !m_deleteHotImage.isEmpty() ? m_deleteHotImage : m_deleteNormalImage;
    SkinPicture::Load(mark)->Draw(painter, DeleteRect());
}

void CHandImgButtonUI::mouseMoveEvent(QMouseEvent* event)
{
    SetDeleteHot(DeleteRect().contains(event->position().toPoint()));
    QPushButton::mouseMoveEvent(event);
}

void CHandImgButtonUI::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton && isDown() && DeleteRect().contains(point)) {
        // Released while not down, the button ends the press without a click.
        setDown(false);
        QPushButton::mouseReleaseEvent(event);
        event->accept();
        emit deleteClicked();
        SendNotify(this, notify::kClickHandDelete);
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

void CHandImgButtonUI::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    SendNotify(this, notify::kMouseEnter);
}

void CHandImgButtonUI::leaveEvent(QEvent* event)
{
    // No move event follows the leave, so the hot state is cleared here.
    SetDeleteHot(false);
    QPushButton::leaveEvent(event);
    SendNotify(this, notify::kMouseLeave);
}

} // namespace t47::ui
