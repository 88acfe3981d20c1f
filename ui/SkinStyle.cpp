/*
 * Gives the whole application the skin's look and lets code mark controls for the style sheet.
 * ApplySkinStyle reads the sheet through SkinStyleSheet and, only when it has text, sets the
 * Fusion style, the palette, the font and the sheet. SetStyleClass and SetStyleState change a
 * dynamic property and re-polish the control, so the sheet's property selectors are evaluated
 * again for it.
 */
#include "ui/SkinStyle.h"

#include "ui/SkinPaths.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QWidget>

namespace t47::ui {
namespace {

// The skin's colours for what the style sheet does not reach (custom drawing reads the palette).
constexpr QRgb kWindowColor = 0xFF121419;
constexpr QRgb kPanelColor = 0xFF1A1D24;
constexpr QRgb kControlColor = 0xFF232730;
constexpr QRgb kTextColor = 0xFFE7E9EE;
constexpr QRgb kDisabledTextColor = 0xFF5C626E;
constexpr QRgb kAccentColor = 0xFF0099FF;

// Colours are QRgb values in AARRGGBB order; custom drawing and roles the sheet leaves alone read
// them.
QPalette SkinPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor::fromRgba(kWindowColor));
    palette.setColor(QPalette::WindowText, QColor::fromRgba(kTextColor));
    palette.setColor(QPalette::Base, QColor::fromRgba(kPanelColor));
    palette.setColor(QPalette::AlternateBase, QColor::fromRgba(kControlColor));
    palette.setColor(QPalette::Text, QColor::fromRgba(kTextColor));
    palette.setColor(QPalette::Button, QColor::fromRgba(kControlColor));
    palette.setColor(QPalette::ButtonText, QColor::fromRgba(kTextColor));
    palette.setColor(QPalette::Highlight, QColor::fromRgba(kAccentColor));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor::fromRgba(kControlColor));
    palette.setColor(QPalette::ToolTipText, QColor::fromRgba(kTextColor));
    // Setting a role without a group sets it in every group, so only these three text roles differ
    // when disabled.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor::fromRgba(kDisabledTextColor));
    return palette;
}

QFont SkinFont()
{
    QFont font;
    // The families are tried in this order when the font is matched.
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    // A pixel size, not points, so the text height does not follow the screen's dots per inch.
    font.setPixelSize(13);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

QString SkinStyleSheet()
{
    // With no skin folder ResolveSkinFile yields an empty path, the open fails and the result is
    // empty.
    QFile file(ResolveSkinFile(QLatin1String(kThemeFile)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString sheet = QString::fromUtf8(file.readAll());
    // Every occurrence is replaced; the folder is the cleaned path SkinFolder found.
    sheet.replace(QLatin1String("${SKIN}"), SkinFolder());
    return sheet;
}

bool ApplySkinStyle(QApplication& app)
{
    const QString sheet = SkinStyleSheet();
    // An empty file counts as missing: nothing about the application changes and false is
    // returned.
    if (sheet.isEmpty())
        return false;
    // Fusion draws every control from the palette and the sheet alike on every platform, so the
    // skin looks the same everywhere.
    app.setStyle(QStringLiteral("Fusion"));
    app.setPalette(SkinPalette());
    app.setFont(SkinFont());
    app.setStyleSheet(sheet);
    return true;
}

void SetStyleClass(QWidget* control, const QString& styleClass)
{
    SetStyleState(control, kStyleClassProperty, styleClass);
}

QString GetStyleClass(const QWidget* control)
{
    // A null control has no class and gives an empty string.
    return control != nullptr ? control->property(kStyleClassProperty).toString() : QString();
}

void SetStyleState(QWidget* control, const char* property, const QVariant& value)
{
    // A null control is ignored, and an unchanged value skips the costly re-polish.
    if (control == nullptr || control->property(property) == value)
        return;
    control->setProperty(property, value);
    // Property selectors are matched when a widget is polished, so unpolish and polish apply the
    // sheet for the new value; update repaints it.
    control->style()->unpolish(control);
    control->style()->polish(control);
    control->update();
}

} // namespace t47::ui
