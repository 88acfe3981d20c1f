#include "app/SkinFile.h"

#include "profiles/AppFolders.h"
#include "profiles/AtomicFile.h"

namespace t47 {

bool WriteSkinChoice(const std::filesystem::path& path, bool pictureChosen, const QString& image)
{
    // An image name with a line break would add keys of its own: keep the value on its line.
    QString value = image;
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString text = QStringLiteral("[%1]\nFLAGS=%2\nIMAGE=%3\n")
                             .arg(QLatin1String(kSkinSection),
                                  pictureChosen ? QStringLiteral("1") : QStringLiteral("0"), value);
    const QByteArray bytes = text.toUtf8();
    return WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

std::filesystem::path SkinFilePath()
{
    return UserDataFolder() / kSkinFileName;
}

} // namespace t47
