/*
 * Builds the input capture on the X server's grab when running on xcb and the grab backend
 * connects, and on WindowKeyBackend otherwise. Captured events arrive through OnHookMessage and go
 * to the receiver. The capture is pumped whenever its descriptor turns readable, and
 * WindowKeyBackend is also given a pump function of its own.
 */
#include "app/InputCaptureHost.h"

#include "app/WindowKeyBackend.h"
#include "hook/X11GrabBackend.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>

namespace t47 {
namespace {

std::unique_ptr<hook::CaptureBackend> MakeBackend(std::function<void()> pump, hook::X11GrabBackend*& x11Out)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto x11 = std::make_unique<hook::X11GrabBackend>();
        if (x11->Connected()) {
            // x11Out is set only for the grab backend, so Start can hand it the grab window; the
            // capture owns the object.
            x11Out = x11.get();
            return x11;
        }
    }
    return std::make_unique<WindowKeyBackend>(std::move(pump));
}

} // namespace

InputCaptureHost::InputCaptureHost(Receiver receiver, QObject* parent) : QObject(parent), receiver_(std::move(receiver))
{
    // The pump lambda reads capture_ only when called, so it must not run before this assignment
    // completes; x11_ is filled in by MakeBackend through its reference.
    capture_ = std::make_unique<hook::InputCapture>(MakeBackend([this] { capture_->Pump(); }, x11_));
    if (const int fd = capture_->Descriptor(); fd >= 0) {
        notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { capture_->Pump(); });
    }
}

InputCaptureHost::~InputCaptureHost()
{
    capture_->Stop();
}

int InputCaptureHost::Start(int mode, const QWidget* focusWindow)
{
    if (x11_ != nullptr)
        x11_->SetGrabWindow(focusWindow != nullptr && focusWindow->isActiveWindow()
                                ? static_cast<uint32_t>(focusWindow->window()->winId())
                                : 0);
    const int result = capture_->Start(mode, this, true, true);
    // Whatever the server had queued before the grab belongs to nobody now.
    capture_->Pump();
    return result;
}

int InputCaptureHost::Stop()
{
    return capture_->Stop();
}

bool InputCaptureHost::Capturing() const
{
    return capture_->Capturing();
}

bool InputCaptureHost::IsGlobal() const
{
    return capture_->IsGlobal();
}

void InputCaptureHost::OnHookMessage(unsigned message, intptr_t wParam, intptr_t lParam)
{
    if (receiver_)
        receiver_(message, wParam, lParam);
}

} // namespace t47
