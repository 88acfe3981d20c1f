// t47-send: sends one message on the program's message bus, as game programs and other outside
// tools do. See docs/bus.md. Example: t47-send Game_Start 0 5

#include "bus/MessageBus.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

// Printed to stdout for --help, and to stderr after the problem line through Usage.
constexpr char kUsage[] =
    "usage: t47-send [--target TITLE] [--data KIND FILE] NAME [WPARAM [LPARAM]]\n"
    "       t47-send --help\n"
    "Sends one message to the running t47 program on its message bus (see docs/bus.md).\n"
    "\n"
    "Messages (NAME, or the short name in brackets):\n"
    "  Game_Start, Game_End, Game_Kill, Game_Death\n"
    "      light the current device with mode LPARAM for five seconds; WPARAM 0 remembers the\n"
    "      device's own mode first, 1 and 2 keep what was remembered\n"
    "  {4695579F-999A-41d4-9FAF-EFFCE93EBF17}  [light-control]\n"
    "      WPARAM 1: the program controls the lighting (LPARAM 1) or leaves it (LPARAM 0)\n"
    "  {4695579F-999A-41d4-9FAF-EFFCE93EBF18}  [device-list]\n"
    "      asks for the device report, sent to the peer titled \"DareDuza\"\n"
    "  {4695579F-999A-41d4-9FAF-EFFCE93EBF15}  [install-progress]\n"
    "      progress of an update installation, to the settings window\n"
    "  T-47 Mechanical keyboard  [activate]\n"
    "      WPARAM 0, LPARAM 1: brings the window to the front\n"
    "\n"
    "Options:\n"
    "  --target TITLE     deliver to the bus peer that announced TITLE instead of the program\n"
    "  --data KIND FILE   attach FILE's bytes as copy-data of kind KIND\n"
    "  --help             this text\n"
    "Exit status: 0 sent, 1 the program is not running, 2 wrong arguments.\n";

// Maps the bracketed short names to the bus constants. Any other text is sent as typed, so
// "Game_Start" or a full braced name passes through unchanged, and "activate" becomes
// busname::kActivation.
QString FullName(const QString& name)
{
    if (name == QLatin1String("light-control"))
        return t47::busname::kLightControlRequest;
    if (name == QLatin1String("device-list"))
        return t47::busname::kDeviceListRequest;
    if (name == QLatin1String("install-progress"))
        return t47::busname::kSettingsRelay;
    if (name == QLatin1String("activate"))
        return t47::busname::kActivation;
    return name;
}

// Prints "t47-send: problem detail" (or just the problem when detail is empty), then the usage
// text. It returns 2 so callers can return it directly as the "wrong arguments" exit status.
int Usage(const char* problem, const QString& detail = {})
{
    std::fprintf(stderr, "t47-send: %s%s%s\n%s", problem, detail.isEmpty() ? "" : " ", qPrintable(detail), kUsage);
    return 2;
}

// Base 0 lets QString::toLongLong accept decimal, "0x" hex and leading-zero octal: "0x10" gives 16
// and "010" gives 8. On failure, value is overwritten with 0 and false is returned.
bool ParseNumber(const QString& text, qint64& value)
{
    bool ok = false;
    value = text.toLongLong(&ok, 0);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Drops the program's own name.
    QStringList args = app.arguments().mid(1);
    t47::BusMessage message;
    // Options are read only until the first argument without a leading dash. Everything after that
    // is NAME and its numbers.
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("-"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            std::printf("%s", kUsage);
            return 0;
        }
        // An option given without enough values after it falls through to "unknown option".
        if (option == QLatin1String("--target") && !args.isEmpty()) {
            message.target = args.takeFirst();
        } else if (option == QLatin1String("--data") && args.size() >= 2) {
            bool ok = false;
            message.dataKind = args.takeFirst().toUInt(&ok);
            // A non-numeric kind and kind 0 are both rejected, as the usage text requires a number
            // above 0.
            if (!ok || message.dataKind == 0)
                return Usage("the data kind must be a number above 0");
            QFile file(args.takeFirst());
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "t47-send: cannot read %s\n", qPrintable(file.fileName()));
                return 2;
            }
            message.payload = file.readAll();
            // The whole file is read before the check. Anything over half of buscodec::kMaxFrame
            // is refused with status 2.
            if (message.payload.size() > static_cast<qsizetype>(t47::buscodec::kMaxFrame) / 2)
                return Usage("the data file is too large for the bus");
        } else {
            return Usage("unknown option", option);
        }
    }
    // NAME plus at most WPARAM and LPARAM: one to three words.
    if (args.isEmpty() || args.size() > 3)
        return Usage("give a message name and at most two numbers");
    message.name = FullName(args.value(0));
    // Missing numbers default to "0". For example, "Game_Start 0 5" gives wParam 0 and lParam 5,
    // and "Game_Start" alone sends 0 and 0.
    if (!ParseNumber(args.value(1, QStringLiteral("0")), message.wParam) ||
        !ParseNumber(args.value(2, QStringLiteral("0")), message.lParam))
        return Usage("WPARAM and LPARAM must be numbers");

    t47::MessageBusClient client;
    // A failed Connect skips Send. Either failure is reported as the program not running, with
    // exit status 1.
    if (!client.Connect(QStringLiteral("t47-send")) || !client.Send(message)) {
        std::fprintf(stderr, "t47-send: the program is not running\n");
        return 1;
    }
    return 0;
}
