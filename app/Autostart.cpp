/*
 * Locates, builds, reads and writes the per-user XDG autostart desktop entry that starts the
 * program with "--hidden". AutostartEntryPath picks the config directory, AutostartEntryText fills
 * in the Exec line, and SetAutostart writes that text there or deletes the file.
 * IsAutostartEnabled reports off when the file cannot be opened, and on otherwise unless a
 * "Hidden=true" line follows the first line.
 */
#include "app/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace t47 {

namespace {

constexpr char kEntryName[] = "org.t47.Configurator.desktop";

/// A path as the Exec key takes it: quoted when it holds characters the key reserves.
QString ExecArgument(const QString& program)
{
    // Any one of these characters in the path makes the whole path quoted.
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    bool quote = false;
    for (QChar c : program)
        quote = quote || reserved.contains(c);
    if (!quote)
        return program;
    // Backslashes are escaped first, so the backslashes added for the other characters are not
    // doubled again; for example a$b becomes "a\$b" and /opt/my app/t47 becomes "/opt/my app/t47".
    QString escaped = program;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('`'), QLatin1String("\\`"))
        .replace(QLatin1Char('$'), QLatin1String("\\$"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

QString AutostartEntryPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is ignored, as the XDG base directory specification requires.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/") + QLatin1String(kEntryName);
}

QString AutostartEntryText(const QString& program)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=T-47 Mechanical keyboard\n"
                          "Comment=Keeps the lighting and profiles of the T-47 devices, in the tray\n"
                          "Exec=%1 --hidden\n"
                          "Icon=org.t47.Configurator\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(ExecArgument(program));
}

bool IsAutostartEnabled()
{
    QFile file(AutostartEntryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    // Only the text is searched, not the keys, so any readable file without that line counts as
    // enabled.
    return !text.contains(QLatin1String("\nHidden=true"));
}

bool SetAutostart(bool enabled, const QString& program)
{
    const QString path = AutostartEntryPath();
    if (!enabled)
        return !QFileInfo::exists(path) || QFile::remove(path);
    // The autostart directory may not exist yet. QSaveFile writes to a temporary file and renames
    // it on commit, so a failed write keeps the old entry.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write(AutostartEntryText(program).toUtf8());
    return file.commit();
}

} // namespace t47
