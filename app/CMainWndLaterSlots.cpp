// Routes of the main window whose work belongs to features still to come: the lighting, macro,
// recoil and headset panels and the main window's commands on them, the input hook and the light
// recorder. Each is already routed here by its control, menu item or message; it does nothing yet.

#include "app/CMainWnd.h"

#include "ui/CMenuWnd.h"

namespace t47 {

// --- commands of the main window on the current device --------------------------------------------
/// "key_"N while the page shows lighting: key N for per-key lighting.
void CMainWnd::SelectKeyForLighting(int, ui::TNotifyUI&) {}
/// "color_option_"N: preset colour N of the lighting panel.
void CMainWnd::OnLightPresetColour(int, ui::TNotifyUI&) {}
/// "audiocolor_option_"N: preset colour N of the audio-light panel.
void CMainWnd::OnAudioPresetColour(int, ui::TNotifyUI&) {}
/// "reset_repeat_btn": the keyboard's key-repeat settings.
void CMainWnd::OnResetKeyRepeat(ui::TNotifyUI&) {}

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

// --- lighting panel -----------------------------------------------------------------------------------
/// "custom_bright_color_btn", "custom_off_color_btn": colour of lit and unlit custom keys.
void CMainWnd::OnCustomLightColour(ui::TNotifyUI&) {}
/// "Close_bkColor_btn": the audio light's background off.
void CMainWnd::OnAudioLightBackgroundOff(ui::TNotifyUI&) {}
/// The lighting panel's modes, checks, sliders, colour edits and palettes.
void CMainWnd::OnLightPanelControl(ui::TNotifyUI&) {}
/// Keys picked on the picture with the selection rectangle.
void CMainWnd::OnLightSelectionDone(ui::TNotifyUI&) {}


// --- input hook ----------------------------------------------------------------------------------------
/// Captured keys and mouse buttons for the key edit and the macro editor.
void CMainWnd::OnHookMessage(unsigned, qintptr, qintptr) {}
void CMainWnd::InstallInputHook() {}
void CMainWnd::RemoveInputHook() {}

} // namespace t47
