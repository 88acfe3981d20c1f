#include "ui/CDialogBuilder.h"

#include "ui/CPaintManagerUI.h"
#include "ui/LanguageText.h"
#include "ui/SkinPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUiLoader>
#include <QWidget>

Q_LOGGING_CATEGORY(lcBuilder, "t47.ui.builder", QtWarningMsg)

namespace t47::ui {
namespace {

constexpr char kLayoutFileProperty[] = "layoutfile";
constexpr char kSkinPlaceholder[] = "${SKIN}";

/// The skin's layouts use Qt's own widgets and ours only, but a loader loads every Qt Designer
/// widget plugin it finds under the library paths as it is built (the Quick widget's drags the
/// whole QML engine in: megabytes of memory and start time for nothing). Built inside this, the
/// loader finds no plugin folder; the paths are back as they were before anything else runs.
class NoDesignerPlugins
{
  public:
    NoDesignerPlugins() : m_paths(QCoreApplication::libraryPaths()) { QCoreApplication::setLibraryPaths({}); }
    ~NoDesignerPlugins() { RestoreLibraryPaths(); }
    NoDesignerPlugins(const NoDesignerPlugins&) = delete;
    NoDesignerPlugins& operator=(const NoDesignerPlugins&) = delete;

    /// Image format and style plugins are looked for again where they always were.
    void RestoreLibraryPaths()
    {
        if (m_restored)
            return;
        QCoreApplication::setLibraryPaths(m_paths);
        m_restored = true;
    }

  private:
    QStringList m_paths;
    bool m_restored = false;
};

class SkinUiLoader : private NoDesignerPlugins, public QUiLoader
{
  public:
    explicit SkinUiLoader(const CreateControlCallback& callback) : m_callback(callback)
    {
        RestoreLibraryPaths();
        setWorkingDirectory(QDir(SkinFolder()));
        clearPluginPaths();
        m_standard = availableWidgets();
    }

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        QWidget* control = CControlFactory::Instance().CreateControl(className, parent);
        if (control == nullptr && !m_standard.contains(className) && m_callback)
            control = m_callback(className, parent);
        if (control == nullptr)
            return QUiLoader::createWidget(className, parent, name);
        if (control->parentWidget() != parent)
            control->setParent(parent);
        control->setObjectName(name);
        return control;
    }

  private:
    const CreateControlCallback& m_callback;
    QStringList m_standard;
};

// Style sheets of a layout's controls name skin pictures as "${SKIN}/..."; url() paths would
// otherwise be taken relative to the process's working folder.
void ResolveSkinUrls(QWidget* root)
{
    const QString folder = SkinFolder();
    QList<QWidget*> controls = root->findChildren<QWidget*>();
    controls.prepend(root);
    for (QWidget* control : controls) {
        QString sheet = control->styleSheet();
        if (sheet.contains(QLatin1String(kSkinPlaceholder))) {
            sheet.replace(QLatin1String(kSkinPlaceholder), folder);
            control->setStyleSheet(sheet);
        }
    }
}

} // namespace

QWidget* CDialogBuilder::Create(const QString& layout, QWidget* parent, CPaintManagerUI* manager,
                                const CreateControlCallback& callback, QString* error)
{
    const QString path = ResolveSkinFile(layout);
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("layout %1 not found (%2)").arg(layout, path);
        qCWarning(lcBuilder) << "layout not found:" << layout << path;
        return nullptr;
    }

    SkinUiLoader loader(callback);
    QWidget* root = loader.load(&file, parent);
    if (root == nullptr) {
        const QString reason =
            loader.errorString().isEmpty() ? QStringLiteral("not a layout") : loader.errorString();
        if (error)
            *error = QStringLiteral("layout %1: %2").arg(layout, reason);
        qCWarning(lcBuilder) << "layout not built:" << layout << reason;
        return nullptr;
    }
    root->setProperty(kLayoutFileProperty, layout);
    ResolveSkinUrls(root);
    TranslateTree(root);
    if (manager != nullptr)
        manager->HookTree(root);
    return root;
}

} // namespace t47::ui
