/*
 * Paints a QProgressBar as three stacked discs. The background circle comes first, then a
 * foreground sector sized by SweepAngle, then an inner disc inset by kInnerInset pixels that hides
 * the sector's centre and leaves a ring. The constructor hides the text and sets the range to
 * 0–100.
 */
#include "ui/CCircleProgressUI.h"

#include <QPainter>

#include <algorithm>

namespace t47::ui {

CCircleProgressUI::CCircleProgressUI(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
}

void CCircleProgressUI::SetBkColor(const QColor& color)
{
    m_bkColor = color;
    update();
}

void CCircleProgressUI::SetForeColor(const QColor& color)
{
    m_foreColor = color;
    update();
}

void CCircleProgressUI::SetInnerColor(const QColor& color)
{
    m_innerColor = color;
    update();
}

// Example: range 0–100 with value 25 gives a share of 0.25, so 90°. Values outside the range clamp
// to 0° or 360°.
qreal CCircleProgressUI::SweepAngle() const
{
    // An empty range has no share to show (and must not divide by zero).
    const qreal range = qreal(maximum()) - qreal(minimum());
    if (range <= 0)
        return 0;
    const qreal share = (qreal(value()) - qreal(minimum())) / range;
    return std::clamp(share, 0.0, 1.0) * 360.0;
}

void CCircleProgressUI::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF whole = rect();

    painter.setBrush(m_bkColor);
    painter.drawEllipse(whole);

    // Qt counts angles counter-clockwise in sixteenths of a degree; the ring runs clockwise.
    painter.setBrush(m_foreColor);
    const qreal sweep = SweepAngle();
    // A full share draws the whole circle instead of a pie.
    if (sweep >= 360.0)
        painter.drawEllipse(whole);
    else if (sweep > 0)
        painter.drawPie(whole, int(-kStartAngle * 16), int(-sweep * 16));

    painter.setBrush(m_innerColor);
    painter.drawEllipse(whole.adjusted(kInnerInset, kInnerInset, -kInnerInset, -kInnerInset));

    // The text shows only if it has been made visible again, since the constructor hides it.
    if (isTextVisible() && !text().isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(whole, Qt::AlignCenter, text());
    }
}

} // namespace t47::ui
