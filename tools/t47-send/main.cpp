// t47-send: sends one message on the program's message bus, as game programs and other outside
// tools do. Example: t47-send Game_Start 0 2     (flash light mode 2 on the current device)
//          t47-send --data 1 payload.bin --target NAME NAME_OF_MESSAGE 0 0

#include "app/MessageBus.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    t47::BusMessage message;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--target") && !args.isEmpty()) {
            message.target = args.takeFirst();
        } else if (option == QLatin1String("--data") && args.size() >= 2) {
            message.dataKind = args.takeFirst().toUInt();
            QFile file(args.takeFirst());
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "t47-send: cannot read %s\n", qPrintable(file.fileName()));
                return 2;
            }
            message.payload = file.readAll();
        } else {
            std::fprintf(stderr, "t47-send: unknown option %s\n", qPrintable(option));
            return 2;
        }
    }
    if (args.isEmpty() || args.size() > 3) {
        std::fprintf(stderr, "usage: t47-send [--target TITLE] [--data KIND FILE] NAME [WPARAM [LPARAM]]\n");
        return 2;
    }
    message.name = args.value(0);
    message.wParam = args.value(1, QStringLiteral("0")).toLongLong();
    message.lParam = args.value(2, QStringLiteral("0")).toLongLong();

    t47::MessageBusClient client;
    if (!client.Connect(QStringLiteral("t47-send")) || !client.Send(message)) {
        std::fprintf(stderr, "t47-send: the program is not running\n");
        return 1;
    }
    return 0;
}
