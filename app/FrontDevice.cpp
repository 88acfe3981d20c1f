/*
 * Keeps the device tab row that was in front in the user's native settings, under the program's
 * title, and decides whether a newly arriving device takes the front.
 */
#include "app/FrontDevice.h"

#include "profiles/AppFolders.h"

#include <QSettings>

namespace t47 {
namespace {

QSettings ProgramSettings()
{
    const QString title =
        QString::fromUtf8(kApplicationTitle.data(), static_cast<qsizetype>(kApplicationTitle.size()));
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, title);
}

} // namespace

int SavedFrontDeviceRow()
{
    bool ok = false;
    const int row = ProgramSettings().value(QLatin1String(kFrontDeviceSettingKey)).toInt(&ok);
    // A missing, non-numeric or negative value reads as a first start.
    return ok && row >= 0 ? row : kNoFrontDevice;
}

bool SaveFrontDeviceRow(int tabRow)
{
    QSettings settings = ProgramSettings();
    // A negative row removes the key, so the next start reads kNoFrontDevice.
    if (tabRow < 0)
        settings.remove(QLatin1String(kFrontDeviceSettingKey));
    else
        settings.setValue(QLatin1String(kFrontDeviceSettingKey), tabRow);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool ArrivalTakesFront(int arrivingRow, int frontRow, int savedRow)
{
    if (frontRow < 0 || arrivingRow == frontRow)
        return true;
    // With a saved row, only that row takes over from another device in front: saved 1, front 0,
    // arriving 3 stays behind.
    if (savedRow != kNoFrontDevice)
        return arrivingRow == savedRow;
    // On a first start the lower row wins: with row 2 in front, row 0 takes it and row 3 does not.
    return arrivingRow < frontRow;
}

} // namespace t47
