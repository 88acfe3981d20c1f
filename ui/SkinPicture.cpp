/*
 * Loads skin pictures and draws them whole or in part. Two process-wide caches work in series:
 * ByName maps a requested name, with the folder it was resolved in, to its picture, and Cache maps
 * a resolved path to its picture, so names that resolve to one file share one picture. Missing or
 * unreadable files are cached too, as empty pictures. ClearCache empties both; pictures already
 * handed out stay alive through their shared_ptr.
 */
#include "ui/SkinPicture.h"

#include "ui/SkinPaths.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace t47::ui {
namespace {

QHash<QString, std::shared_ptr<const SkinPicture>>& Cache()
{
    static QHash<QString, std::shared_ptr<const SkinPicture>> cache;
    return cache;
}

bool IsSvg(const QString& path)
{
    return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

/// Pictures by the name they were asked for, with the skin folder the name was resolved in:
/// a frame asks for the same names again and again.
struct NamedPicture
{
    QString folder;
    std::shared_ptr<const SkinPicture> picture;
};

QHash<QString, NamedPicture>& ByName()
{
    static QHash<QString, NamedPicture> byName;
    return byName;
}

} // namespace

SkinPicture::~SkinPicture() = default;

std::shared_ptr<const SkinPicture> SkinPicture::Load(const QString& name)
{
    const QString folder = SkinFolder();
    // A hit counts only while the skin folder is the one the name was resolved in; otherwise the
    // name is resolved again and its entry replaced.
    if (auto named = ByName().constFind(name); named != ByName().constEnd() && named->folder == folder)
        return named->picture;
    // An empty name is not resolved and loads the empty path, giving an empty picture.
    std::shared_ptr<const SkinPicture> picture = LoadPath(name.isEmpty() ? QString() : ResolveSkinFile(name));
    ByName().insert(name, {folder, picture});
    return picture;
}

std::shared_ptr<const SkinPicture> SkinPicture::LoadPath(const QString& path)
{
    if (auto cached = Cache().constFind(path); cached != Cache().constEnd())
        return cached.value();

    std::shared_ptr<SkinPicture> picture(new SkinPicture);
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        if (IsSvg(path)) {
            auto renderer = std::make_unique<QSvgRenderer>(path);
            // An SVG that fails to parse leaves m_svg null, and a failed raster load leaves
            // m_raster null, so IsNull reports either as empty.
            if (renderer->isValid())
                picture->m_svg = std::move(renderer);
        } else {
            picture->m_raster.load(path);
        }
    }
    Cache().insert(path, picture);
    return picture;
}

void SkinPicture::ClearCache()
{
    Cache().clear();
    ByName().clear();
}

bool SkinPicture::IsNull() const
{
    return !m_svg && m_raster.isNull();
}

QSizeF SkinPicture::NaturalSize() const
{
    if (m_svg)
        return m_svg->defaultSize();
    return m_raster.size();
}

const QImage& SkinPicture::Rendered(QSize size, qreal ratio) const
{
    // Drawn through Draw at full opacity and kept in m_rendered per size and ratio.
    return m_rendered.At(size, ratio, [this](QPainter& painter, const QRectF& area) { Draw(painter, area); });
}

void SkinPicture::Draw(QPainter& painter, const QRectF& target, qreal opacity) const
{
    DrawPart(painter, target, QRectF(QPointF(0, 0), NaturalSize()), opacity);
}

void SkinPicture::DrawPart(QPainter& painter, const QRectF& target, const QRectF& source, qreal opacity) const
{
    if (IsNull() || target.isEmpty() || source.isEmpty())
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_svg) {
        // Map the source rectangle onto the target, then let the renderer draw the whole vector
        // picture clipped to the target, so a part stays sharp at every scale.
        const QSizeF natural = NaturalSize();
        // For example source (10,0,20,20) of a 100x40 picture onto target (0,0,40,40): sx = sy = 2
        // and whole = (-20,0,200,80), so the source part lands exactly on the target.
        const qreal sx = target.width() / source.width();
        const qreal sy = target.height() / source.height();
        const QRectF whole(target.left() - source.left() * sx, target.top() - source.top() * sy,
                           natural.width() * sx, natural.height() * sy);
        // IntersectClip keeps any clip the painter already had; the restore below drops the added
        // one.
        painter.setClipRect(target, Qt::IntersectClip);
        m_svg->render(&painter, whole);
    } else {
        // The raster is scaled from source to target pixels, so enlarged parts blur, unlike the
        // SVG path.
        painter.drawImage(target, m_raster, source);
    }
    painter.restore();
}

} // namespace t47::ui
