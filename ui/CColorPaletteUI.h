#pragma once
// Colour palette: a field of saturation (left to right) and brightness (top to bottom) for the hue
// picked on the strip below it. Choosing a colour with the mouse sends "colorchanged" when the
// button is released; setting it from code sends nothing.

#include <QColor>
#include <QWidget>

namespace t47::ui {

class CColorPaletteUI : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor selectcolor READ GetSelectColor WRITE SetSelectColor)
    Q_PROPERTY(int barheight READ GetBarHeight WRITE SetBarHeight)

  public:
    explicit CColorPaletteUI(QWidget* parent = nullptr);

    QColor GetSelectColor() const { return m_color; }
    /// The chosen colour as 0xAARRGGBB.
    quint32 GetSelectArgb() const { return m_color.rgba(); }
    void SetSelectColor(const QColor& color);

    int GetBarHeight() const { return m_barHeight; }
    void SetBarHeight(int height);

    /// The areas in the control's coordinates.
    QRect FieldRect() const;
    QRect HueRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    enum class Area { None, Field, Hue };
    void PickAt(QPoint point);

    QColor m_color{Qt::red};
    int m_hue = 0;
    int m_barHeight = 14;
    Area m_dragging = Area::None;
};

} // namespace t47::ui
