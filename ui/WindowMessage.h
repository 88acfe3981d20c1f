#pragma once
// Messages sent or posted to a toolkit window: a number and two integer parameters, as the program's
// windows talk to each other, plus an optional payload (a menu command, copied data).

#include <QVariant>
#include <QtGlobal>

namespace t47::ui {

inline constexpr unsigned kWmUser = 0x0400;
/// The tray icon's callback message; lParam carries the mouse message below.
inline constexpr unsigned UM_TRAY_NOTIFY = kWmUser + 1;
/// A menu item was chosen; the payload is the MenuCmd.
inline constexpr unsigned UM_MENU_CLICK = kWmUser + 121;

// Mouse messages the tray icon reports in lParam.
inline constexpr qintptr kMouseLeftButtonUp = 0x0202;
inline constexpr qintptr kMouseLeftButtonDoubleClick = 0x0203;
inline constexpr qintptr kMouseRightButtonUp = 0x0205;
inline constexpr qintptr kMouseMiddleButtonUp = 0x0208;

struct WindowMessage
{
    unsigned id = 0;
    qintptr wParam = 0;
    qintptr lParam = 0;
    QVariant payload;
};

} // namespace t47::ui
