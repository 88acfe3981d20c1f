#pragma once
// Which controls of the lighting panel an effect uses, as data: one table per device kind, each row
// naming the effects (light modes) it covers and what it does to the parameter groups. The panel
// applies the result to its widgets; nothing here knows Qt.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace t47::lightpanel {

/// What a row does to one parameter group: leave it as it was, enable it, or disable it.
enum class Use : uint8_t { Keep, On, Off };

/// The parameter groups, in the order of a row's `use` array.
enum Group : uint8_t {
    kMultiColour = 0, ///< "deng_7color_check"
    kColour,          ///< "deng_color_layout"
    kPalette,         ///< "colorpallet_layout"
    kBrightness,      ///< "deng_light_layout"
    kSpeed,           ///< "deng_speed_layout"
    kDirection,       ///< "deng_fx_layout"
    kColourLayout,    ///< "light_color_layout"
    kGroupCount
};

/// A pair of direction labels (language keys): first option, second option.
struct DirectionLabels
{
    const char* first = nullptr;
    const char* second = nullptr;
};

inline constexpr DirectionLabels kRightLeftLabels{"light_set_right_to_left_text", "light_set_left_to_right_text"};
inline constexpr DirectionLabels kOutsideInsideLabels{"light_set_outside_to_inside_text",
                                                      "light_set_inside_to_outside_text"};
inline constexpr DirectionLabels kClockLabels{"light_set_clockwise_text", "light_set_anticlockwise_text"};
inline constexpr DirectionLabels kDownUpLabels{"light_set_down_to_up_text", "light_set_up_to_down_text"};
inline constexpr DirectionLabels kUpDownLabels{"light_set_up_to_down_text", "light_set_down_to_up_text"};

/// One row of a kind's table.
struct ModeRule
{
    uint64_t modes; ///< bit m set: the row covers light mode m
    std::array<Use, kGroupCount> use;
    bool sameMode = false;        ///< "deng_same_mode" is offered (when the panel is capable)
    bool speedHidden = false;     ///< the speed layout is hidden
    bool customShown = false;     ///< "lightcustom_layout" is shown
    bool zoneShown = false;       ///< "light_combo_ZZCCmodeSelectLayout" is shown
    bool audioShown = false;      ///< "light_combo_AudiomodeSelectLayout" and the audio colour page
    DirectionLabels labels{};     ///< new direction labels; none: keep
};

/// The state of the panel's groups, as the panel shows it.
struct GroupState
{
    std::array<bool, kGroupCount> enabled{true, true, true, true, true, true, true};
    bool speedShown = true;
    bool customShown = false;
    bool zoneShown = false;
    bool audioShown = false;
    bool sameModeShown = false;
    int colourPage = 0; ///< page of "light_color_tablayout": 0 normal colours, 1 audio colours
    DirectionLabels labels = kRightLeftLabels;
};

/// The rows of a device kind (1 keyboard, 2 mouse, 3, 4 and 7 the pad and the headset); empty for
/// other kinds. The last row of a table is its fallback for modes no other row covers.
std::span<const ModeRule> RulesOfKind(int deviceKind);

/// The row covering `mode`: the first that names it, else the table's fallback; nullptr for a kind
/// without a table.
const ModeRule* RuleFor(int deviceKind, int mode);

/// The groups after selecting `mode`: the reset every update starts with, then the mode's row.
/// Groups the row leaves alone keep their state from `previous`.
GroupState GroupsFor(int deviceKind, int mode, bool sameModeCapable, const GroupState& previous);

} // namespace t47::lightpanel
