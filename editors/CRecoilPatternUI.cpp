/*
 * Draws one weapon's recoil path. PathOf turns each bullet into a signed offset, left and up
 * negative, and adds it to the point before; ShowBullets stores that path and the marked index and
 * asks for a repaint. paintEvent fits the path into the frame inset by the margin, with the start
 * at the top centre, then draws a dashed centre line, the trail, a dot per bullet and a ring round
 * the marked one.
 */
#include "editors/CRecoilPatternUI.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace t47 {
namespace {

constexpr int kMargin = 14;
constexpr qreal kDotRadius = 3.0;
constexpr qreal kMarkRadius = 6.0;
/// The smallest span drawn, so that a weapon with tiny corrections is not blown up to the frame.
constexpr qreal kMinimumSpan = 40.0;

} // namespace

CRecoilPatternUI::CRecoilPatternUI(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setMinimumSize(120, 120);
}

std::vector<QPointF> CRecoilPatternUI::PathOf(const std::vector<RecoilBullet>& bullets)
{
    std::vector<QPointF> path;
    QPointF at(0, 0);
    for (const RecoilBullet& bullet : bullets) {
        // Example: 3 to the left and 5 down gives (−3, 5); a next bullet 2 right and 4 down gives
        // (−1, 9).
        at += QPointF(bullet.moveLeft ? -bullet.horizontal : bullet.horizontal,
                      bullet.moveUp ? -bullet.vertical : bullet.vertical);
        path.push_back(at);
    }
    return path;
}

void CRecoilPatternUI::ShowBullets(const std::vector<RecoilBullet>& bullets, int marked)
{
    path_ = PathOf(bullets);
    marked_ = marked;
    update();
}

void CRecoilPatternUI::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QColor line = palette().color(QPalette::Mid);
    const QColor dot = palette().color(QPalette::Highlight);
    const QColor text = palette().color(QPalette::WindowText);

    // The start in the middle of the top edge: recoil pulls up, so the corrections mostly go down.
    qreal left = 0, right = 0, top = 0, bottom = 0;
    // The bounds start at 0, so the start point is always inside them.
    for (const QPointF& point : path_) {
        left = std::min(left, point.x());
        right = std::max(right, point.x());
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    // The width is kept symmetric so the start stays on the centre line. Example: x from −10 to 30
    // and y from 0 to 100 give half width 30 and height 100; a 200×300 frame gives scale
    // min(200/60, 300/100) = 3.
    const qreal halfWidth = std::max({-left, right, kMinimumSpan / 2});
    const qreal height = std::max(bottom - top, kMinimumSpan);
    const qreal scale = std::min(frame.width() / (2 * halfWidth), frame.height() / height);
    // Shifting by −top × scale keeps points above the start inside the frame.
    const QPointF origin(frame.center().x(), frame.top() - top * scale);
    const auto place = [&](const QPointF& point) { return origin + point * scale; };

    painter.setPen(QPen(line, 1, Qt::DashLine));
    painter.drawLine(QPointF(origin.x(), frame.top()), QPointF(origin.x(), frame.bottom()));
    // An empty path draws only the centre line.
    if (path_.empty())
        return;

    QPainterPath trail(place(QPointF(0, 0)));
    for (const QPointF& point : path_)
        trail.lineTo(place(point));
    painter.setPen(QPen(line, 1.5));
    painter.drawPath(trail);

    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    for (const QPointF& point : path_)
        painter.drawEllipse(place(point), kDotRadius, kDotRadius);
    // −1 or an index past the last bullet draws no ring.
    if (marked_ >= 0 && static_cast<size_t>(marked_) < path_.size()) {
        const QPointF at = place(path_[static_cast<size_t>(marked_)]);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(text, 2));
        painter.drawEllipse(at, kMarkRadius, kMarkRadius);
    }
}

} // namespace t47
