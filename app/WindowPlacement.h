#pragma once
// Where the main window's pieces go on the screen: the DPI the window is laid out at on a
// monitor, and the corner the tray menu opens from given where the desktop's panel sits.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace t47 {

/// 144 on a monitor wider than 1500 and higher than 960 pixels, else 96.
int DpiForMonitor(QSize monitor);
/// The one scaling rule of the program's windows: lengths in Qt's logical pixels (which already
/// follow the desktop's scale factor) grow with the window's DPI from the monitor table, as window
/// sizes and distances, never as font sizes.
int ScaleForDpi(int length, int dpi);
/// The main window's size for a monitor: its size at the monitor's DPI, kept within the area the
/// desktop leaves free.
QSize MainWindowSize(int dpi, const QRect& available);

struct MenuPlacement
{
    QPoint point;
    int alignment = 0; ///< the menu's alignment bits (ui/CMenuWnd.h)
};

/// The tray menu's point and alignment for a click at `cursor`, given the screen's full and
/// available geometry (the difference is the desktop's panel): a panel at the top opens the menu
/// below it, at the left to its right, at the bottom above it, at the right to its left.
MenuPlacement PlaceTrayMenu(const QRect& screen, const QRect& available, QPoint cursor);

} // namespace t47
