/*
 * Loads and saves the SDK server choice in the program's user settings, and keeps one notifier
 * object through which saves and the host's reports of its state are announced.
 */
#include "app/SdkServerChoice.h"

#include "profiles/AppFolders.h"

#include <QSettings>

namespace t47 {
namespace {

constexpr char kEnabledKey[] = "SdkServer/Enabled";
constexpr char kPortKey[] = "SdkServer/Port";

QSettings ProgramSettings()
{
    const QString title =
        QString::fromUtf8(kApplicationTitle.data(), static_cast<qsizetype>(kApplicationTitle.size()));
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, title);
}

} // namespace

SdkServerChoice LoadSdkServerChoice()
{
    QSettings settings = ProgramSettings();
    SdkServerChoice choice;
    choice.enabled = settings.value(QLatin1String(kEnabledKey), false).toBool();
    bool number = false;
    const int port = settings.value(QLatin1String(kPortKey), SdkServerChoice::kDefaultPort).toInt(&number);
    // Any stored port that is not a number from 1 to 65535, such as 70000, reads as 6742.
    choice.port = number && port >= 1 && port <= 65535 ? port : SdkServerChoice::kDefaultPort;
    return choice;
}

bool SaveSdkServerChoice(const SdkServerChoice& choice)
{
    QSettings settings = ProgramSettings();
    settings.setValue(QLatin1String(kEnabledKey), choice.enabled);
    settings.setValue(QLatin1String(kPortKey), choice.port);
    settings.sync();
    // Emitted after the sync whether or not the write succeeded, so listeners get the choice
    // either way.
    emit SdkServerChoiceNotifier::Instance().changed(choice);
    return settings.status() == QSettings::NoError;
}

void SdkServerChoiceNotifier::ReportState(bool listening, int port, const QString& problem)
{
    listening_ = listening;
    port_ = port;
    problem_ = problem;
    emit stateChanged();
}

SdkServerChoiceNotifier& SdkServerChoiceNotifier::Instance()
{
    // A function-local static, created on first use and shared by every caller.
    static SdkServerChoiceNotifier notifier;
    return notifier;
}

} // namespace t47
