// Routes of the main window whose work belongs to features still to come: the macro editor and the
// recoil panel. Each is already routed here by its control, menu item or message; it does nothing
// yet.

#include "app/CMainWnd.h"

#include "ui/CMenuWnd.h"

namespace t47 {

// --- recoil panel -------------------------------------------------------------------------------------
/// "shootdate_…", "bullet_selected_…", "bullet_…_check", "bullet_…_eidt".
void CMainWnd::OnRecoilCommand(ui::TNotifyUI&) {}
/// "shoot_gun_op_"N, "bullet_op_"N.
void CMainWnd::OnRecoilIndexed(int, ui::TNotifyUI&) {}

} // namespace t47
