/*
 * Keeps 500 levels and calls update on every change. paintEvent fills the background only when its
 * colour is valid. It then draws each level as a 1-pixel column every 2 pixels, rising from the
 * bottom, and stops at the control's right edge.
 */
#include "ui/CAudioRecordUI.h"

#include <QPainter>

#include <algorithm>

namespace t47::ui {

CAudioRecordUI::CAudioRecordUI(QWidget* parent) : QLabel(parent) {}

void CAudioRecordUI::SetLevels(std::span<const int> levels)
{
    // Zeroing first makes levels past the span's end 0; values beyond 500 are ignored.
    m_levels.fill(0);
    std::copy_n(levels.begin(), std::min<size_t>(levels.size(), m_levels.size()), m_levels.begin());
    update();
}

void CAudioRecordUI::SetLevel(int index, int level)
{
    // An out-of-range index is ignored.
    if (index < 0 || index >= kLevelCount)
        return;
    m_levels[size_t(index)] = level;
    update();
}

int CAudioRecordUI::GetLevel(int index) const
{
    return index >= 0 && index < kLevelCount ? m_levels[size_t(index)] : 0;
}

void CAudioRecordUI::SetBkColor(const QColor& color)
{
    m_bkColor = color;
    update();
}

void CAudioRecordUI::SetLineColor(const QColor& color)
{
    m_lineColor = color;
    update();
}

int CAudioRecordUI::LineHeight(int level, int height)
{
    // Levels outside 0…8192 are drawn at the nearest end rather than past the control.
    const int clamped = std::clamp(level, 0, kFullLevel);
    // The product is taken in 64 bits so a large level times the height cannot overflow. Example:
    // level 4096 in a 100-pixel control gives 50 pixels, and 8192 gives the full 100.
    return int(qint64(clamped) * height / kFullLevel);
}

void CAudioRecordUI::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_bkColor.isValid())
        painter.fillRect(rect(), m_bkColor);
    const int h = height();
    for (int i = 0; i < kLevelCount; ++i) {
        const int x = i * kLinePitch;
        if (x >= width())
            break;
        const int line = LineHeight(m_levels[size_t(i)], h);
        // Zero-height lines are skipped.
        if (line > 0)
            painter.fillRect(x, h - line, 1, line, m_lineColor);
    }
}

} // namespace t47::ui
