#pragma once
// Where the main window's pieces go on the screen: the DPI the window is laid out at on a
// monitor, and the corner the tray menu opens from given where the desktop's panel sits.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace t47 {

/// 144 on a monitor wider than 1500 and higher than 960 pixels, else 96.
int DpiForMonitor(QSize monitor);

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
