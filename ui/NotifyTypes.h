#pragma once
// The notification types the toolkit sends; windows route on them and on the sender's name.

#include <QLatin1String>

namespace t47::ui::notify {

inline constexpr QLatin1String kWindowInit{"windowinit"};
inline constexpr QLatin1String kWindowSize{"windowsize"};
inline constexpr QLatin1String kClick{"click"};
inline constexpr QLatin1String kDbClick{"dbclick"};
inline constexpr QLatin1String kSelectChanged{"selectchanged"};
inline constexpr QLatin1String kItemSelect{"itemselect"};
inline constexpr QLatin1String kItemClick{"itemclick"};
inline constexpr QLatin1String kItemActivate{"itemactivate"};
inline constexpr QLatin1String kValueChanged{"valuechanged"};
inline constexpr QLatin1String kMoveValueChanged{"movevaluechanged"};
inline constexpr QLatin1String kTextChanged{"textchanged"};
inline constexpr QLatin1String kKillFocus{"killfocus"};
inline constexpr QLatin1String kSetFocus{"setfocus"};
inline constexpr QLatin1String kTimer{"timer"};
inline constexpr QLatin1String kColorChanged{"colorchanged"};
inline constexpr QLatin1String kMouseEnter{"msenter"};
inline constexpr QLatin1String kMouseLeave{"msleave"};
inline constexpr QLatin1String kMenu{"menu"};
inline constexpr QLatin1String kReturn{"return"};
inline constexpr QLatin1String kClickSelectEnd{"click_select_end"};
inline constexpr QLatin1String kClickHandDelete{"click_handdelete"};
/// A key captured by the key panel's key-name field; wParam: the keyboard-table row.
inline constexpr QLatin1String kKeyCapture{"keycapture"};

} // namespace t47::ui::notify
