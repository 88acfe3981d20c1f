#include "app/ProgramOptions.h"

namespace t47 {

ProgramOptions ParseProgramOptions(const QStringList& arguments)
{
    ProgramOptions options;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--demo"))
            options.demo = true;
        else if (argument == QLatin1String("--demo-reset"))
            options.demo = options.demoReset = true;
        else if (argument == QLatin1String("--list"))
            options.list = true;
        else if (argument == QLatin1String("--hidden"))
            options.hidden = true;
        else if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            options.help = true;
        else if (options.error.isEmpty())
            options.error = argument;
    }
    return options;
}

} // namespace t47
