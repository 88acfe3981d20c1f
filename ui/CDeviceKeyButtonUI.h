#pragma once
// One key or button on a device picture. It draws the button, then its light image tinted with the
// light colour while its light flag is set (the light panel sets both), then its key-set image
// unless that is switched off. A double click while enabled marks it pushed and sends "dbclick".
// A selection panel around it selects it with a dragged rectangle.
//
// The previews recolour the lights of a picture many times a second, so the button's face as the
// style sheet draws it (shape, border, label) is rendered once into a pixmap and reused until
// something it depends on changes (size, state, text, style); a frame costs one copy and a fill.
//
// Inside a picture panel (CSelectPanelUI) the keys do not paint themselves at all: the panel draws
// every key of the picture in its own paint event, and a key that changes asks the panel to
// repaint its rectangle only. A key stays a button for everything else (its name, clicks,
// tool tips, hit testing, selection), but a picture of a hundred keys costs one paint event per
// frame instead of a hundred.

#include <QColor>
#include <QEvent>
#include <QPixmap>
#include <QPushButton>

namespace t47::ui {

/// The colour a light picture (an LED, a strip) of a device picture is drawn in: the light's colour, raised to a floor of
/// brightness while lit (0 stays dark).
QColor LegibleLedColour(const QColor& colour);

class CDeviceKeyButtonUI : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString lightimage READ GetLightImage WRITE SetLightImage)
    Q_PROPERTY(QString keysetimage READ GetKeySetImage WRITE SetKeySetImage)
    Q_PROPERTY(QString gmnametextcolor READ GetGmNameTextColor WRITE SetGmNameTextColor)

  public:
    explicit CDeviceKeyButtonUI(QWidget* parent = nullptr);

    QString GetLightImage() const { return m_lightImage; }
    void SetLightImage(const QString& image);
    QString GetKeySetImage() const { return m_keySetImage; }
    void SetKeySetImage(const QString& image);
    /// Text colour of the assigned function's name, "#AARRGGBB".
    QString GetGmNameTextColor() const { return m_gmNameTextColor; }
    void SetGmNameTextColor(const QString& color);

    bool GetLightFlag() const { return m_lightFlag; }
    void SetLightFlag(bool on);
    QColor GetLightColor() const { return m_lightColor; }
    void SetLightColor(const QColor& color);
    bool IsKeySetImageShown() const { return m_showKeySetImage; }
    void ShowKeySetImage(bool show);

    /// Selected by the selection rectangle (drawn with the skin's "selected" state).
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected);

    /// Times the face was drawn by the style (tests check that a colour change costs none).
    int FaceRenders() const { return m_faceRenders; }

    /// Drawn by its picture panel from now on (or again by itself): it receives no paint events.
    void SetPaintedByPanel(bool byPanel);
    bool IsPaintedByPanel() const { return m_paintedByPanel; }
    /// Draws the key (face, light, key-set image) in its own coordinates on `painter`, whose
    /// device has the pixel ratio `ratio`.
    void PaintKey(QPainter& painter, qreal ratio);
    /// The button's face as the style draws it at `ratio`, drawn again only when something it
    /// depends on changed (FaceRenders counts those).
    const QPixmap& Face(qreal ratio);
    /// Forgets the face's picture (its panel went off the screen); Face draws it again.
    void ReleaseFace();
    /// What goes over the face: the light, then the key-set image.
    void PaintOverFace(QPainter& painter, qreal ratio);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    /// What the face drawn by the style depends on beyond the style sheet itself.
    struct FaceState
    {
        QSize size;
        qreal ratio = 0;
        bool hovered = false;
        bool down = false;
        bool enabled = false;
        bool checked = false;
        QString text;
        bool operator==(const FaceState&) const = default;
    };
    FaceState CurrentFaceState(qreal ratio) const;
    void DrawLight(QPainter& painter, qreal ratio) const;
    /// Asks for the key to be drawn again: on its panel when the panel draws it.
    void RequestRepaint();
    /// Events after which the key may look different (hover, press, state, style, place).
    static bool ChangesLook(QEvent::Type type);
    /// The events after which the cached key face must be drawn again.
    static bool ChangesFace(QEvent::Type type);

    QPixmap m_face;
    FaceState m_faceState;
    bool m_faceValid = false;
    int m_faceRenders = 0;

    QString m_lightImage;
    QString m_keySetImage;
    QString m_gmNameTextColor;
    QColor m_lightColor{Qt::white};
    bool m_lightFlag = false;
    bool m_showKeySetImage = true;
    bool m_selected = false;
    bool m_paintedByPanel = false;
};

} // namespace t47::ui
