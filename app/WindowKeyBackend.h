#pragma once
// Capture where no global grab exists (Wayland): the keys and mouse buttons that reach this
// program's own windows, taken from them before any widget sees them.

#include "hook/CaptureBackend.h"

#include <QObject>

#include <functional>

namespace t47 {

class WindowKeyBackend final : public QObject, public hook::CaptureBackend
{
public:
    /// `pump` is called after each captured event, since there is no descriptor to wait on.
    explicit WindowKeyBackend(std::function<void()> pump);
    ~WindowKeyBackend() override;

    bool Grab(bool mouse) override;
    void Release() override;
    int Descriptor() const override { return -1; }
    std::vector<hook::CapturedEvent> ReadPending() override;
    bool IsGlobal() const override { return false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> pump_;
    std::vector<hook::CapturedEvent> pending_;
    bool grabbed_ = false;
    bool mouse_ = false;
};

} // namespace t47
