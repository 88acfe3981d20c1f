#pragma once
// The device kinds that keep profiles: kind code, the kind name that names their folder and factory
// profile, and their index into the per-kind arrays of the shared light tables.

#include <array>
#include <optional>
#include <string_view>

namespace t47 {

inline constexpr int kKindKeyboard = 1;
inline constexpr int kKindMouse = 2;
inline constexpr int kKindMousePad = 3;
inline constexpr int kKindHeadset = 7;
// Rows of the device table that reach a keyboard or a mouse through its receiver.
inline constexpr int kKindKeyboardReceiver = 9;
inline constexpr int kKindMouseReceiver = 6;

struct DeviceKindInfo
{
    int kind;
    std::string_view kindName;
    int profileIndex; ///< index into "DefaultLightName", "AreaLightName" and the light library
};

inline constexpr std::array<DeviceKindInfo, 4> kDeviceKinds = {{
    {kKindKeyboard, "keyboard", 0},
    {kKindMouse, "mouse", 1},
    {kKindMousePad, "MousePad", 2},
    {kKindHeadset, "HD", 3},
}};

/// Receiver rows are treated as the device they reach.
constexpr int NormalizeDeviceKind(int kind)
{
    return kind == kKindKeyboardReceiver ? kKindKeyboard : kind == kKindMouseReceiver ? kKindMouse : kind;
}

constexpr std::optional<DeviceKindInfo> FindDeviceKind(int kind)
{
    for (const auto& info : kDeviceKinds) {
        if (info.kind == NormalizeDeviceKind(kind)) {
            return info;
        }
    }
    return std::nullopt;
}

} // namespace t47
