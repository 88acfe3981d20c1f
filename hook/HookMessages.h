#pragma once
// What a capture delivers to its target: the capture modes, the message numbers of captured events
// and the two records they point to, laid out as the receivers (written against the Windows
// hook records) read them.

#include <cstddef>
#include <cstdint>

namespace t47::hook {

// --- capture modes --------------------------------------------------------------------------------
inline constexpr int kModeSingleKey = 1; ///< the key-name field: keyboard only
inline constexpr int kModeAppend = 4;    ///< macro recording at the end of the macro
inline constexpr int kModeBefore = 8;    ///< before the selected event
inline constexpr int kModeAfter = 16;    ///< after the selected event
inline constexpr int kModeReplace = 32;  ///< the selected event replaced

// --- message numbers (one fixed number per registered name, so every module agrees) ---------------
inline constexpr unsigned WM_HOOK_KEY_SINGLEKEY_MSG = 0xC301;
inline constexpr unsigned WM_HOOK_KEY_KBMACRO_MSG = 0xC302;
inline constexpr unsigned WM_HOOK_KEY_MSMACRO_MSG = 0xC303;
inline constexpr unsigned WM_HOOK_KEY_KBMACROPREVIOUS_MSG = 0xC304;
inline constexpr unsigned WM_HOOK_KEY_MSMACROPREVIOUS_MSG = 0xC305;
inline constexpr unsigned WM_HOOK_KEY_KBMACROLATER_MSG = 0xC306;
inline constexpr unsigned WM_HOOK_KEY_MSMACROLATER_MSG = 0xC307;
inline constexpr unsigned WM_HOOK_KEY_KBMACROSINGLE_MSG = 0xC308;
inline constexpr unsigned WM_HOOK_KEY_MSMACROSINGLE_MSG = 0xC309;

/// The keyboard message of a mode; 0 for a mode without one.
constexpr unsigned KeyboardMessageOf(int mode)
{
    switch (mode) {
    case kModeSingleKey: return WM_HOOK_KEY_SINGLEKEY_MSG;
    case kModeAppend: return WM_HOOK_KEY_KBMACRO_MSG;
    case kModeBefore: return WM_HOOK_KEY_KBMACROPREVIOUS_MSG;
    case kModeAfter: return WM_HOOK_KEY_KBMACROLATER_MSG;
    case kModeReplace: return WM_HOOK_KEY_KBMACROSINGLE_MSG;
    default: return 0;
    }
}

/// The mouse message of a mode; 0 when the mode captures no mouse buttons.
constexpr unsigned MouseMessageOf(int mode)
{
    switch (mode) {
    case kModeAppend: return WM_HOOK_KEY_MSMACRO_MSG;
    case kModeBefore: return WM_HOOK_KEY_MSMACROPREVIOUS_MSG;
    case kModeAfter: return WM_HOOK_KEY_MSMACROLATER_MSG;
    case kModeReplace: return WM_HOOK_KEY_MSMACROSINGLE_MSG;
    default: return 0;
    }
}

constexpr bool IsMacroMode(int mode) { return MouseMessageOf(mode) != 0; }

// --- wParam values -------------------------------------------------------------------------------
inline constexpr intptr_t kKeyDown = 0x100;
inline constexpr intptr_t kKeyUp = 0x101;
inline constexpr intptr_t kSysKeyDown = 0x104;
inline constexpr intptr_t kSysKeyUp = 0x105;
inline constexpr intptr_t kLeftDown = 0x201;
inline constexpr intptr_t kLeftUp = 0x202;
inline constexpr intptr_t kRightDown = 0x204;
inline constexpr intptr_t kRightUp = 0x205;
inline constexpr intptr_t kMiddleDown = 0x207;
inline constexpr intptr_t kMiddleUp = 0x208;
inline constexpr intptr_t kXDown = 0x20B;
inline constexpr intptr_t kXUp = 0x20C;
/// High word of the mouse data of an X button.
inline constexpr uint16_t kXButtonBack = 1;
inline constexpr uint16_t kXButtonForward = 2;

constexpr bool IsKeyPress(intptr_t wParam) { return wParam == kKeyDown || wParam == kSysKeyDown; }

// --- records (lParam points to one; valid only while the message is handled) -----------------------
inline constexpr uint32_t kKeyFlagExtended = 0x01;

struct KeyHookRecord
{
    uint32_t virtualKey = 0; ///< set for the lock keys only (0x14, 0x90, 0x91)
    uint32_t scanCode = 0;   ///< scan code set 1, without the E0 prefix
    uint32_t flags = 0;      ///< bit 0: the key sends the E0 prefix
    uint32_t time = 0;       ///< milliseconds, the source's clock
    uint64_t extraInfo = 0;
};

/// A mouse record: the screen point at its start, the mouse data at byte 20.
struct MouseHookRecord
{
    int32_t x = 0;
    int32_t y = 0;
    uint32_t window = 0;
    uint32_t hitTest = 0;
    uint32_t extraInfo = 0;
    uint32_t mouseData = 0; ///< high word: 1 back, 2 forward for the X buttons
};
static_assert(offsetof(MouseHookRecord, mouseData) == 20);
static_assert(sizeof(MouseHookRecord) == 24);

/// The window captured events are sent to, synchronously.
class HookTarget
{
public:
    virtual ~HookTarget() = default;
    virtual void OnHookMessage(unsigned message, intptr_t wParam, intptr_t lParam) = 0;
};

} // namespace t47::hook
