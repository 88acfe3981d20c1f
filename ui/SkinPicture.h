#pragma once
// Pictures of the skin (SVG drawn as vectors at any scale, PNG and other raster formats), cached by file.

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPair>
#include <QSize>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class QSvgRenderer;

namespace t47::ui {

/// Transparent images of one drawing, each made once per size (logical pixels) and pixel ratio:
/// what a frame draws many times (a light's shape) is drawn once and then only copied.
class SizedImages
{
  public:
    /// The image at `size` and `ratio`; the first time, `draw(painter, rectangle)` paints it
    /// antialiased into the image's logical rectangle.
    template <class Draw> const QImage& At(QSize size, qreal ratio, Draw draw)
    {
        const QPair<QSize, qreal> key{size, ratio};
        if (auto found = m_images.constFind(key); found != m_images.constEnd())
            return *found;
        QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        painter.end();
        return *m_images.insert(key, image);
    }

  private:
    QHash<QPair<QSize, qreal>, QImage> m_images;
};

class SkinPicture
{
  public:
    /// The picture named by a skin-relative path or an absolute path; an empty picture when the
    /// file is missing or unreadable (drawing it does nothing).
    static std::shared_ptr<const SkinPicture> Load(const QString& name);

    /// Drops every cached picture (after the skin folder changed).
    static void ClearCache();

    ~SkinPicture();

    bool IsNull() const;
    /// Size in logical pixels (the SVG's default size or the raster image's size).
    QSizeF NaturalSize() const;

    /// Draws the whole picture into `target`.
    void Draw(QPainter& painter, const QRectF& target, qreal opacity = 1.0) const;

    /// The whole picture drawn at `size` (logical pixels) on a transparent image of pixel ratio
    /// `ratio`; drawn once per size and kept with the picture, so a skin reloaded brings new ones.
    const QImage& Rendered(QSize size, qreal ratio) const;

    /// Draws the part `source` (in picture pixels) of the picture into `target`.
    void DrawPart(QPainter& painter, const QRectF& target, const QRectF& source, qreal opacity = 1.0) const;

  private:
    SkinPicture() = default;
    /// The picture of a resolved path, from the cache or from the file.
    static std::shared_ptr<const SkinPicture> LoadPath(const QString& path);

    std::unique_ptr<QSvgRenderer> m_svg;
    QImage m_raster;
    mutable SizedImages m_rendered;
};

} // namespace t47::ui
