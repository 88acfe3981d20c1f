#include "ui/CSelectPanelUI.h"

#include "ui/CDeviceKeyButtonUI.h"
#include "ui/CPaintManagerUI.h"
#include "ui/FreedMemory.h"
#include "ui/NotifyTypes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace t47::ui {
namespace {

// The selection rectangle, drawn above the keys and transparent to the mouse.
class SelectionBand : public QWidget
{
  public:
    explicit SelectionBand(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("qt_selection_band"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor accent = palette().color(QPalette::Highlight);
        QColor fill = accent;
        fill.setAlpha(48);
        painter.fillRect(rect(), fill);
        painter.setPen(QPen(accent, 1, Qt::DashLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

CSelectPanelUI::CSelectPanelUI(QWidget* parent) : QWidget(parent), m_band(new SelectionBand(this))
{
    setAttribute(Qt::WA_StyledBackground);
}

void CSelectPanelUI::KeepOpaque()
{
    // Every pixel comes from the backdrop picture, so nothing under the panel needs repainting.
    // The style sheet style clears the flag whenever it polishes a widget whose own background
    // is not opaque (rounded corners, a transparent colour): set it again after each polish.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CSelectPanelUI::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Polish)
        KeepOpaque();
    return handled;
}

QList<CDeviceKeyButtonUI*> CSelectPanelUI::GetSelectedKeys() const
{
    QList<CDeviceKeyButtonUI*> selected;
    for (CDeviceKeyButtonUI* key : findChildren<CDeviceKeyButtonUI*>()) {
        if (key->IsSelected())
            selected.append(key);
    }
    return selected;
}

void CSelectPanelUI::ClearSelection()
{
    for (CDeviceKeyButtonUI* key : findChildren<CDeviceKeyButtonUI*>())
        key->SetSelected(false);
}

void CSelectPanelUI::childEvent(QChildEvent* event)
{
    // Key buttons are added while the layout is built; their presses may start a drag.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    if (event->added() || event->removed())
        m_paintedKeysKnown = false;
    // A key is a key button only once it is built: take it over when it is polished (before it
    // is first shown), or at the next paint.
    if (event->polished()) {
        if (auto* key = qobject_cast<CDeviceKeyButtonUI*>(event->child()))
            key->SetPaintedByPanel(true);
    }
    QWidget::childEvent(event);
}

const QList<QPointer<CDeviceKeyButtonUI>>& CSelectPanelUI::PaintedKeys()
{
    if (!m_paintedKeysKnown) {
        m_paintedKeysKnown = true;
        m_paintedKeys.clear();
        for (QObject* child : children()) {
            if (auto* key = qobject_cast<CDeviceKeyButtonUI*>(child)) {
                key->SetPaintedByPanel(true);
                m_paintedKeys.append(key);
            }
        }
    }
    return m_paintedKeys;
}

void CSelectPanelUI::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        m_backdropValid = false;
    if (event->type() == QEvent::StyleChange)
        KeepOpaque();
    QWidget::changeEvent(event);
}

CSelectPanelUI::BackdropPlace CSelectPanelUI::CurrentBackdropPlace() const
{
    const QWidget* top = window();
    return {mapTo(top, QPoint(0, 0)), top->size(), size(), devicePixelRatioF()};
}

const QPixmap& CSelectPanelUI::Backdrop()
{
    const BackdropPlace place = CurrentBackdropPlace();
    if (m_backdropValid && place == m_backdropPlace)
        return m_backdrop;
    m_backdrop = QPixmap(place.size * place.ratio);
    m_backdrop.setDevicePixelRatio(place.ratio);
    m_backdrop.fill(Qt::transparent);
    // Each widget under the panel, from the window down, draws its own background and paint
    // event into the picture; their other children (and so this panel's keys) stay out.
    QList<QWidget*> under;
    for (QWidget* w = parentWidget(); w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget())
        under.prepend(w);
    for (QWidget* w : std::as_const(under))
        w->render(&m_backdrop, QPoint(), QRegion(QRect(mapTo(w, QPoint(0, 0)), size())),
                  QWidget::DrawWindowBackground);
    {
        QPainter painter(&m_backdrop);
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
    m_backdropPlace = place;
    m_backdropValid = true;
    ++m_backdropRenders;
    return m_backdrop;
}

const QPixmap& CSelectPanelUI::Layer(const QRegion& painting)
{
    const QPixmap& backdrop = Backdrop();
    const qreal ratio = backdrop.devicePixelRatio();
    const QList<QPointer<CDeviceKeyButtonUI>>& keys = PaintedKeys();
    bool whole = m_layerBackdrop != m_backdropRenders || m_composed.size() != keys.size();
    if (whole)
        m_composed = QList<ComposedKey>(keys.size());
    QRegion stale;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        CDeviceKeyButtonUI* key = keys[i].data();
        ComposedKey now;
        if (key != nullptr && !key->isHidden()) {
            key->Face(ratio); // draws it again if its state changed
            now = {key->geometry(), key->FaceRenders(), true};
        }
        ComposedKey& was = m_composed[i];
        if (now == was)
            continue;
        if (was.shown)
            stale += was.geometry;
        if (now.shown)
            stale += now.geometry;
        was = now;
    }
    if (!whole && stale.isEmpty())
        return m_layer;
    if (whole) {
        m_layer = backdrop.copy();
        m_layerBackdrop = m_backdropRenders;
        stale = QRegion(rect());
    }
    QPainter painter(&m_layer);
    painter.setClipRegion(stale);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(0, 0, backdrop);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (m_composed[i].shown && stale.intersects(m_composed[i].geometry))
            painter.drawPixmap(m_composed[i].geometry.topLeft(), keys[i]->Face(ratio));
    }
    painter.end();
    // A face that changed without asking for a repaint of its place (a label set while the
    // picture was hidden) is shown at the next paint.
    const QRegion missed = stale - painting;
    if (!missed.isEmpty())
        update(missed);
    return m_layer;
}

void CSelectPanelUI::paintEvent(QPaintEvent* event)
{
    ++m_paintPasses;
    m_lastPaintRegion = event->region();
    QPainter painter(this);
    m_keyRepaintBounds = QRect();
    m_keyRepaintCount = 0;
    const QPixmap& layer = Layer(event->region());
    const qreal ratio = layer.devicePixelRatio();
    for (const QRect& area : event->region()) {
        const QRectF source(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio);
        painter.drawPixmap(QRectF(area), layer, source);
    }
    for (const QPointer<CDeviceKeyButtonUI>& key : PaintedKeys()) {
        if (key.isNull() || key->isHidden() || !event->region().intersects(key->geometry()))
            continue;
        // A key draws inside its own rectangle (light and key-set image are its size): no clip.
        painter.translate(key->pos());
        key->PaintOverFace(painter, ratio);
        painter.translate(-key->pos());
    }
}

void CSelectPanelUI::hideEvent(QHideEvent* event)
{
    // Off the screen (another device's page, the window minimised or closed to the tray) the
    // pictures are only memory, megabytes for a keyboard. Showing the panel again costs one
    // rendering of what lies under it.
    ReleasePictures();
    QWidget::hideEvent(event);
}

void CSelectPanelUI::ReleasePictures()
{
    if (m_backdrop.isNull() && m_layer.isNull())
        return;
    m_backdrop = QPixmap();
    m_backdropValid = false;
    m_layer = QPixmap();
    m_layerBackdrop = -1;
    m_composed.clear();
    for (const QPointer<CDeviceKeyButtonUI>& key : PaintedKeys()) {
        if (!key.isNull())
            key->ReleaseFace();
    }
    ReturnFreedMemorySoon();
}

void CSelectPanelUI::RepaintKey(const QRect& rect)
{
    constexpr int kSeparateRepaints = 8;
    m_keyRepaintBounds |= rect;
    // Past a few, the bounding rectangle takes in the rectangles asked for so far.
    update(++m_keyRepaintCount <= kSeparateRepaints ? rect : m_keyRepaintBounds);
}

void CSelectPanelUI::BeginPress(QPoint at)
{
    m_origin = at;
    m_pressed = true;
    m_dragging = false;
}

void CSelectPanelUI::DragTo(QPoint at)
{
    m_dragging = true;
    m_selection = QRect(m_origin, at).normalized();
    m_band->setGeometry(m_selection);
    m_band->raise();
    m_band->show();
}

bool CSelectPanelUI::EndPress()
{
    const bool dragged = m_dragging;
    m_pressed = false;
    m_dragging = false;
    m_pressedOnKey = false;
    m_band->hide();
    if (dragged) {
        ApplySelection();
        SendNotify(this, notify::kClickSelectEnd);
    }
    return dragged;
}

bool CSelectPanelUI::eventFilter(QObject* watched, QEvent* event)
{
    auto* key = qobject_cast<CDeviceKeyButtonUI*>(watched);
    if (key == nullptr || key->parentWidget() != this)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return FilterKeyEvent(key, static_cast<QMouseEvent*>(event));
    default:
        return QWidget::eventFilter(watched, event);
    }
}

bool CSelectPanelUI::FilterKeyEvent(QWidget* key, QMouseEvent* event)
{
    const QPoint at = key->mapTo(this, event->position().toPoint());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton && isEnabled()) {
            BeginPress(at);
            m_pressedOnKey = true;
        }
        return false; // the key still sees its press: a click without a drag is its own
    case QEvent::MouseMove:
        if (!m_pressed || !m_pressedOnKey || !(event->buttons() & Qt::LeftButton))
            return false;
        if (!m_dragging && (at - m_origin).manhattanLength() < QApplication::startDragDistance())
            return false;
        if (!m_dragging) {
            // From here on it is a drag: the key is released without clicking.
            if (auto* button = qobject_cast<QAbstractButton*>(key))
                button->setDown(false);
        }
        DragTo(at);
        return true;
    case QEvent::MouseButtonRelease:
        if (event->button() != Qt::LeftButton || !m_pressed || !m_pressedOnKey)
            return false;
        // After a drag the key is no longer down, so the release does not click it.
        EndPress();
        return false;
    default:
        return false;
    }
}

void CSelectPanelUI::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    BeginPress(event->position().toPoint());
    m_pressedOnKey = false;
    event->accept();
}

void CSelectPanelUI::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    DragTo(event->position().toPoint());
    event->accept();
}

void CSelectPanelUI::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    EndPress();
}

void CSelectPanelUI::ApplySelection()
{
    for (CDeviceKeyButtonUI* key : findChildren<CDeviceKeyButtonUI*>()) {
        // A hidden key (one the device does not have) is never picked up by the rectangle.
        const QRect keyRect(key->mapTo(this, QPoint(0, 0)), key->size());
        key->SetSelected(key->isVisibleTo(this) && keyRect.intersects(m_selection));
    }
    update();
}

} // namespace t47::ui
