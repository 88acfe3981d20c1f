#include "app/FontTable.h"

#include <QApplication>

namespace t47 {

QFont FontTable::Make(const QString& face, int pixelSize) const
{
    QFont font = QApplication::font();
    QStringList families{face};
    for (const QString& family : fallbacks_ + font.families())
        if (!families.contains(family))
            families.append(family);
    font.setFamilies(families);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setUnderline(false);
    font.setBold(false);
    return font;
}

void FontTable::Rebuild(const QString& face)
{
    fonts_.clear();
    for (const SharedFontEntry& entry : kSharedFonts) {
        QFont font = Make(face, entry.pixelSize);
        font.setUnderline(entry.underline);
        font.setBold(entry.bold);
        fonts_.emplace(entry.id, font);
    }
    // The style sheet sizes the text of styled controls; the application font keeps its size
    // (the default size when it has none in pixels) and moves to the face.
    const int size =
        QApplication::font().pixelSize() > 0 ? QApplication::font().pixelSize() : kDefaultFontSize;
    QApplication::setFont(Make(face, size));
    ++rebuilds_;
}

QFont FontTable::Font(int id) const
{
    const auto it = fonts_.find(id);
    return it != fonts_.end() ? it->second : QApplication::font();
}

} // namespace t47
