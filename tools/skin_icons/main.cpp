// t47-skin-icons: renders the skin's small raster pictures from the vector art below: the device
// tab icons ("common/device_ico/<kind>_device_<state>.png") and the power widget's pictures
// ("power/*.png"). The PNGs are committed under data/skin; run this after changing the art.
//
//   t47-skin-icons <skin folder>

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// Line glyphs of the device kinds on a 24 × 24 grid, drawn with the colour "%1".
struct Glyph
{
    // The start of each tab icon's file name, placed before a TabState suffix under
    // common/device_ico/.
    const char* prefix;
    // An SVG fragment without the <svg> element. Every "%1" in it becomes the state's colour in
    // TabIcon.
    const char* body;
};

// Each glyph is crossed with each of the four kTabStates, so main writes 5 × 4 = 20 tab icons.
constexpr std::array<Glyph, 5> kGlyphs = {{
    {"kb",
     R"(<rect x="1.8" y="6" width="20.4" height="12.4" rx="2.4" fill="none" stroke="%1" stroke-width="1.6"/>
              <g fill="%1"><rect x="4.4" y="8.6" width="2" height="2" rx="0.5"/><rect x="7.6" y="8.6" width="2" height="2" rx="0.5"/>
              <rect x="10.8" y="8.6" width="2" height="2" rx="0.5"/><rect x="14" y="8.6" width="2" height="2" rx="0.5"/>
              <rect x="17.2" y="8.6" width="2" height="2" rx="0.5"/><rect x="5.8" y="11.6" width="2" height="2" rx="0.5"/>
              <rect x="9" y="11.6" width="2" height="2" rx="0.5"/><rect x="12.2" y="11.6" width="2" height="2" rx="0.5"/>
              <rect x="15.4" y="11.6" width="2" height="2" rx="0.5"/><rect x="7" y="14.6" width="10" height="1.8" rx="0.6"/></g>)"},
    {"ms",
     R"(<rect x="6.2" y="2" width="11.6" height="20" rx="5.8" fill="none" stroke="%1" stroke-width="1.6"/>
              <path d="M12 2.4v6.4M6.4 9.6h11.2" fill="none" stroke="%1" stroke-width="1.4"/>
              <rect x="11.1" y="4.6" width="1.8" height="3.2" rx="0.9" fill="%1"/>)"},
    {"hard_mp",
     R"(<rect x="1.8" y="5" width="20.4" height="14" rx="2.6" fill="none" stroke="%1" stroke-width="1.6"/>
              <path d="M4.6 7.8h14.8M4.6 16.2h14.8" fill="none" stroke="%1" stroke-width="1" stroke-dasharray="1.6 1.2"/>
              <circle cx="16.4" cy="12" r="2.2" fill="none" stroke="%1" stroke-width="1.2"/>)"},
    {"hd", R"(<path d="M4.4 14.6v-2.8a7.6 7.6 0 0 1 15.2 0v2.8" fill="none" stroke="%1" stroke-width="1.6"/>
              <rect x="3" y="13" width="4.4" height="7.4" rx="1.6" fill="none" stroke="%1" stroke-width="1.6"/>
              <rect x="16.6" y="13" width="4.4" height="7.4" rx="1.6" fill="none" stroke="%1" stroke-width="1.6"/>)"},
    {"unknow", R"(<rect x="4" y="3" width="16" height="18" rx="3" fill="none" stroke="%1" stroke-width="1.6"/>
              <path d="M9.6 9.6a2.4 2.4 0 1 1 3.4 2.2c-.7.3-1 .8-1 1.5v.7" fill="none" stroke="%1" stroke-width="1.5" stroke-linecap="round"/>
              <circle cx="12" cy="17" r="1" fill="%1"/>)"},
}};

// The mark of a device taking part in synchronised lighting: two arrows in a circle.
constexpr char kSynchroBadge[] =
    R"(<circle cx="19" cy="19" r="4.6" fill="#3DD68C" stroke="#121419" stroke-width="1"/>
    <path d="M16.9 18.4a2.2 2.2 0 0 1 3.9 -.9M21.1 19.6a2.2 2.2 0 0 1 -3.9 .9" fill="none" stroke="#0B1410" stroke-width="1"/>
    <path d="M20.9 16.4v1.4h-1.4M17.1 21.6v-1.4h1.4" fill="none" stroke="#0B1410" stroke-width="1"/>)";

