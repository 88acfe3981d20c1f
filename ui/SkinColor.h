#pragma once
// Colours written in the skin's notation: "#AARRGGBB" (alpha first) or "#RRGGBB".

#include <QColor>
#include <QString>

namespace t47::ui {

/// The colour of `text`, or an invalid colour when it is not in the skin's notation.
inline QColor ParseSkinColor(const QString& text)
{
    const QString hex = text.trimmed();
    if (!hex.startsWith(QLatin1Char('#')) || (hex.size() != 9 && hex.size() != 7))
        return {};
    bool ok = false;
    const uint value = hex.mid(1).toUInt(&ok, 16);
    if (!ok)
        return {};
    if (hex.size() == 7)
        return QColor::fromRgb(value | 0xFF000000u);
    return QColor::fromRgba(value); // QRgb is AARRGGBB as well
}

/// The colour of a 32-bit ARGB value.
inline QColor ColorFromArgb(quint32 argb)
{
    return QColor::fromRgba(argb);
}

} // namespace t47::ui
