#pragma once
// Starting the program at log-in: an XDG autostart entry that starts it hidden in the tray.

#include <QString>

namespace t47 {

/// "$XDG_CONFIG_HOME/autostart/org.t47.Configurator.desktop" (~/.config when the variable is unset).
QString AutostartEntryPath();
/// Whether the entry exists and is not switched off by "Hidden=true".
bool IsAutostartEnabled();
/// Writes the entry for `program` (replacing any old one atomically), or removes it. False when the
/// file could not be written or removed.
bool SetAutostart(bool enabled, const QString& program);
/// The entry's text for `program`: started with "--hidden".
QString AutostartEntryText(const QString& program);

} // namespace t47
