#pragma once
// The X server's global grab on a connection of its own: while grabbed, no other program (and none
// of our own windows) receives keys or mouse buttons. The lock keys keep working, because the
// server toggles their state itself whoever holds the grab.

#include "hook/CaptureBackend.h"

#include <optional>

struct xcb_connection_t;

namespace t47::hook {

class X11GrabBackend final : public CaptureBackend
{
public:
    /// Connects to `display` (the environment's DISPLAY when empty); check Connected().
    explicit X11GrabBackend(const char* display = nullptr);
    ~X11GrabBackend() override;

    bool Connected() const { return connection_ != nullptr; }
    /// The window the grab is made on; 0 for the root window. Grabbing on the window that has the
    /// input focus spares it the focus change a grab elsewhere would report (which would make the
    /// program think it lost the focus, and end the capture the focus started).
    void SetGrabWindow(uint32_t window) { grabWindow_ = window; }

    bool Grab(bool mouse) override;
    void Release() override;
    int Descriptor() const override;
    std::vector<CapturedEvent> ReadPending() override;
    bool IsGlobal() const override { return true; }

private:
    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    uint32_t grabWindow_ = 0;
    bool keyboardGrabbed_ = false;
    bool pointerGrabbed_ = false;
};

} // namespace t47::hook
