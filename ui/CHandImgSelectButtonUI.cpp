/*
 * Button that paints a hand picture over its normal face and maps the skin's cursor names to Qt
 * cursor shapes. A picture larger than the control is cropped from its top-left; a smaller one is
 * stretched over the control. PictureParts computes the source and target rectangles that
 * paintEvent hands to the picture. SetCursorName sets the cursor at once through the name table.
 */
#include "ui/CHandImgSelectButtonUI.h"

#include "ui/CPaintManagerUI.h"
#include "ui/NotifyTypes.h"
#include "ui/SkinPicture.h"

#include <QPainter>

#include <array>
#include <utility>

namespace t47::ui {
namespace {

// Several names share a shape: "icon" gives the arrow, and "size" and "sizeall" both give the
// four-way arrow.
constexpr std::array<std::pair<const char*, Qt::CursorShape>, 16> kCursorShapes{{
    {"arrow", Qt::ArrowCursor},
    {"ibeam", Qt::IBeamCursor},
    {"wait", Qt::WaitCursor},
    {"cross", Qt::CrossCursor},
    {"uparrow", Qt::UpArrowCursor},
    {"size", Qt::SizeAllCursor},
    {"icon", Qt::ArrowCursor},
    {"sizenwse", Qt::SizeFDiagCursor},
    {"sizenesw", Qt::SizeBDiagCursor},
    {"sizewe", Qt::SizeHorCursor},
    {"sizens", Qt::SizeVerCursor},
    {"sizeall", Qt::SizeAllCursor},
    {"no", Qt::ForbiddenCursor},
    {"hand", Qt::PointingHandCursor},
    {"appstarting", Qt::BusyCursor},
    {"help", Qt::WhatsThisCursor},
}};

Qt::CursorShape CursorShapeOf(const QString& name)
{
    // A linear, case-insensitive scan, so "Hand" matches too.
    for (const auto& [cursorName, shape] : kCursorShapes) {
        if (name.compare(QLatin1String(cursorName), Qt::CaseInsensitive) == 0)
            return shape;
    }
    return Qt::ArrowCursor;
}

} // namespace

CHandImgSelectButtonUI::CHandImgSelectButtonUI(QWidget* parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void CHandImgSelectButtonUI::SetHandImage(const QString& image)
{
    m_handImage = image;
    update();
}

void CHandImgSelectButtonUI::SetCursorName(const QString& name)
{
    m_cursorName = name;
    setCursor(CursorShapeOf(name));
}

void CHandImgSelectButtonUI::PictureParts(QSizeF pictureSize, QSize size, QRectF& source, QRectF& target)
{
    // Either side exceeding the control counts; e.g. a 200 × 50 picture on a 100 × 100 control
    // takes the first branch.
    const bool larger = pictureSize.width() > size.width() || pictureSize.height() > size.height();
    if (larger) {
        // In that example the part is 100 × 50 for both source and target, so the picture is cut
        // rather than shrunk, and the control's lower half stays uncovered.
        const QSizeF part(std::min<qreal>(pictureSize.width(), size.width()),
                          std::min<qreal>(pictureSize.height(), size.height()));
        source = QRectF(QPointF(0, 0), part);
        target = QRectF(QPointF(0, 0), part);
    } else {
        // E.g. a 50 × 40 picture on a 100 × 100 control: the whole picture goes to the whole
        // control.
        source = QRectF(QPointF(0, 0), pictureSize);
        target = QRectF(QPointF(0, 0), QSizeF(size));
    }
}

void CHandImgSelectButtonUI::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    const auto picture = SkinPicture::Load(m_handImage);
    // An empty or unloadable picture leaves just the base face.
    if (picture->IsNull())
        return;
    QRectF source;
    QRectF target;
    PictureParts(picture->NaturalSize(), size(), source, target);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    picture->DrawPart(painter, target, source);
}

void CHandImgSelectButtonUI::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    SendNotify(this, notify::kMouseEnter);
}

void CHandImgSelectButtonUI::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    SendNotify(this, notify::kMouseLeave);
}

} // namespace t47::ui
