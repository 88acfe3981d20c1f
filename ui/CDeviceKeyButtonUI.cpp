#include "ui/CDeviceKeyButtonUI.h"

#include "ui/CPaintManagerUI.h"
#include "ui/CSelectPanelUI.h"
#include "ui/NotifyTypes.h"
#include "ui/SkinColor.h"
#include "ui/SkinPicture.h"
#include "ui/SkinStyle.h"

#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <array>

namespace t47::ui {
namespace {

constexpr char kSelectedState[] = "selected";
constexpr int kLightAlpha = 170; // a light without a picture glows over the key, not hides it
constexpr qreal kLightCornerRadius = 4.0;
constexpr char kLedClass[] = "led";
constexpr QRgb kLedSocketColour = 0xFF5A6273;
constexpr QRgb kLedSocketFill = 0xFF1B1E25;
constexpr qreal kLedSocketInset = 4.5;
/// A lit LED shows at least this share of its colour's full brightness: the dim end of a
/// breathing effect stays a recognisable colour instead of a black dot on a dark picture.
constexpr int kLedLowestValue = 150;

/// A premultiplied pixel with every channel scaled by coverage / 255, rounded as the raster
/// painter rounds its blends.
constexpr QRgb ScaledPixel(QRgb pixel, uint coverage)
{
    QRgb redBlue = (pixel & 0x00FF00FFu) * coverage;
    redBlue = ((redBlue + ((redBlue >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
    QRgb alphaGreen = ((pixel >> 8) & 0x00FF00FFu) * coverage;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0x00FF00FFu) + 0x00800080u) & 0xFF00FF00u;
    return alphaGreen | redBlue;
}

/// The glow of a light without a picture at one size, white where it shows: a rounded rectangle
/// drawn once per key size (a picture has a handful); a frame only fills it with the light's
/// colour. An antialiased rounded rectangle per key and frame would cost far more than the fill.
/// Lights with a picture take the picture's own rendering (SkinPicture::Rendered) the same way.
const QImage& GlowShape(QSize size, qreal ratio)
{
    static SizedImages shapes;
    return shapes.At(size, ratio, [](QPainter& painter, const QRectF& area) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), kLightCornerRadius, kLightCornerRadius);
    });
}

/// The shape in the light's colour (alpha included). Valid until the next call: every key of a
/// frame tints into the same scratch picture, so a frame allocates nothing. Only the shape's
/// alpha counts: each of its 256 values maps to the colour at that coverage, premultiplied as a
/// painter's source-in fill would make it, so a pixel costs one table look-up.
const QImage& TintedLight(const QImage& shape, const QColor& colour)
{
    static QImage scratch;
    if (scratch.size() != shape.size())
        scratch = QImage(shape.size(), QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(shape.devicePixelRatio());
    const bool alphaOnTop =
        shape.format() == QImage::Format_ARGB32_Premultiplied || shape.format() == QImage::Format_ARGB32;
    const QImage source = alphaOnTop ? shape : shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb premultiplied = qPremultiply(colour.rgba());
    std::array<QRgb, 256> tint{};
    for (uint coverage = 0; coverage < tint.size(); ++coverage)
        tint[coverage] = ScaledPixel(premultiplied, coverage);
    // Both pictures are 32-bit and the same size: one run over all their pixels (scanLine()
    // would check for sharing on every line).
    const auto* in = reinterpret_cast<const QRgb*>(source.constBits());
    auto* out = reinterpret_cast<QRgb*>(scratch.bits());
    const qsizetype pixels = source.sizeInBytes() / qsizetype(sizeof(QRgb));
    for (qsizetype i = 0; i < pixels; ++i)
        out[i] = tint[qAlpha(in[i])];
    return scratch;
}

} // namespace

QColor LegibleLedColour(const QColor& colour)
{
    const int value = colour.value();
    if (value == 0 || value >= kLedLowestValue)
        return colour;
    QColor lifted = colour.toHsv();
    lifted.setHsv(lifted.hsvHue(), lifted.hsvSaturation(), kLedLowestValue, colour.alpha());
    return lifted.toRgb();
}

namespace {

} // namespace

CDeviceKeyButtonUI::CDeviceKeyButtonUI(QWidget* parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // The button's own state changes that come without an event of their own.
    connect(this, &QAbstractButton::toggled, this, &CDeviceKeyButtonUI::RequestRepaint);
    connect(this, &QAbstractButton::pressed, this, &CDeviceKeyButtonUI::RequestRepaint);
    connect(this, &QAbstractButton::released, this, &CDeviceKeyButtonUI::RequestRepaint);
}

void CDeviceKeyButtonUI::SetPaintedByPanel(bool byPanel)
{
    if (m_paintedByPanel == byPanel)
        return;
    m_paintedByPanel = byPanel;
    // A widget whose updates are off gets no paint events, yet it is shown, takes the mouse and
    // shows its tool tip as before.
    setUpdatesEnabled(!byPanel);
    RequestRepaint();
}

void CDeviceKeyButtonUI::RequestRepaint()
{
    if (auto* panel = m_paintedByPanel ? qobject_cast<CSelectPanelUI*>(parentWidget()) : nullptr)
        panel->RepaintKey(geometry());
    else
        update();
}

bool CDeviceKeyButtonUI::ChangesLook(QEvent::Type type)
{
    switch (type) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::EnabledChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize:
        return true;
    default:
        return ChangesFace(type);
    }
}

