/*
 * Holds a list of named values and paints them as a pie or as bars. The choice comes from
 * comparing the view string with kBarView, ignoring case. Each change calls update, so the next
 * paintEvent redraws from the list. Item colours come from the palette's highlight colour with the
 * hue turned per item. Names are drawn beside each sector or under each bar only when showtext is
 * on.
 */
#include "ui/CChartViewUI.h"

#include "ui/SkinPicture.h"

#include <QPainter>
#include <QTextDocument>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace t47::ui {
namespace {

// The bar view's name as the skin writes it; any other view value draws the pie.
constexpr QLatin1String kBarView{"histpgram"};
constexpr int kTextHeight = 18;
constexpr qreal kBarShare = 0.6; // share of a bar's slot the bar fills

} // namespace

CChartViewUI::CChartViewUI(QWidget* parent) : QWidget(parent) {}

void CChartViewUI::SetView(const QString& view)
{
    m_view = view;
    update();
}

bool CChartViewUI::IsPie() const
{
    // Any value other than kBarView, empty included, counts as a pie.
    return m_view.compare(kBarView, Qt::CaseInsensitive) != 0;
}

void CChartViewUI::Add(const QString& name, double value)
{
    m_items.append({name, value});
    update();
}

bool CChartViewUI::RemoveAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return false;
    m_items.removeAt(index);
    update();
    return true;
}

void CChartViewUI::RemoveAll()
{
    m_items.clear();
    update();
}

QColor CChartViewUI::ItemColor(int index) const
{
    // Shades of the accent, turning around the colour wheel so neighbours stay apart.
    const QColor accent = palette().color(QPalette::Highlight);
    // The hue moves 47° per item. Example: accent hue 200 gives 200 for item 0, 247 for item 1 and
    // (200 + 188) % 360 = 28 for item 4. Saturation is at least 140 and value at least 200.
    return QColor::fromHsv((accent.hsvHue() + index * 47) % 360, std::max(accent.hsvSaturation(), 140),
                           std::max(accent.value(), 200));
}

void CChartViewUI::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An empty list draws nothing; DrawBars relies on this, since it reads the largest item
    // without checking.
    if (m_items.isEmpty())
        return;
    if (IsPie())
        DrawPie(painter);
    else
        DrawBars(painter);
}

void CChartViewUI::DrawName(QPainter& painter, const QRectF& area, const QString& name) const
{
    if (!m_showText)
        return;
    painter.save();
    // The document is laid out at the area's width and the painter moved to the area's corner,
    // because drawContents draws from the origin.
    if (m_showHtml) {
        QTextDocument document;
        document.setDefaultFont(font());
        document.setHtml(name);
        document.setTextWidth(area.width());
        painter.translate(area.topLeft());
        document.drawContents(&painter, QRectF(QPointF(0, 0), area.size()));
    } else {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, name);
    }
    painter.restore();
}

void CChartViewUI::DrawPie(QPainter& painter) const
{
    // Negative values count as zero. A total of zero or less draws no pie.
    const double total =
        std::accumulate(m_items.cbegin(), m_items.cend(), 0.0,
                        [](double sum, const Item& item) { return sum + std::max(item.value, 0.0); });
    if (total <= 0)
        return;
    // Room for a label on each side when names are shown. Example: a 200×150 control with text
    // gives a 150 − 36 = 114 pixel pie.
    const qreal side = std::min(width(), height()) - (m_showText ? 2 * kTextHeight : 0);
    if (side <= 0)
        return;
    const QRectF pie(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    qreal start = 90.0; // from twelve o'clock, clockwise
    painter.setPen(QPen(palette().color(QPalette::Window), 1.5));
    for (int i = 0; i < m_items.size(); ++i) {
        const qreal sweep = std::max(m_items[i].value, 0.0) / total * 360.0;
        painter.setBrush(ItemColor(i));
        // Qt angles are in sixteenths of a degree and run counter-clockwise, so the negative span
        // runs clockwise. Example: values 1 and 3 give sweeps of 90° (twelve to three o'clock) and
        // 270°.
        painter.drawPie(pie, int(start * 16), int(-sweep * 16));
        if (m_showText && sweep > 0) {
            // The label sits at the sector's middle angle, half a text height beyond the rim. y is
            // negated because screen y grows downward, and the box is 80 pixels wide.
            const qreal middle = qDegreesToRadians(start - sweep / 2);
            const QPointF centre =
                pie.center() + QPointF(std::cos(middle), -std::sin(middle)) * (side / 2 + kTextHeight / 2.0);
            DrawName(painter, QRectF(centre - QPointF(40, kTextHeight / 2.0), QSizeF(80, kTextHeight)),
                     m_items[i].name);
        }
        start -= sweep;
    }
}

void CChartViewUI::DrawBars(QPainter& painter) const
{
    // The largest value scales every bar. When it is zero or less, every bar gets zero height.
    const double highest =
        std::max_element(m_items.cbegin(), m_items.cend(), [](const Item& a, const Item& b) {
            return a.value < b.value;
        })->value;
    const qreal textSpace = m_showText ? kTextHeight : 0;
    // The shadow band is kept only when a shadow image is named.
    const qreal shadowSpace = m_shadowImage.isEmpty() ? 0 : m_shadowImageHeight;
    const qreal chartHeight = height() - textSpace - shadowSpace;
    // Each item gets an equal share of the width.
    const qreal slot = qreal(width()) / m_items.size();
    if (chartHeight <= 0 || slot <= 0)
        return;
    const auto pillar = SkinPicture::Load(m_pillarImage);
    const auto shadow = SkinPicture::Load(m_shadowImage);
    for (int i = 0; i < m_items.size(); ++i) {
        // The skin's pillar width wins; otherwise the bar fills 60% of its share. Either way it is
        // centred in the share.
        const qreal barWidth = m_pillarImageWidth > 0 ? m_pillarImageWidth : slot * kBarShare;
        // Example: highest 10, value 5 and chart height 100 give a 50-pixel bar whose top is at
        // 50. Negative values clamp to zero height.
        const qreal share = highest > 0 ? std::clamp(m_items[i].value / highest, 0.0, 1.0) : 0.0;
        const qreal barHeight = share * chartHeight;
        const QRectF bar(i * slot + (slot - barWidth) / 2, chartHeight - barHeight, barWidth, barHeight);
        // Without a loadable pillar image the bar is filled with the item colour.
        if (pillar->IsNull())
            painter.fillRect(bar, ItemColor(i));
        else
            pillar->Draw(painter, bar);
        if (!shadow->IsNull())
            shadow->Draw(painter, QRectF(bar.left(), chartHeight, barWidth, shadowSpace));
        // The name box sits below the shadow band; with showtext off its height is 0 and DrawName
        // returns at once.
        DrawName(painter, QRectF(i * slot, chartHeight + shadowSpace, slot, textSpace), m_items[i].name);
    }
}

} // namespace t47::ui