// One look of a device tab. It supplies the file name ending, the stroke colour and whether the
// synchronised-lighting badge is drawn.
struct TabState
{
    // Appended to Glyph::prefix. For example, "kb" with "_device_selected.png" gives
    // common/device_ico/kb_device_selected.png.
    const char* suffix;
    // Replaces every %1 in the glyph body. The badge keeps its own fixed colours.
    const char* colour;
    // When true, kSynchroBadge is appended after the glyph, so it paints over the glyph's lower
    // right corner.
    bool synchro;
};

// Two colours (normal and selected), each with and without the badge.
constexpr std::array<TabState, 4> kTabStates = {{
    {"_device_normal.png", "#9AA1AD", false},
    {"_device_selected.png", "#33ADFF", false},
    {"_device_synchro_normal.png", "#9AA1AD", true},
    {"_device_synchro_selected.png", "#33ADFF", true},
}};

// Pictures of the power widget, each on its own grid.
struct Picture
{
    // The path relative to the skin folder. Render creates the "power" subfolder if needed.
    const char* file;
    // The output size in pixels. The 24-unit viewBox is scaled onto the whole image, so a 44-pixel
    // picture draws each unit at about 1.83 px.
    int width;
    int height;
    const char* svg; ///< the content of the <svg> element, with its viewBox
};

