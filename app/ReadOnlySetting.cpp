/*
 * Reads and writes the read-only choice as a boolean in the program's native user settings, read
 * as false when never saved.
 */
#include "app/ReadOnlySetting.h"

#include "profiles/AppFolders.h"

#include <QSettings>
#include <QString>

namespace t47 {
namespace {

constexpr char kReadOnlyKey[] = "ReadOnly";

QSettings Settings()
{
    const QString title =
        QString::fromUtf8(kApplicationTitle.data(), static_cast<qsizetype>(kApplicationTitle.size()));
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, title);
}

} // namespace

bool SavedReadOnlyChoice()
{
    return Settings().value(QLatin1String(kReadOnlyKey), false).toBool();
}

bool SaveReadOnlyChoice(bool readOnly)
{
    QSettings settings = Settings();
    settings.setValue(QLatin1String(kReadOnlyKey), readOnly);
    // Flushed at once so status() tells whether the write reached the store.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace t47
