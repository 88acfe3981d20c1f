/*
 * Locates the data folder from where the skin folder is.
 */
#include "app/ProgramFolder.h"

#include "ui/SkinPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace t47 {

QString ProgramDataFolder()
{
    const QString skin = ui::SkinFolder();
    if (!skin.isEmpty())
        return QFileInfo(skin).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString FontFolder()
{
    return QDir(ProgramDataFolder()).filePath(QStringLiteral("Font"));
}

} // namespace t47
