// The main window's commands on the current keyboard's settings page.

#include "app/CMainWnd.h"

#include "devices/CBrevantoKeyboardDevice.h"

namespace t47 {

/// "reset_repeat_btn": repeat rate and delay back to the factory values.
void CMainWnd::OnResetKeyRepeat(ui::TNotifyUI&)
{
    if (auto* keyboard = CurrentAs<CBrevantoKeyboardDevice>())
        keyboard->ResetKeyRepeat();
}

} // namespace t47
