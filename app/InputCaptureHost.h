#pragma once
// The main window's input capture: picks where captured input comes from and pumps it on the UI
// thread, handing each captured key or button to a callback as its hook message.
//
// On X11 the capture is the server's global grab. Wayland has no global grab for ordinary programs:
// there the capture sees only what reaches our own window (keys typed while the window has the
// focus, never reaching its widgets), and the UI says so while recording.

#include "hook/HookMessages.h"
#include "hook/InputCapture.h"
#include "hook/X11GrabBackend.h"

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;
class QWidget;

namespace t47 {

class InputCaptureHost final : public QObject, private hook::HookTarget
{
public:
    using Receiver = std::function<void(unsigned message, intptr_t wParam, intptr_t lParam)>;
    explicit InputCaptureHost(Receiver receiver, QObject* parent = nullptr);
    ~InputCaptureHost() override;

    /// 1 when capturing in `mode`; 0 when the keyboard could not be taken. `focusWindow` is the
    /// window that has the focus (the grab is made on it, so that it keeps the focus).
    int Start(int mode, const QWidget* focusWindow);
    int Stop();
    bool Capturing() const;
    /// False where only our own window's input can be captured.
    bool IsGlobal() const;

private:
    void OnHookMessage(unsigned message, intptr_t wParam, intptr_t lParam) override;

    Receiver receiver_;
    std::unique_ptr<hook::InputCapture> capture_;
    QSocketNotifier* notifier_ = nullptr;
    hook::X11GrabBackend* x11_ = nullptr; ///< the backend, when it is the X server's grab
};

} // namespace t47
