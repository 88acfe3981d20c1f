#pragma once
// Where captured input comes from: the X server's global grab, or whatever a platform without one
// can offer. A backend only grabs and reads; InputCapture turns its events into hook messages.

#include <cstdint>
#include <vector>

namespace t47::hook {

/// One key or button event as the backend saw it.
struct CapturedEvent
{
    enum class Kind { Key, Button };
    Kind kind = Kind::Key;
    bool press = false;
    unsigned evdevCode = 0; ///< keys: the Linux key code
    int button = 0;         ///< buttons: 1 left, 2 middle, 3 right, 8 back, 9 forward
    int32_t x = 0;          ///< buttons: the screen point
    int32_t y = 0;
    uint32_t time = 0;      ///< milliseconds
};

class CaptureBackend
{
public:
    virtual ~CaptureBackend() = default;
    /// Takes the keyboard (and, when asked, the mouse buttons) from every other program;
    /// false when the keyboard cannot be taken, leaving nothing grabbed.
    virtual bool Grab(bool mouse) = 0;
    virtual void Release() = 0;
    /// A descriptor that turns readable when events wait; -1 when the owner has to poll.
    virtual int Descriptor() const = 0;
    /// The events that arrived since the last call, in order; key auto-repeat comes as repeated presses.
    virtual std::vector<CapturedEvent> ReadPending() = 0;
    /// Whether other programs are kept from the input (false: only our own window's input is seen).
    virtual bool IsGlobal() const = 0;
};

} // namespace t47::hook
