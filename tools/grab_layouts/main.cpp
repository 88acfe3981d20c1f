// t47_grab_layouts: renders the skin's layouts and menus to PNG files for review.
//
//   t47_grab_layouts [--out DIR] [--scale N]... [--lang FILE] [--data DIR] [--bare] [LAYOUT...]
//
// Without LAYOUT arguments every layout and menu listed in the skin's "res.xml" is rendered. Each
// --scale adds a device pixel ratio to render at (default 1 and 2). --lang picks the language file
// (default "lan_en.xml"); --data points at a data folder holding "skin/". Sample rows and items
// are filled into the known lists so that the layouts are seen as in use; --bare leaves them empty.

#include "ui/CDialogBuilder.h"
#include "ui/CListUI.h"
#include "ui/CMenuWnd.h"
#include "ui/CPaintManagerUI.h"
#include "ui/CResourceManager.h"
#include "ui/CUpdateInfoListItemUI.h"
#include "ui/CustomControls.h"
#include "ui/LanguageText.h"
#include "ui/SkinPaths.h"
#include "ui/SkinStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <cstdio>
#include <memory>

using namespace t47::ui;

namespace {

// Filled by ParseArguments and read by main and the grab functions. scales stays empty until
// ParseArguments supplies its default, and menus are filled only from the skin index.
struct Options
{
    QString outFolder = QStringLiteral("layout-grabs");
    QList<qreal> scales;
    QString language = QStringLiteral("lan_en.xml");
    QString dataFolder;
    bool bare = false;
    QStringList layouts;
    QStringList menus;
};

// Starts at index 1 to skip the program name. An option that needs a value but comes last misses
// its own branch and falls to the "--" check, so a lone "--out" fails the parse. A path to an
// existing file is stored absolute so it can name a layout outside the skin; anything else is kept
// as given.
bool ParseArguments(const QStringList& args, Options& options)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--out") && hasValue)
            options.outFolder = args[++i];
        else if (arg == QLatin1String("--scale") && hasValue)
            options.scales.append(args[++i].toDouble());
        else if (arg == QLatin1String("--lang") && hasValue)
            options.language = args[++i];
        else if (arg == QLatin1String("--data") && hasValue)
            options.dataFolder = args[++i];
        else if (arg == QLatin1String("--bare"))
            options.bare = true;
        else if (arg.startsWith(QLatin1String("--")))
            return false;
        else if (QFileInfo(arg).isFile())
            options.layouts.append(QFileInfo(arg).absoluteFilePath()); // a layout outside the skin
        else
            options.layouts.append(arg);
    }
    // The default of 1 and 2 applies only when no --scale was given; any explicit --scale replaces
    // both.
    if (options.scales.isEmpty())
        options.scales = {1.0, 2.0};
    for (qreal scale : options.scales) {
        if (scale <= 0)
            return false;
    }
    return true;
}

