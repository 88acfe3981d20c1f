// The main window's input capture: the key-name field's single keys and the macro recording's keys
// and buttons arrive here as hook messages and go on to the key panel or the macro editor.

#include "app/CMainWnd.h"

#include "app/InputCaptureHost.h"
#include "hook/HookMessages.h"

namespace t47 {

int CMainWnd::StartInputCapture(int mode)
{
    if (!inputHook_)
        inputHook_ = new InputCaptureHost(
            [this](unsigned message, intptr_t wParam, intptr_t lParam) { OnHookMessage(message, wParam, lParam); },
            this);
    return inputHook_->Start(mode, this);
}

void CMainWnd::InstallInputHook()
{
    StartInputCapture(hook::kModeSingleKey);
}

void CMainWnd::RemoveInputHook()
{
    if (inputHook_)
        inputHook_->Stop();
}

void CMainWnd::OnHookMessage(unsigned message, qintptr wParam, qintptr lParam)
{
    if (message == hook::WM_HOOK_KEY_SINGLEKEY_MSG) {
        // The key panel takes the key on its press; the release has nothing to add.
        if (!hook::IsKeyPress(wParam))
            return;
        const auto* record = reinterpret_cast<const hook::KeyHookRecord*>(lParam);
        OnCapturedScanCode(static_cast<int>(record->scanCode), (record->flags & hook::kKeyFlagExtended) != 0);
        return;
    }
    OnMacroHookMessage(message, wParam, lParam);
}

} // namespace t47
