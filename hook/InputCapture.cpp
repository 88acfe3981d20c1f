/*
 * Turns a capture backend's raw key and button events into hook messages for one target. Start()
 * takes the backend's grab for a mode and target, Pump() reads whatever the backend has queued and
 * Deliver() converts each event: keys through the Set1 scan-code table, buttons through
 * ButtonMessageOf. The mode decides the message number, and a mode without a keyboard or mouse
 * message drops those events. Each record lives on the stack and is valid only during the
 * synchronous OnHookMessage call.
 */
#include "hook/InputCapture.h"

#include "hook/Set1ScanCodes.h"

#include <utility>

namespace t47::hook {
namespace {

/// The mouse message and X-button word of a button; 0 for wheel steps and unknown buttons.
std::pair<intptr_t, uint16_t> ButtonMessageOf(int button, bool press)
{
    switch (button) {
    case 1: return {press ? kLeftDown : kLeftUp, 0};
    case 2: return {press ? kMiddleDown : kMiddleUp, 0};
    case 3: return {press ? kRightDown : kRightUp, 0};
    case 8: return {press ? kXDown : kXUp, kXButtonBack};
    case 9: return {press ? kXDown : kXUp, kXButtonForward};
    default: return {0, 0};
    }
}

} // namespace

InputCapture::InputCapture(std::unique_ptr<CaptureBackend> backend) : backend_(std::move(backend)) {}

InputCapture::~InputCapture()
{
    // Releases any grab still held when the capture is destroyed.
    Stop();
}

int InputCapture::Start(int mode, HookTarget* target, bool keyboard, bool mouse)
{
    // Any running capture is released first, so a failed start still leaves nothing grabbed.
    Stop();
    if (!backend_ || !keyboard)
        return 0;
    // Mouse buttons are grabbed only in macro modes; the key-name mode has no mouse message.
    if (!backend_->Grab(mouse && IsMacroMode(mode)))
        return 0;
    target_ = target;
    mode_ = mode;
    capturing_ = true;
    return 1;
}

int InputCapture::Stop()
{
    // Returns 0 without touching the backend when nothing runs.
    if (!capturing_)
        return 0;
    capturing_ = false;
    if (backend_)
        backend_->Release();
    return 1;
}

void InputCapture::Pump()
{
    if (!backend_)
        return;
    // Read even when not capturing, so that nothing stale reaches the next capture.
    for (const CapturedEvent& event : backend_->ReadPending())
        if (capturing_)
            Deliver(event);
}

void InputCapture::Deliver(const CapturedEvent& event)
{
    if (target_ == nullptr)
        return;
    if (event.kind == CapturedEvent::Kind::Key) {
        const unsigned message = KeyboardMessageOf(mode_);
        const std::optional<Set1Code> code = EvdevToSet1(event.evdevCode);
        // Events are dropped when the mode has no keyboard message or the Linux key code has no
        // set-1 scan code.
        if (message == 0 || !code)
            return;
        KeyHookRecord record;
        record.virtualKey = LockVirtualKey(event.evdevCode);
        record.scanCode = code->code;
        record.flags = code->extended ? kKeyFlagExtended : 0;
        record.time = event.time;
        // Auto-repeat presses are delivered as further kKeyDown messages; receivers filter them.
        target_->OnHookMessage(message, event.press ? kKeyDown : kKeyUp, reinterpret_cast<intptr_t>(&record));
        return;
    }
    const unsigned message = hook::MouseMessageOf(mode_);
    const auto [wParam, xButton] = ButtonMessageOf(event.button, event.press);
    // Wheel steps (buttons 4 to 7) and unknown buttons map to 0 and are dropped, as is every
    // button in the key-name mode.
    if (message == 0 || wParam == 0)
        return;
    MouseHookRecord record;
    record.x = event.x;
    record.y = event.y;
    // The X-button word goes in the high half: the back button gives 0x00010000.
    record.mouseData = static_cast<uint32_t>(xButton) << 16;
    target_->OnHookMessage(message, wParam, reinterpret_cast<intptr_t>(&record));
}

} // namespace t47::hook
