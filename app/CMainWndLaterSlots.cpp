// Routes of the main window whose work belongs to features still to come: the macro editor and the
// recoil panel. Each is already routed here by its control, menu item or message; it does nothing
// yet.

#include "app/CMainWnd.h"

#include "ui/CMenuWnd.h"

namespace t47 {

// --- macro editor -----------------------------------------------------------------------------------
/// "macro_btn_…": recording, names, saving, import and export, moving and deleting events.
void CMainWnd::OnMacroCommand(ui::TNotifyUI&) {}
/// "macro_inset_move…key_btn": a mouse-move event into the macro.
void CMainWnd::OnMacroInsertMove(ui::TNotifyUI&) {}
/// "macro_name_list" and "macro_delay".
void CMainWnd::OnMacroEditorControl(ui::TNotifyUI&) {}
/// The items of the macro-action menu.
void CMainWnd::OnMacroMenuCommand(const ui::MenuCmd&) {}
/// Ends a macro recording (the device went away while recording).
void CMainWnd::StopMacroRecording() {}

} // namespace t47
