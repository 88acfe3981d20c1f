#include "app/ProgramOptions.h"

namespace t47 {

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
        else if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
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
