/*
 * Renders preview frames onto one image and writes it out as PNG. DrawStrip lays the frames out
 * left to right in rows, separated by a one-cell gap, each on a dark panel. Every zone cell is
 * painted with LitKey, its colour blended over an unlit key. SavePng writes through QSaveFile, so
 * the target changes only on commit.
 */
#include "StripImage.h"

#include <QPainter>
#include <QSaveFile>

#include <algorithm>

namespace t47::strip {
namespace {

const QColor kBackground(24, 24, 28);
const QColor kFramePanel(10, 10, 12);
/// An unlit key: dark enough that a dim LED still shows, light enough to see the key's place.
constexpr int kKeyBase = 34;
constexpr int kFrameGapCells = 1;

/// The key as the LED paints it: the colour weighted by its alpha, added to the unlit key.
QColor LitKey(const LightColor& colour)
{
    // For example, red 255 at alpha 128 gives 34 + 255*128/255 = 162, while green 0 gives 34.
    // Alpha 0 leaves every channel at the unlit 34.
    const auto channel = [&](uint8_t value) { return std::min(255, kKeyBase + value * colour.alpha / 255); };
    return QColor(channel(colour.red), channel(colour.green), channel(colour.blue));
}

} // namespace

QImage DrawStrip(const GridLayout& layout, const std::vector<Frame>& frames, int framesPerRow, int cellPixels)
{
    // Frames per row are clamped between 1 and the number of frames, so 10 frames at 4 per row
    // give 3 rows. With no frames there are no rows, and the image is background only.
    const int perRow = std::max(1, std::min<int>(framesPerRow, static_cast<int>(frames.size())));
    const int frameRows = (static_cast<int>(frames.size()) + perRow - 1) / perRow;
    const int gap = kFrameGapCells * cellPixels;
    const int frameWidth = layout.columns * cellPixels;
    const int frameHeight = layout.rows * cellPixels;
    QImage image(gap + perRow * (frameWidth + gap), gap + frameRows * (frameHeight + gap),
                 QImage::Format_RGB32);
    image.fill(kBackground);

    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    // A cell of 14 pixels gives an inset of 1. The panel reaches one inset beyond the frame, and
    // each cell shrinks by one inset on every side, so neighbouring keys show a dark seam.
    const int inset = std::max(1, cellPixels / 8);
    for (size_t index = 0; index < frames.size(); ++index) {
        const int left = gap + static_cast<int>(index % perRow) * (frameWidth + gap);
        const int top = gap + static_cast<int>(index / perRow) * (frameHeight + gap);
        painter.fillRect(left - inset, top - inset, frameWidth + 2 * inset, frameHeight + 2 * inset,
                         kFramePanel);
        const Frame& frame = frames[index];
        for (int row = 0; row < layout.rows; ++row)
            for (int column = 0; column < layout.columns; ++column) {
                const int zone = layout.ZoneAt(column, row);
                // Cells with no zone, or with a zone beyond the frame's colour count, are left as
                // bare panel.
                if (zone < 0 || static_cast<size_t>(zone) >= frame.size())
                    continue;
                painter.setBrush(LitKey(frame[static_cast<size_t>(zone)]));
                painter.drawRect(left + column * cellPixels + inset, top + row * cellPixels + inset,
                                 cellPixels - 2 * inset, cellPixels - 2 * inset);
            }
    }
    return image;
}

bool SavePng(const QImage& image, const std::string& path, std::string& error)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString().toStdString();
        return false;
    }
    if (!image.save(&file, "PNG")) {
        // A failed encode discards the temporary file, so whatever was at the path stays
        // untouched.
        file.cancelWriting();
        error = "the image could not be encoded";
        return false;
    }
    if (!file.commit()) {
        error = file.errorString().toStdString();
        return false;
    }
    return true;
}

} // namespace t47::strip
