#include "app/ProgramOptions.h"

namespace t47 {

namespace {
constexpr int kDefaultSdkPort = 6742;
}

ProgramOptions ParseProgramOptions(const QStringList& arguments)
{
    ProgramOptions options;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--demo"))
            options.demo = true;
        else if (argument == QLatin1String("--list"))
            options.list = true;
        else if (argument == QLatin1String("--hidden"))
            options.hidden = true;
        else if (argument == QLatin1String("--sdk-server"))
            options.sdkServerPort = kDefaultSdkPort;
        else if (argument.startsWith(QLatin1String("--sdk-server="))) {
            bool number = false;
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
    return options;
}

} // namespace t47
