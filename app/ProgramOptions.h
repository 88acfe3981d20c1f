#pragma once
// The command line of t47: "--demo" adds the simulated devices (which remember their settings
// from run to run, as real devices do; "--demo-reset" starts them as new), "--list" prints the HID
// collections and ends, "--hidden" starts in the tray, "--read-only" writes nothing to any device,
// "--report [FILE]" writes the hardware report and ends, "--sdk-server[=PORT]" serves the devices
// to lighting programs for this run, "--help" prints the usage.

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
    bool readOnly = false; ///< nothing but reads reach any device in this run
    bool report = false; ///< write the hardware report and end
    QString reportFile; ///< where the report goes; empty: standard output
    bool probe = false; ///< the report asks each supported device a fixed set of reads
    bool withSerials = false; ///< the report keeps serial numbers
    int sdkServerPort = 0; ///< 1–65535: serve the OpenRGB SDK on this port for this run; 0: not asked
    QString error; ///< an option the program does not know; empty when all were understood
};

/// The options of `arguments` (without the program's name).
ProgramOptions ParseProgramOptions(const QStringList& arguments);

inline constexpr char kUsage[] =
    "usage: t47 [--demo] [--demo-reset] [--list] [--hidden] [--read-only]\n"
    "           [--report [FILE] [--probe] [--with-serials]] [--sdk-server[=PORT]] [--help]\n"
    "  --demo          add the simulated keyboard, mouse, mouse pad and headset;\n"
    "                  they keep their settings from one run to the next\n"
    "  --demo-reset    as --demo, with the simulated devices as new\n"
    "  --list          print the HID collections found and end\n"
    "  --hidden        start in the system tray without showing the window\n"
    "  --read-only     read and show the devices but write nothing to them\n"
    "  --report [FILE] write a hardware report for a bug report (JSON when FILE ends in .json,\n"
    "                  else text; standard output without FILE) and end; nothing is written to a device\n"
    "  --probe         with --report: also ask each supported device a fixed set of reads and\n"
    "                  include the packets exchanged\n"
    "  --with-serials  with --report: keep the devices' serial numbers (left out otherwise)\n"
    "  --sdk-server[=PORT]\n"
    "                  let lighting programs (OpenRGB SDK) control the devices on 127.0.0.1,\n"
    "                  port 6742 unless given, for this run\n"
    "  --help          print this text and end\n"
    "T47_TRACE=FILE records every packet exchanged with the devices in FILE.\n";

} // namespace t47
