// Routes of the main window whose work belongs to features still to come: the macro,
// recoil and headset panels and the main window's commands on them, the input hook and the light
// recorder. Each is already routed here by its control, menu item or message; it does nothing yet.

#include "app/CMainWnd.h"

#include "ui/CMenuWnd.h"

namespace t47 {

// --- commands of the main window on the current device --------------------------------------------
/// "default_btn": factory settings after confirmation.
void CMainWnd::OnRestoreFactorySettings(ui::TNotifyUI&) {}
/// "reset_repeat_btn": the keyboard's key-repeat settings.
void CMainWnd::OnResetKeyRepeat(ui::TNotifyUI&) {}
/// "device_import_btn": a profile file through the open dialog.
void CMainWnd::OnProfileImport(ui::TNotifyUI&) {}
/// "device_export_btn": the selected profile through the save dialog.
void CMainWnd::OnProfileExport(ui::TNotifyUI&) {}
/// "device_reset_btn": the current profile after confirmation.
void CMainWnd::OnProfileReset(ui::TNotifyUI&) {}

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

// --- recoil panel -------------------------------------------------------------------------------------
/// "shootdate_…", "bullet_selected_…", "bullet_…_check", "bullet_…_eidt".
void CMainWnd::OnRecoilCommand(ui::TNotifyUI&) {}
/// "shoot_gun_op_"N, "bullet_op_"N.
void CMainWnd::OnRecoilIndexed(int, ui::TNotifyUI&) {}

// --- headset panels ------------------------------------------------------------------------------------
/// "hs_EQ_btn_save", "hs_EQ_btn_delete", "custom_eq_name_combo".
void CMainWnd::OnEqualiserCommand(ui::TNotifyUI&) {}
/// "6533_eq_option_"N, "6533_eq_hz_slider_"N.
void CMainWnd::OnEqualiserIndexed(int, ui::TNotifyUI&) {}
/// Microphone and monitoring options and levels.
void CMainWnd::OnHeadsetControl(ui::TNotifyUI&) {}
/// "magic_option_"N: voice-changer preset N.
void CMainWnd::OnVoiceChangerIndexed(int, ui::TNotifyUI&) {}
/// "magic_enable_option".
void CMainWnd::OnVoiceChangerControl(ui::TNotifyUI&) {}

// --- input hook ----------------------------------------------------------------------------------------
/// Captured keys and mouse buttons for the key edit and the macro editor.
void CMainWnd::OnHookMessage(unsigned, qintptr, qintptr) {}
void CMainWnd::InstallInputHook() {}
void CMainWnd::RemoveInputHook() {}

} // namespace t47
