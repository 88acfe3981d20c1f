#pragma once
// The capture behind the key-name field and macro recording: starts and stops a backend's grab in
// one of the capture modes and sends each captured key or button to the target as the mode's hook
// message, synchronously, with its record.

#include "hook/CaptureBackend.h"
#include "hook/HookMessages.h"

#include <memory>

namespace t47::hook {

class InputCapture
{
public:
    explicit InputCapture(std::unique_ptr<CaptureBackend> backend);
    virtual ~InputCapture();
    InputCapture(const InputCapture&) = delete;
    InputCapture& operator=(const InputCapture&) = delete;

    /// 1 when capturing in `mode` for `target`, 0 when the keyboard could not be taken (the
    /// previous capture is gone then, the stored mode and target stay). A running capture is
    /// replaced.
    int Start(int mode, HookTarget* target, bool keyboard, bool mouse);
    /// 1 when a capture was running; stopping twice is harmless.
    int Stop();
    /// Reads what the backend has and sends it to the target.
    void Pump();

    bool Capturing() const { return capturing_; }
    int Mode() const { return mode_; }
    int Descriptor() const { return backend_ ? backend_->Descriptor() : -1; }
    bool IsGlobal() const { return backend_ && backend_->IsGlobal(); }

private:
    void Deliver(const CapturedEvent& event);

    std::unique_ptr<CaptureBackend> backend_;
    HookTarget* target_ = nullptr;
    int mode_ = 0;
    bool capturing_ = false;
};

} // namespace t47::hook
