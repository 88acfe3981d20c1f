#pragma once
// Panel that selects the key buttons inside it with a dragged rectangle: a press stores the point,
// moving with the button held spans the selection rectangle, and the release after a drag selects
// exactly the visible key buttons (CDeviceKeyButtonUI) whose rectangles meet it and sends one
// "click_select_end". A press and release without a move selects nothing. A drag may start on a
// key button as well: once the pointer has moved past the drag distance the key's own press is
// dropped (it does not click) and the drag spans the rectangle as from the panel's background.
//
// The panel also draws its key buttons: all of them in its one paint event, each in the part of
// the panel that needs repainting (a key whose colour changed asks for its own rectangle). The
// keys themselves get no paint events (see CDeviceKeyButtonUI).

#include <QList>
#include <QPointer>
#include <QRegion>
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

    /// Paint events of the panel so far and the region the last one drew; for tests.
    int PaintPasses() const { return m_paintPasses; }
    QRegion LastPaintRegion() const { return m_lastPaintRegion; }

  protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void ApplySelection();
    void BeginPress(QPoint at);
    void DragTo(QPoint at);
    bool EndPress();
    /// Mouse events of a key button inside the panel, in the panel's coordinates.
    bool FilterKeyEvent(QWidget* key, QMouseEvent* event);
    /// The key buttons the panel draws, in drawing order (the children's stacking order); taken
    /// again when children come or go.
    const QList<QPointer<CDeviceKeyButtonUI>>& PaintedKeys();

    QWidget* m_band;
    QPoint m_origin;
    QRect m_selection;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_pressedOnKey = false;
    QList<QPointer<CDeviceKeyButtonUI>> m_paintedKeys;
    bool m_paintedKeysKnown = false;
    int m_paintPasses = 0;
    QRegion m_lastPaintRegion;
};

} // namespace t47::ui