// Unlike the tab icons, these have fixed colours and no "%1" placeholder, so they are used as
// written.
constexpr std::array<Picture, 9> kPowerPictures = {{
    // Charged and on the cable: a plug with a tick.
    {"power/powered.png", 44, 44,
     R"(viewBox="0 0 24 24"><g fill="none" stroke="#3DD68C" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round">
        <path d="M9 3v4M15 3v4M6.5 7h11v3.5a5.5 5.5 0 0 1 -11 0z M12 16v5"/></g>)"},
    // Charging on the cable: a bolt.
    {"power/powering.png", 44, 44,
     R"(viewBox="0 0 24 24"><path d="M13.6 2.5 5.8 13.4h5.4l-1.2 8.1 8.2 -11.4h-5.6z" fill="#F5B83D"/>)"},
    // Charging while on the receiver: a battery with a bolt (shown without the level bar).
    {"power/wuxian_powering.png", 44, 44,
     R"(viewBox="0 0 24 24"><rect x="2" y="7" width="18" height="10" rx="2.2" fill="none" stroke="#33ADFF" stroke-width="1.6"/>
        <rect x="20.6" y="10" width="1.8" height="4" rx="0.8" fill="#33ADFF"/>
        <path d="M11.9 8.6 7.8 12.6h3l-.8 2.8 4.3 -4.1h-3.1z" fill="#33ADFF"/>)"},
    // On battery: the plug pulled.
    {"power/power.png", 44, 44,
     R"(viewBox="0 0 24 24"><g fill="none" stroke="#9AA1AD" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round">
        <path d="M9 3v4M15 3v4M6.5 7h11v3.5a5.5 5.5 0 0 1 -11 0z M12 16v5"/><path d="M4 20 20 4" stroke="#5C626E"/></g>)"},
    // The phone on the pad's charger.
    {"power/Phone_type_iphone.png", 40, 40,
     R"(viewBox="0 0 24 24"><rect x="6.5" y="2.5" width="11" height="19" rx="2.8" fill="none" stroke="#33ADFF" stroke-width="1.5"/>
        <rect x="9.8" y="3.9" width="4.4" height="1.6" rx="0.8" fill="#33ADFF"/><path d="M10 19h4" stroke="#33ADFF" stroke-width="1.2" stroke-linecap="round"/>)"},
    {"power/Phone_type_samsung.png", 40, 40,
     R"(viewBox="0 0 24 24"><rect x="6.5" y="2.5" width="11" height="19" rx="1.8" fill="none" stroke="#33ADFF" stroke-width="1.5"/>
        <circle cx="12" cy="5" r="0.9" fill="#33ADFF"/>)"},
    {"power/Phone_type_other.png", 40, 40,
     R"(viewBox="0 0 24 24"><rect x="6.5" y="2.5" width="11" height="19" rx="2.2" fill="none" stroke="#33ADFF" stroke-width="1.5"/>
        <path d="M12.6 7.5 9.8 12.4h2.4l-.8 4 3 -5h-2.4z" fill="#33ADFF"/>)"},
    {"power/Phone_type_no_device.png", 40, 40,
     R"(viewBox="0 0 24 24"><rect x="6.5" y="2.5" width="11" height="19" rx="2.2" fill="none" stroke="#5C626E" stroke-width="1.5" stroke-dasharray="2.2 1.6"/>)"},
    // The 2.4 GHz link of the mouse.
    {"power/wuxian_logo.png", 32, 32,
     R"(viewBox="0 0 24 24"><g fill="none" stroke="#33ADFF" stroke-width="1.8" stroke-linecap="round">
        <path d="M4.5 9.5a10.6 10.6 0 0 1 15 0M7.4 12.6a6.4 6.4 0 0 1 9.2 0M10.2 15.6a2.4 2.4 0 0 1 3.6 0"/></g><circle cx="12" cy="18.6" r="1.3" fill="#33ADFF"/>)"},
}};

// Rasterises one SVG document at width × height and saves it to path, creating missing folders
// first. It reports the problem on stderr and returns false for art QSvgRenderer cannot parse or a
// file that cannot be written.
bool Render(const QByteArray& svg, int width, int height, const QString& path)
{
    QSvgRenderer renderer(svg);
    // An unparsable document would otherwise still save a blank transparent PNG without any
    // warning.
    if (!renderer.isValid()) {
        std::fprintf(stderr, "invalid art for %s\n", qPrintable(path));
        return false;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised; clearing to transparent leaves the areas the art
    // does not cover see-through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // render() with no target rectangle scales the viewBox to fill the whole painter device, which
    // is why one 24-unit grid serves every output size.
    renderer.render(&painter);
    // The painter must be finished with the image before it is saved, or the save could miss what
    // was drawn.
    painter.end();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Builds a complete 24 × 24 SVG for one glyph in one tab state and returns it as UTF-8 bytes for
// QSvgRenderer.
QByteArray TabIcon(const Glyph& glyph, const TabState& state)
{
    QString svg = QStringLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)");
    svg += QString::fromLatin1(glyph.body).arg(QLatin1String(state.colour));
    // Appended after the glyph, so SVG paint order puts the badge on top.
    if (state.synchro)
        svg += QLatin1String(kSynchroBadge);
    svg += QStringLiteral("</svg>");
    return svg.toUtf8();
}

} // namespace

int main(int argc, char** argv)
{
    // Created first and kept for the whole run, so Qt's GUI classes (QImage, QPainter,
    // QSvgRenderer) have their application object.
    QGuiApplication app(argc, argv);
    // "--help" is a question, never the name of a folder to write into.
    const bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    // Exit status is 0 for help, and 2 for any other argument count than exactly one folder.
    if (help || argc != 2) {
        std::fprintf(help ? stdout : stderr, "usage: t47-skin-icons <skin folder>\n");
        return help ? 0 : 2;
    }
    // fromLocal8Bit decodes the folder name as the shell passed it.
    const QDir skin(QString::fromLocal8Bit(argv[1]));
    // The tab icons are drawn at 56 × 56 pixels from their 24-unit grid.
    constexpr int kTabIconSize = 56;
    bool ok = true;
    for (const Glyph& glyph : kGlyphs)
        for (const TabState& state : kTabStates) {
            const QString file = QStringLiteral("common/device_ico/") + QLatin1String(glyph.prefix) +
                                 QLatin1String(state.suffix);
            // Render is called before "&& ok", so a failed picture does not stop the rest. All 29
            // files are attempted and any failure makes the exit status 1.
            ok = Render(TabIcon(glyph, state), kTabIconSize, kTabIconSize, skin.filePath(file)) && ok;
        }
    for (const Picture& picture : kPowerPictures) {
        // Picture::svg begins with its viewBox attribute and ends with its content, so this yields
        // a full <svg ... viewBox="0 0 24 24">…</svg>. With no width or height, the viewBox alone
        // sets the scale.
        const QByteArray svg =
            QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" )") + picture.svg + "</svg>";
        ok = Render(svg, picture.width, picture.height, skin.filePath(QLatin1String(picture.file))) && ok;
    }
    return ok ? 0 : 1;
}
