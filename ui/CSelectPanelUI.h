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
//
// What lies under the keys (the window's and the page's backgrounds and the panel's own) is kept in
// a picture and the panel counts as opaque: a key that changes colour repaints its rectangle from
// that picture, instead of making every widget under it paint its stretched or gradient
// background again. The picture is made anew when the panel moves in its window, the window or
// the panel changes size, or the style changes. Over it go the keys' faces, which change only on
// hover, press, selection or a new label: they are kept in a second picture (the layer), and a
// frame draws only the keys' lights over it.

#include <QList>
#include <QPixmap>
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
    /// Set by the page when a light on the picture changed, cleared by the tab's frame. A real
    /// property rather than a dynamic one: every changed light of a frame sets it.
    Q_PROPERTY(bool picturedirty READ PictureDirty WRITE SetPictureDirty)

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
    /// How often the picture under the keys was made; for tests.
    int BackdropRenders() const { return m_backdropRenders; }
    /// Whether it keeps pictures (backdrop, layer) for its paints; it drops them when hidden.
    bool HoldsPictures() const { return !m_backdrop.isNull() || !m_layer.isNull(); }
    /// Drops the backdrop, the layer and the keys' faces; the next paint makes them again. For
    /// a panel that left the screen without being hidden itself (its window minimised).
    void ReleasePictures();
    /// Repaints a key's rectangle. A few keys (hover, a selection) repaint each on its own; when
    /// many change before the next paint (a frame of an animated effect), the paint covers their
    /// bounding rectangle instead: a paint region of a hundred rectangles makes every drawing of
    /// the paint clip against all of them, which costs far more than the pixels between keys.
    void RepaintKey(const QRect& rect);

    bool PictureDirty() const { return m_pictureDirty; }
    void SetPictureDirty(bool dirty) { m_pictureDirty = dirty; }

  protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    /// What the picture under the keys depends on besides the style.
    struct BackdropPlace
    {
        QPoint inWindow;
        QSize windowSize;
        QSize size;
        qreal ratio = 0;
        bool operator==(const BackdropPlace&) const = default;
    };
    void KeepOpaque();
    BackdropPlace CurrentBackdropPlace() const;
    const QPixmap& Backdrop();
    /// One key as it is drawn in the layer.
    struct ComposedKey
    {
        QRect geometry;
        int faceRenders = -1;
        bool shown = false;
        bool operator==(const ComposedKey&) const = default;
    };
    /// The backdrop with every shown key's face on it, brought up to date; `painting` is the
    /// region the paint under way covers.
    const QPixmap& Layer(const QRegion& painting);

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
    QPixmap m_backdrop;
    BackdropPlace m_backdropPlace;
    bool m_backdropValid = false;
    int m_backdropRenders = 0;
    bool m_pictureDirty = false;
    QPixmap m_layer;
    int m_layerBackdrop = -1; ///< the backdrop render the layer was made on
    QList<ComposedKey> m_composed; ///< by index of m_paintedKeys
    QRect m_keyRepaintBounds; ///< of the keys to repaint since the last paint
    int m_keyRepaintCount = 0;
};

} // namespace t47::ui
