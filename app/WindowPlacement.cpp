#include "app/WindowPlacement.h"

#include "app/MainWndMessages.h"
#include "ui/CMenuWnd.h"
#include "ui/Dpi.h"

namespace t47 {
namespace {

/// Distance kept between a bottom panel and the point the menu opens above.
constexpr int kBottomPanelGap = 20;

} // namespace

int DpiForMonitor(QSize monitor)
{
    const int dpi = (monitor.width() > kLargeMonitorWidth && monitor.height() > kLargeMonitorHeight)
                        ? kLargeMonitorDpi
                        : ui::kDefaultDpi;
    return ui::NormaliseDpi(dpi);
}

int ScaleForDpi(int length, int dpi)
{
    return length * ui::NormaliseDpi(dpi) / ui::kDefaultDpi;
}

QSize MainWindowSize(int dpi, const QRect& available)
{
    const QSize size(ScaleForDpi(kMainWidth, dpi), ScaleForDpi(kMainHeight, dpi));
    if (available.isEmpty())
        return size;
    // The larger size only where it fits; the base size always (the window manager places it).
    return size.boundedTo(available.size()).expandedTo(QSize(kMainWidth, kMainHeight));
}

MenuPlacement PlaceTrayMenu(const QRect& screen, const QRect& available, QPoint cursor)
{
    MenuPlacement placement{cursor, ui::kMenuAlignLeft | ui::kMenuAlignTop};
    if (available.top() > screen.top()) {
        // Panel along the top edge: open below it.
        placement.point.setY(available.top() + 1);
        placement.alignment = ui::kMenuAlignTop | ui::kMenuAlignRight;
    } else if (available.left() > screen.left()) {
        placement.point.setX(available.left() + 1);
        placement.alignment = ui::kMenuAlignLeft | ui::kMenuAlignBottom;
    } else if (available.bottom() < screen.bottom()) {
        placement.point.setY(available.bottom() + 1 - kBottomPanelGap);
        placement.alignment = ui::kMenuAlignRight | ui::kMenuAlignBottom;
    } else if (available.right() < screen.right()) {
        placement.point.setX(available.right());
        placement.alignment = ui::kMenuAlignRight | ui::kMenuAlignBottom;
    }
    return placement;
}

} // namespace t47
