/*
 * Draws the palette and turns mouse input into a colour. A press picks the area a drag stays in,
 * each move and the release recompute m_color through PickAt, and only the release sends the
 * notification, with the colour as 0xAARRGGBB. The hue is kept in m_hue apart from m_color because
 * a grey colour has no hue (hsvHue() is -1), and the strip must still remember where it was.
 */
#include "ui/CColorPaletteUI.h"

#include "ui/CPaintManagerUI.h"
#include "ui/NotifyTypes.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace t47::ui {
namespace {

// Pixels between the field and the hue strip: with a height of 40 and a bar of 14, the field is 40
// - 14 - 6 = 20 tall.
constexpr int kGap = 6;
constexpr int kHueStops = 6;

} // namespace

CColorPaletteUI::CColorPaletteUI(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(60, 40);
}

void CColorPaletteUI::SetSelectColor(const QColor& color)
{
    if (!color.isValid())
        return;
    m_color = color.toRgb();
    // A grey colour leaves the previous hue in place, so the field keeps its tint.
    if (m_color.hsvHue() >= 0)
        m_hue = m_color.hsvHue();
    update();
}

void CColorPaletteUI::SetBarHeight(int height)
{
    // The strip is never thinner than 4 pixels.
    m_barHeight = std::max(height, 4);
    update();
}

QRect CColorPaletteUI::FieldRect() const
{
    // The field keeps at least one row even when the control is shorter than the bar and the gap.
    return QRect(0, 0, width(), std::max(height() - m_barHeight - kGap, 1));
}

QRect CColorPaletteUI::HueRect() const
{
    return QRect(0, height() - m_barHeight, width(), m_barHeight);
}

void CColorPaletteUI::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect field = FieldRect();
    QLinearGradient saturation(field.topLeft(), field.topRight());
    saturation.setColorAt(0, Qt::white);
    saturation.setColorAt(1, QColor::fromHsv(m_hue, 255, 255));
    painter.fillRect(field, saturation);
    QLinearGradient value(field.topLeft(), field.bottomLeft());
    value.setColorAt(0, Qt::transparent);
    value.setColorAt(1, Qt::black);
    painter.fillRect(field, value);

    const QRect hue = HueRect();
    QLinearGradient hues(hue.topLeft(), hue.topRight());
    for (int i = 0; i <= kHueStops; ++i)
        hues.setColorAt(qreal(i) / kHueStops, QColor::fromHsv((i * 360 / kHueStops) % 360, 255, 255));
    painter.fillRect(hue, hues);

    // Markers of the chosen colour and hue.
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::NoBrush);
    // Full saturation lands on the last column: with a width of 100, s = 255 gives x = 99.
    const int sx = field.left() + m_color.hsvSaturation() * (field.width() - 1) / 255;
    const int vy = field.top() + (255 - m_color.value()) * (field.height() - 1) / 255;
    painter.drawEllipse(QPoint(sx, vy), 5, 5);
    const int hx = hue.left() + m_hue * (hue.width() - 1) / 359;
    painter.drawRect(QRect(hx - 2, hue.top(), 4, hue.height() - 1));
}

void CColorPaletteUI::PickAt(QPoint point)
{
    if (m_dragging == Area::Field) {
        const QRect field = FieldRect();
        // The divisor is at least 1, so a one-pixel field does not divide by zero, and the clamp
        // keeps drags outside the field at its edges. With a width of 101, x = 50 gives 50 * 255 /
        // 100 = 127.
        const int s = std::clamp((point.x() - field.left()) * 255 / std::max(field.width() - 1, 1), 0, 255);
        const int v =
            255 - std::clamp((point.y() - field.top()) * 255 / std::max(field.height() - 1, 1), 0, 255);
        m_color = QColor::fromHsv(m_hue, s, v).toRgb();
    } else if (m_dragging == Area::Hue) {
        const QRect hue = HueRect();
        m_hue = std::clamp((point.x() - hue.left()) * 359 / std::max(hue.width() - 1, 1), 0, 359);
        // A hue change keeps the colour's saturation and brightness.
        m_color = QColor::fromHsv(m_hue, m_color.hsvSaturation(), m_color.value()).toRgb();
    }
    update();
}

void CColorPaletteUI::mousePressEvent(QMouseEvent* event)
{
    // A button other than the left one, or a disabled control, falls through to the base handling
    // and starts no drag.
    if (event->button() != Qt::LeftButton || !isEnabled())
        return QWidget::mousePressEvent(event);
    const QPoint point = event->position().toPoint();
    // The strip is tested first. A press in the gap gives None, so PickAt changes nothing and only
    // repaints.
    m_dragging = HueRect().contains(point)     ? Area::Hue
                 : FieldRect().contains(point) ? Area::Field
                                               : Area::None;
    PickAt(point);
}

void CColorPaletteUI::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging != Area::None)
        PickAt(event->position().toPoint());
}

void CColorPaletteUI::mouseReleaseEvent(QMouseEvent* event)
{
    // A release with no drag under way sends no notification.
    if (event->button() != Qt::LeftButton || m_dragging == Area::None)
        return QWidget::mouseReleaseEvent(event);
    PickAt(event->position().toPoint());
    m_dragging = Area::None;
    SendNotify(this, notify::kColorChanged, qintptr(GetSelectArgb()));
}

} // namespace t47::ui
