#pragma once
// Level display of the sound: 500 levels, drawn over the background colour as one vertical line of
// 1 pixel every 2 pixels from the left (no wider than the control); line i rises from the bottom by
// level[i] / 8192 of the control's height, in the line colour (black unless the skin says otherwise).

#include <QColor>
#include <QLabel>

#include <array>
#include <span>

namespace t47::ui {

class CAudioRecordUI : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QColor bkcolor READ GetBkColor WRITE SetBkColor)
    Q_PROPERTY(QColor linecolor READ GetLineColor WRITE SetLineColor)

  public:
    static constexpr int kLevelCount = 500;
    static constexpr int kFullLevel = 8192;
    static constexpr int kLinePitch = 2;

    explicit CAudioRecordUI(QWidget* parent = nullptr);

    /// Takes up to 500 levels (missing ones become 0).
    void SetLevels(std::span<const int> levels);
    void SetLevel(int index, int level);
    int GetLevel(int index) const;

    QColor GetBkColor() const { return m_bkColor; }
    void SetBkColor(const QColor& color);
    QColor GetLineColor() const { return m_lineColor; }
    void SetLineColor(const QColor& color);

    /// Height in pixels of a line with `level` in a control `height` pixels high.
    static int LineHeight(int level, int height);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::array<int, kLevelCount> m_levels{};
    QColor m_bkColor;
    QColor m_lineColor{Qt::black};
};

} // namespace t47::ui
