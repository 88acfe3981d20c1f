#pragma once
// Panel that selects the key buttons inside it with a dragged rectangle: a press stores the point,
// moving with the button held spans the selection rectangle, and the release after a drag selects
// exactly the visible key buttons (CDeviceKeyButtonUI) whose rectangles meet it and sends one
// "click_select_end". A press and release without a move selects nothing.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace t47::ui {

class CDeviceKeyButtonUI;

class CSelectPanelUI : public QWidget
{
    Q_OBJECT

  public:
    explicit CSelectPanelUI(QWidget* parent = nullptr);

    bool IsDragging() const { return m_dragging; }
    /// The rectangle of the current or last drag, in the panel's coordinates.
    QRect GetSelectionRect() const { return m_selection; }
    /// The key buttons inside the panel that are selected.
    QList<CDeviceKeyButtonUI*> GetSelectedKeys() const;
    /// Clears the selection of every key button inside the panel.
    void ClearSelection();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void ApplySelection();

    QWidget* m_band;
    QPoint m_origin;
    QRect m_selection;
    bool m_pressed = false;
    bool m_dragging = false;
};

} // namespace t47::ui
