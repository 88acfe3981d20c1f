/*
 * Finds the skin folder by a fixed order of places and turns skin-relative names into paths under
 * it. SetDataFolderOverride stores a process-wide override that FindSkinFolder checks first.
 * SkinFolder keeps FindSkinFolder's answer and searches the disk again only when the override,
 * T47_DATA_DIR or the program's folder differ from what it last saw. ResolveSkinFile builds on
 * SkinFolder, so a changed override shows in the next resolved name.
 */
#include "ui/SkinPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace t47::ui {
namespace {

constexpr char kSkinFolderName[] = "skin";
constexpr char kDataFolderVariable[] = "T47_DATA_DIR";

QString& OverrideFolder()
{
    // Function-local static shared by SetDataFolderOverride, FindSkinFolder and SkinFolder.
    static QString folder;
    return folder;
}

QString SkinIn(const QString& dataFolder)
{
    // An empty folder (override cleared, variable unset) means "not here", so the search moves on.
    if (dataFolder.isEmpty())
        return {};
    const QString candidate = QDir(dataFolder).filePath(QLatin1String(kSkinFolderName));
    // Only an existing directory counts, for example "/opt/t47/" gives "/opt/t47/skin".
    return QFileInfo(candidate).isDir() ? QDir::cleanPath(candidate) : QString();
}

} // namespace

void SetDataFolderOverride(const QString& dataFolder)
{
    OverrideFolder() = dataFolder;
}

namespace {

QString FindSkinFolder()
{
    // A set override wins outright: when it holds no skin folder the result is empty and no other
    // place is tried.
    if (!OverrideFolder().isEmpty())
        return SkinIn(OverrideFolder());
    if (const QString fromEnvironment = SkinIn(qEnvironmentVariable(kDataFolderVariable));
        !fromEnvironment.isEmpty())
        return fromEnvironment;
    // Without an application object there is no program folder to ask, so the search falls to the
    // installed folder.
    if (QCoreApplication::instance()) {
        if (const QString besideProgram = SkinIn(QCoreApplication::applicationDirPath());
            !besideProgram.isEmpty())
            return besideProgram;
        // An installed tree moved as a whole (a package unpacked elsewhere): <prefix>/bin/../share/t47.
        if (const QString relocated = SkinIn(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/t47"));
            !relocated.isEmpty())
            return relocated;
    }
    return SkinIn(QStringLiteral(T47_INSTALLED_DATA_DIR));
}

} // namespace

QString SkinFolder()
{
    // Pictures ask for the folder on every frame: look on disk only when what points to it
    // changed (the override, the environment, the program's place).
    struct Memo
    {
        QString override, environment, programFolder, folder;
        bool valid = false;
    };
    static std::mutex mutex;
    static Memo memo;
    // The inputs are read before locking; the mutex guards only the memo.
    const QString environment = qEnvironmentVariable(kDataFolderVariable);
    const QString programFolder =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    std::lock_guard lock(mutex);
    // Any changed input brings a fresh disk search; otherwise the memo's folder, an empty one
    // included, is returned.
    if (!memo.valid || memo.override != OverrideFolder() || memo.environment != environment ||
        memo.programFolder != programFolder)
        memo = {OverrideFolder(), environment, programFolder, FindSkinFolder(), true};
    return memo.folder;
}

QString ResolveSkinFile(const QString& name)
{
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Absolute paths skip the skin folder, even when none was found.
    if (QDir::isAbsolutePath(relative))
        return QDir::cleanPath(relative);
    const QString folder = SkinFolder();
    // For example "img\\a.png" with folder "/s/skin" gives "/s/skin/img/a.png".
    if (folder.isEmpty() || relative.isEmpty())
        return {};
    return QDir::cleanPath(QDir(folder).filePath(relative));
}

} // namespace t47::ui