// The layouts and menus listed in the skin's index.
void ReadIndex(QStringList& layouts, QStringList& menus)
{
    // Opens res.xml from the resolved skin folder. If it cannot be opened, both lists stay as they
    // were and nothing from the index is grabbed.
    QFile file(ResolveSkinFile(QStringLiteral("res.xml")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Read for every start element but kept only for Layout and Menu elements; such an element
        // without a "file" attribute adds an empty name.
        const QString entry = xml.attributes().value(QLatin1String("file")).toString();
        if (xml.name() == QLatin1String("Layout"))
            layouts.append(entry);
        else if (xml.name() == QLatin1String("Menu"))
            menus.append(entry);
    }
}

QString OutputName(const QString& name, qreal scale)
{
    QString base = name;
    // Backslashes become slashes first, so QFileInfo sees a path and both kinds of separator end
    // up as underscores.
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = QFileInfo(base).isAbsolute() ? QFileInfo(base).completeBaseName() : base;
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (base.endsWith(QLatin1String(".xml")))
        base.chop(4);
    return scale == 1.0 ? base + QStringLiteral(".png") : QStringLiteral("%1@%2x.png").arg(base).arg(scale);
}

// The pixmap is the widget size times scale in device pixels, and its device pixel ratio lets
// render draw in logical coordinates; at scale 2, a 300×200 widget gives a 600×400 picture.
bool SavePicture(QWidget* widget, const QString& path, qreal scale)
{
    QPixmap picture(widget->size() * scale);
    picture.setDevicePixelRatio(scale);
    // Rows and panels without a background of their own are seen on the window's colour.
    picture.fill(QApplication::palette().color(QPalette::Window));
    widget->render(&picture);
    return picture.save(path);
}

void AddUpdateRow(CListUI* list, const QString& name, const QString& installed, const QString& available,
                  int state, bool checked)
{
    // Builds the row from its own layout; if that fails, the row is left out and the list shows
    // fewer rows.
    CUpdateInfoListItemUI* row = CUpdateInfoListItemUI::CreateFromLayout(nullptr);
    if (row == nullptr)
        return;
    row->SetItemName(name);
    row->SetInstalledVersion(installed);
    row->SetAvailableVersion(available);
    row->SetState(state);
    row->SetChecked(checked);
    row->SetProgress(42);
    list->Add(row);
}

// Sample content for the lists and combos the layouts name, so a grab shows them in use.
void FillSamples(QWidget* root)
{
    // Each sample is applied only when a control of that name, and of the needed type, exists
    // under root, so one call serves every layout and skips whatever is absent.
    if (auto* list = CPaintManagerUI::FindSubControlByName(root, QStringLiteral("device_update_list_info"))) {
        if (auto* updates = qobject_cast<CListUI*>(list)) {
            AddUpdateRow(updates, QStringLiteral("MW7"), QStringLiteral("V0105"), QStringLiteral("V0106"), 1,
                         true);
            AddUpdateRow(updates, QStringLiteral("Q38"), QStringLiteral("V0210"), QStringLiteral("V0212"), 4,
                         true);
            AddUpdateRow(updates, QStringLiteral("AP"), QStringLiteral("V232"), QString(), 7, false);
        }
    }
    if (auto* combo = qobject_cast<QComboBox*>(
            CPaintManagerUI::FindSubControlByName(root, QStringLiteral("Language_combox_info")))) {
        combo->addItems({QStringLiteral("English"), QStringLiteral("简体中文"), QStringLiteral("Deutsch")});
    }
    // The version label gets the prefix text of the language chosen with --lang, followed by a
    // sample version.
    if (auto* version = CPaintManagerUI::FindSubControlByName(root, QStringLiteral("software_ver_label")))
        SetControlPlainText(version,
                            CResourceManager::Instance().GetText(QStringLiteral("software_rev_text")) +
                                QStringLiteral("V0100"));
    if (auto* message = CPaintManagerUI::FindSubControlByName(root, QStringLiteral("MessageText")))
        SetControlText(message, QStringLiteral("message_text_22"));
    if (auto* name = CPaintManagerUI::FindSubControlByName(root, QStringLiteral("text1")))
        SetControlText(name, QStringLiteral("mouse_key_left"));
    if (auto* direction = CPaintManagerUI::FindSubControlByName(root, QStringLiteral("text2")))
        SetControlText(direction, QStringLiteral("macro_menu_down_text"));
    if (auto* delay = qobject_cast<QLineEdit*>(
            CPaintManagerUI::FindSubControlByName(root, QStringLiteral("delay_edit"))))
        delay->setText(QStringLiteral("120"));
    // When the layout itself is an update row, it is filled directly, because the name searches
    // above look below root.
    if (auto* row = qobject_cast<CUpdateInfoListItemUI*>(root)) {
        row->SetItemName(QStringLiteral("MW4"));
        row->SetInstalledVersion(QStringLiteral("V0105"));
        row->SetAvailableVersion(QStringLiteral("V0106"));
        row->SetState(1);
        row->SetChecked(true);
    }
}

// Controls that belong to later parts of the program show as a named placeholder.
QWidget* Placeholder(const QString& name, QWidget* parent)
{
    // The label is created with the given parent, so it is owned and deleted with the widget tree
    // being built.
    auto* label = new QLabel(QStringLiteral("[%1]").arg(name), parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Builds one layout in a frameless host window and renders it at every scale. It returns false if
// the build or any save failed.
bool GrabLayout(const QString& layout, const Options& options, QDir& out)
{
    QWidget host(nullptr, Qt::Window | Qt::FramelessWindowHint);
    // The paint manager is parented to host, so it is deleted with the host when this function
    // returns.
    auto* manager = new CPaintManagerUI(&host);
    QString error;
    QWidget* root = CDialogBuilder::Create(layout, &host, manager, Placeholder, &error);
    if (root == nullptr) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    // The size is read before root goes into the host's layout; a root without a valid, non-empty
    // size of its own falls back to its size hint.
    const QSize size = root->size().isValid() && !root->size().isEmpty() ? root->size() : root->sizeHint();
    auto* box = new QVBoxLayout(&host);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(root);
    // Samples go in before the host is resized and shown, so the lists are laid out with their
    // rows.
    if (!options.bare)
        FillSamples(root);
    host.resize(size);
    host.show();
    // Lets pending layout and polish events run, so the render shows the final geometry.
    QApplication::processEvents();
    bool saved = true;
    for (qreal scale : options.scales) {
        const QString path = out.filePath(OutputName(layout, scale));
        // SavePicture comes before the &&, so every scale is still rendered after a failed save;
        // the path is printed whether or not it was written.
        saved = SavePicture(&host, path, scale) && saved;
        std::printf("%s\n", qPrintable(path));
    }
    return saved;
}

bool GrabMenu(const QString& menuFile, const Options& options, QDir& out)
{
    QString error;
    std::unique_ptr<QMenu> menu = CMenuWnd::BuildMenu(menuFile, &error);
    if (!menu) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    // The menu is popped up so it gets its size and polish before being rendered; it is hidden
    // again once every scale is saved.
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    bool saved = true;
    for (qreal scale : options.scales) {
        const QString path = out.filePath(OutputName(menuFile, scale));
        saved = SavePicture(menu.get(), path, scale) && saved;
        std::printf("%s\n", qPrintable(path));
    }
    menu->hide();
    return saved;
}

} // namespace

int main(int argc, char* argv[])
{
    // The offscreen platform has to be set before QApplication is built to take effect; a platform
    // already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Options options;
    // Help is looked for anywhere on the line, so it wins over every other argument.
    const bool help = app.arguments().contains(QLatin1String("--help")) || app.arguments().contains(QLatin1String("-h"));
    if (help || !ParseArguments(app.arguments(), options)) {
        std::fprintf(help ? stdout : stderr,
                     "usage: t47_grab_layouts [--out DIR] [--scale N]... [--lang FILE] [--data DIR] "
                     "[--bare] [LAYOUT...]\n");
        return help ? 0 : 2;
    }
    // The override is set before SkinFolder is asked, so --data decides which skin is found.
    if (!options.dataFolder.isEmpty())
        SetDataFolderOverride(options.dataFolder);
    if (SkinFolder().isEmpty()) {
        std::fprintf(stderr, "no skin folder found\n");
        return 1;
    }
    if (!ApplySkinStyle(app))
        std::fprintf(stderr, "warning: the skin has no style sheet\n");
    // Custom controls and the language are set up before any layout is built, so the builder knows
    // those controls and the texts come from the chosen language file.
    RegisterCustomControls();
    CResourceManager::Instance().SwitchLanguage(options.language, options.language);

    // Menus come only from the index, so naming layouts on the command line skips every menu.
    if (options.layouts.isEmpty())
        ReadIndex(options.layouts, options.menus);
    QDir out;
    // mkpath makes the folder relative to the current directory, and cd moves out into it so the
    // output names resolve there.
    if (!out.mkpath(options.outFolder) || !out.cd(options.outFolder)) {
        std::fprintf(stderr, "cannot write to %s\n", qPrintable(options.outFolder));
        return 1;
    }
    bool allSaved = true;
    // The same && order as in GrabLayout: every layout and menu is tried, and any single failure
    // makes the exit code 1.
    for (const QString& layout : options.layouts)
        allSaved = GrabLayout(layout, options, out) && allSaved;
    for (const QString& menu : options.menus)
        allSaved = GrabMenu(menu, options, out) && allSaved;
    return allSaved ? 0 : 1;
}
