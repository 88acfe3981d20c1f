/*
 * Turns the command line into ProgramOptions in one pass; only the first unknown or malformed word
 * is kept as the error, and the report-only options are checked after the pass.
 */
#include "app/ProgramOptions.h"

namespace t47 {

namespace {
constexpr int kDefaultSdkPort = 6742;
}

ProgramOptions ParseProgramOptions(const QStringList& arguments)
{
    ProgramOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--demo"))
            options.demo = true;
        else if (argument == QLatin1String("--demo-reset"))
            options.demo = options.demoReset = true;
        else if (argument == QLatin1String("--list"))
            options.list = true;
        else if (argument == QLatin1String("--hidden"))
            options.hidden = true;
        else if (argument == QLatin1String("--read-only"))
            options.readOnly = true;
        else if (argument == QLatin1String("--report")) {
            options.report = true;
            // The file is optional: a following word that is no option names it.
            if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('-')))
                options.reportFile = arguments[++i];
        } else if (argument == QLatin1String("--probe"))
            options.probe = true;
        else if (argument == QLatin1String("--with-serials"))
            options.withSerials = true;
        else if (argument == QLatin1String("--sdk-server"))
            options.sdkServerPort = kDefaultSdkPort;
        else if (argument.startsWith(QLatin1String("--sdk-server="))) {
            bool number = false;
            // 13 is the length of "--sdk-server=": "--sdk-server=7000" gives 7000, while
            // "--sdk-server=0" or "--sdk-server=x" becomes the error and keeps any earlier port.
            const int port = argument.mid(13).toInt(&number);
            if (number && port >= 1 && port <= 65535)
                options.sdkServerPort = port;
            else if (options.error.isEmpty())
                options.error = argument;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            options.help = true;
        else if (options.error.isEmpty())
            options.error = argument;
    }
    // The report's own options mean nothing without it.
    if (options.error.isEmpty() && !options.report && (options.probe || options.withSerials))
        options.error = options.probe ? QStringLiteral("--probe") : QStringLiteral("--with-serials");
    return options;
}

} // namespace t47
