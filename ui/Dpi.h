#pragma once
// The DPI values a window may store. Drawing is scaled by Qt (device pixel ratio); the value is kept
// for the code that reads it back or lays out windows by it.

#include <array>

namespace t47::ui {

inline constexpr int kDefaultDpi = 96;
inline constexpr std::array<int, 7> kAllowedDpis{48, 72, 96, 120, 144, 168, 192};

inline constexpr bool IsAllowedDpi(int dpi)
{
    for (int allowed : kAllowedDpis) {
        if (allowed == dpi)
            return true;
    }
    return false;
}

/// `dpi` when allowed, otherwise the default of 96.
inline constexpr int NormaliseDpi(int dpi)
{
    return IsAllowedDpi(dpi) ? dpi : kDefaultDpi;
}

} // namespace t47::ui
