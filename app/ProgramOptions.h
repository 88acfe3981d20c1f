#pragma once
// The command line of t47: "--demo" adds the simulated devices (which remember their settings
// from run to run, as real devices do; "--demo-reset" starts them as new), "--list" prints the HID
// collections and ends, "--hidden" starts in the tray, "--help" prints the usage.

#include <QString>
#include <QStringList>

namespace t47 {

struct ProgramOptions
{
    bool demo = false;
    bool demoReset = false; ///< the simulated devices forget what they kept (implies demo)
    bool list = false;
    bool help = false;
    bool hidden = false; ///< start in the tray without showing the window
    QString error; ///< an option the program does not know; empty when all were understood
};

/// The options of `arguments` (without the program's name).
ProgramOptions ParseProgramOptions(const QStringList& arguments);

inline constexpr char kUsage[] = "usage: t47 [--demo] [--demo-reset] [--list] [--hidden] [--help]\n"
                                 "  --demo        add the simulated keyboard, mouse, mouse pad and headset;\n"
                                 "                they keep their settings from one run to the next\n"
                                 "  --demo-reset  as --demo, with the simulated devices as new\n"
                                 "  --list        print the HID collections found and end\n"
                                 "  --hidden      start in the system tray without showing the window\n"
                                 "  --help        print this text and end\n";

} // namespace t47
