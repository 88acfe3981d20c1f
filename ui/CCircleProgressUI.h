#pragma once
// Ring-shaped progress: the background colour fills a full circle over the control, the foreground
// colour a sector from 90° (six o'clock) clockwise over the value's share of the range, and the
// inner colour (white unless the skin says otherwise) a circle inset by 10 pixels, leaving a ring.

#include <QColor>
#include <QProgressBar>

namespace t47::ui {

class CCircleProgressUI : public QProgressBar
{
    Q_OBJECT
    Q_PROPERTY(QColor bkcolor READ GetBkColor WRITE SetBkColor)
    Q_PROPERTY(QColor forecolor READ GetForeColor WRITE SetForeColor)
    Q_PROPERTY(QColor innercolor READ GetInnerColor WRITE SetInnerColor)

  public:
    static constexpr int kInnerInset = 10;
    static constexpr qreal kStartAngle = 90.0; // clockwise from three o'clock

    explicit CCircleProgressUI(QWidget* parent = nullptr);

    QColor GetBkColor() const { return m_bkColor; }
    void SetBkColor(const QColor& color);
    QColor GetForeColor() const { return m_foreColor; }
    void SetForeColor(const QColor& color);
    QColor GetInnerColor() const { return m_innerColor; }
    void SetInnerColor(const QColor& color);

    /// Sweep of the foreground sector in degrees (0…360) for the current value and range.
    qreal SweepAngle() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor m_bkColor{0x2a, 0x2e, 0x37};
    QColor m_foreColor{0x00, 0x99, 0xff};
    QColor m_innerColor{Qt::white};
};

} // namespace t47::ui