bool CDeviceKeyButtonUI::ChangesFace(QEvent::Type type)
{
    switch (type) {
    case QEvent::StyleChange:
    case QEvent::Polish:
    case QEvent::DynamicPropertyChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::LayoutDirectionChange:
        return true; // a style state ("selected", "remapped", …) or the sheet changed
    default:
        return false;
    }
}

void CDeviceKeyButtonUI::SetLightImage(const QString& image)
{
    m_lightImage = image;
    RequestRepaint();
}

void CDeviceKeyButtonUI::SetKeySetImage(const QString& image)
{
    m_keySetImage = image;
    RequestRepaint();
}

void CDeviceKeyButtonUI::SetGmNameTextColor(const QString& color)
{
    m_gmNameTextColor = color;
    const QColor parsed = ParseSkinColor(color);
    setStyleSheet(parsed.isValid() ? QStringLiteral("color: %1;").arg(parsed.name(QColor::HexArgb))
                                   : QString());
}

void CDeviceKeyButtonUI::SetLightFlag(bool on)
{
    if (m_lightFlag == on)
        return;
    m_lightFlag = on;
    RequestRepaint();
}

void CDeviceKeyButtonUI::SetLightColor(const QColor& color)
{
    m_lightColor = color;
    if (m_lightFlag)
        RequestRepaint();
}

void CDeviceKeyButtonUI::ShowKeySetImage(bool show)
{
    m_showKeySetImage = show;
    RequestRepaint();
}

void CDeviceKeyButtonUI::SetSelected(bool selected)
{
    m_selected = selected;
    m_faceValid = false;
    SetStyleState(this, kSelectedState, selected);
}

bool CDeviceKeyButtonUI::event(QEvent* event)
{
    if (ChangesFace(event->type()))
        m_faceValid = false;
    if (m_paintedByPanel && event->type() == QEvent::Move) {
        // Both the place it left and the place it took.
        if (QWidget* panel = parentWidget()) {
            const auto* move = static_cast<QMoveEvent*>(event);
            panel->update(QRect(move->oldPos(), size()));
            panel->update(geometry());
        }
    }
    const bool handled = QPushButton::event(event);
    if (m_paintedByPanel && ChangesLook(event->type()))
        RequestRepaint();
    return handled;
}

CDeviceKeyButtonUI::FaceState CDeviceKeyButtonUI::CurrentFaceState(qreal ratio) const
{
    return {size(), ratio, underMouse(), isDown(), isEnabled(), isChecked(), text()};
}

void CDeviceKeyButtonUI::ReleaseFace()
{
    m_face = QPixmap();
    m_faceValid = false;
}

const QPixmap& CDeviceKeyButtonUI::Face(qreal ratio)
{
    const FaceState state = CurrentFaceState(ratio);
    if (m_faceValid && state == m_faceState)
        return m_face;
    m_face = QPixmap(state.size * state.ratio);
    m_face.setDevicePixelRatio(state.ratio);
    m_face.fill(Qt::transparent);
    {
        QStylePainter painter(&m_face, this);
        QStyleOptionButton option;
        initStyleOption(&option);
        painter.drawControl(QStyle::CE_PushButton, option);
    }
    m_faceState = state;
    m_faceValid = true;
    ++m_faceRenders;
    return m_face;
}

void CDeviceKeyButtonUI::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    PaintKey(painter, devicePixelRatioF());
}

void CDeviceKeyButtonUI::PaintKey(QPainter& painter, qreal ratio)
{
    painter.drawPixmap(0, 0, Face(ratio));
    PaintOverFace(painter, ratio);
}

void CDeviceKeyButtonUI::PaintOverFace(QPainter& painter, qreal ratio)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_lightFlag)
        DrawLight(painter, ratio);
    if (m_showKeySetImage && !m_keySetImage.isEmpty())
        SkinPicture::Load(m_keySetImage)->Draw(painter, rect());
}

void CDeviceKeyButtonUI::DrawLight(QPainter& painter, qreal ratio) const
{
    // Most keys have no picture of their own: they need no look-up (a frame asks for every key).
    auto picture = m_lightImage.isEmpty() ? nullptr : SkinPicture::Load(m_lightImage);
    if (picture == nullptr || picture->IsNull()) {
        // No picture: the light glows over the whole key, letting the cap show through.
        QColor glow = m_lightColor;
        glow.setAlpha(kLightAlpha);
        painter.drawImage(QPointF(0, 0), TintedLight(GlowShape(size(), ratio), glow));
        return;
    }
    const bool led = property("skinclass").toString() == QLatin1String(kLedClass);
    if (led) {
        // An LED's socket stays visible when the LED is dark (an effect's low point, "off"), so
        // that the lit zones can be found on the picture at every moment.
        painter.setPen(QPen(QColor(kLedSocketColour), 1.2));
        painter.setBrush(QColor(kLedSocketFill));
        painter.drawEllipse(QRectF(rect()).adjusted(kLedSocketInset, kLedSocketInset, -kLedSocketInset,
                                                    -kLedSocketInset));
        if (LegibleLedColour(m_lightColor).value() == 0)
            return; // dark: the socket alone
    }
    // Tint the picture: keep its shape (alpha), take the light's colour.
    painter.drawImage(QPointF(0, 0),
                      TintedLight(picture->Rendered(size(), ratio), LegibleLedColour(m_lightColor)));
}

void CDeviceKeyButtonUI::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPushButton::mouseDoubleClickEvent(event); // presses the button, as a second click does
    if (isEnabled() && rect().contains(event->position().toPoint()))
        SendNotify(this, notify::kDbClick);
}

} // namespace t47::ui
