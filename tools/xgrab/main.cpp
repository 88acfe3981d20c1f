// t47_xgrab: saves what an X server shows to a PNG file, for screenshots of the running program.
//
//   t47_xgrab OUT.png [WINDOW-ID [X Y W H]]
//
// Without a window the whole screen is saved. A window id (decimal or 0x hex, as xdotool prints
// it) saves that window; a rectangle after it saves that part of the window.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Answered before the X server is opened: a question needs no display.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fprintf(argc < 2 ? stderr : stdout, "usage: t47_xgrab OUT.png [WINDOW-ID [X Y W H]]\n");
        return argc < 2 ? 2 : 0;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    WId window = 0;
    if (args.size() >= 3) {
        bool ok = false;
        window = args[2].toULongLong(&ok, 0);
        if (!ok) {
            std::fprintf(stderr, "t47_xgrab: %s is not a window id\n", qPrintable(args[2]));
            return 2;
        }
    }
    int x = 0, y = 0, w = -1, h = -1;
    if (args.size() >= 7) {
        x = args[3].toInt();
        y = args[4].toInt();
        w = args[5].toInt();
        h = args[6].toInt();
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        std::fprintf(stderr, "t47_xgrab: no screen\n");
        return 1;
    }
    const QPixmap shot = screen->grabWindow(window, x, y, w, h);
    if (shot.isNull() || !shot.save(args[1])) {
        std::fprintf(stderr, "t47_xgrab: could not save %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
