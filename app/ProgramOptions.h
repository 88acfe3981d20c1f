#pragma once
// The command line of t47: "--demo" adds the simulated devices, "--list" prints the HID
// collections and ends, "--hidden" starts in the tray, "--sdk-server[=PORT]" serves the devices
// to lighting programs for this run, "--help" prints the usage.

#include <QString>
#include <QStringList>

namespace t47 {

struct ProgramOptions
{
    bool demo = false;
    bool list = false;
    bool help = false;
    bool hidden = false; ///< start in the tray without showing the window
    int sdkServerPort = 0; ///< 1–65535: serve the OpenRGB SDK on this port for this run; 0: not asked
    QString error; ///< an option the program does not know; empty when all were understood
};

/// The options of `arguments` (without the program's name).
ProgramOptions ParseProgramOptions(const QStringList& arguments);

inline constexpr char kUsage[] = "usage: t47 [--demo] [--list] [--hidden] [--sdk-server[=PORT]] [--help]\n"
                                 "  --demo    add the simulated keyboard, mouse, mouse pad and headset\n"
                                 "  --list    print the HID collections found and end\n"
                                 "  --hidden  start in the system tray without showing the window\n"
                                 "  --sdk-server[=PORT]  let lighting programs (OpenRGB SDK) control the devices\n"
                                 "            on 127.0.0.1, port 6742 unless given, for this run\n"
                                 "  --help    print this text and end\n";

} // namespace t47
