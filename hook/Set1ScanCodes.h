#pragma once
// Linux key codes to PC scan codes (set 1, with the E0 flag) as the key tables expect them.

#include <cstdint>
#include <optional>

namespace t47::hook {

struct Set1Code
{
    uint8_t code = 0;
    bool extended = false;
    friend bool operator==(const Set1Code&, const Set1Code&) = default;
};

/// The scan code of an evdev key code (linux/input-event-codes.h); none for keys without one.
std::optional<Set1Code> EvdevToSet1(unsigned evdevCode);
/// X key codes are evdev codes plus 8 on every server with the evdev or libinput keymap.
std::optional<Set1Code> XKeycodeToSet1(unsigned xKeycode);
/// 0x14 Caps Lock, 0x90 Num Lock, 0x91 Scroll Lock; 0 for every other key.
uint32_t LockVirtualKey(unsigned evdevCode);

} // namespace t47::hook
