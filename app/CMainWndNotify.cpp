// The main window's routing: every notification of every page goes by its type and its sender's
// name to one handler. Numbered controls ("key_12") go by their prefix with the number.

#include "app/CMainWnd.h"

#include "app/CSkinFrame.h"
#include "app/FrontDevice.h"
#include "app/MainWndMessages.h"
#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/CBrevantoMouseDevice.h"
#include "editors/CDeviceOptionUI.h"
#include "profiles/TextHelpers.h"
#include "transport/DebugLog.h"
#include "ui/CMenuWnd.h"
#include "ui/LanguageText.h"
#include "ui/NotifyTypes.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <span>

namespace t47 {

namespace {

using NameHandler = void (CMainWnd::*)(ui::TNotifyUI&);
using IndexHandler = void (CMainWnd::*)(int, ui::TNotifyUI&);

// A sender name and the handler that takes its notifications without an index.
struct NameRoute
{
    QLatin1String name;
    NameHandler handler;
    // Names are compared ignoring case unless this is set; only the profile menu toggle and the
    // four move buttons set it.
    bool caseSensitive = false;
};
// A name prefix followed by a number; the handler is given the number.
struct IndexRoute
{
    QLatin1String prefix; ///< keeps its underscore
    IndexHandler handler;
};
/// A notification type with its routes.
struct TypeRoutes
{
    // The notification type, compared with msg.type.
    QLatin1String type;
    // Tried first, in order; the first name that matches wins.
    std::span<const NameRoute> names;
    // Tried only when no name matched and the sender's name carries a number.
    std::span<const IndexRoute> prefixes;
};
/// The function tabs of a device page, numbered as the profile bar numbers them.
struct FunctionTab
{
    // The tab control's name and the number that OnFunctionTab receives for it.
    QLatin1String name;
    int number;
};

} // namespace

/// The routing tables; a friend of the window, so that they can name its handlers.
struct MainWndRoutes
{
    // clang-format off
    static constexpr NameRoute kClickNames[] = {
        {QLatin1String("closebtn"), &CMainWnd::OnCloseButton},
        {QLatin1String("device_select"), &CMainWnd::OnDeviceChosen},
        {QLatin1String("nodevice_ok_btn"), &CMainWnd::OnNoDeviceOk},
        {QLatin1String("control_light_status"), &CMainWnd::OnLightControlClick},
        {QLatin1String("minbtn"), &CMainWnd::OnMinimise},
        {QLatin1String("maxbtn"), &CMainWnd::OnMaximise},
        {QLatin1String("restorebtn"), &CMainWnd::OnRestore},
        {QLatin1String("skinbtn"), &CMainWnd::OnSkinButton},
        {QLatin1String("setbtn"), &CMainWnd::OnSettingsButton},
        {QLatin1String("mainmenubtn"), &CMainWnd::OnMenuButton},
        {QLatin1String("default_btn"), &CMainWnd::OnRestoreFactorySettings},
        {QLatin1String("reset_repeat_btn"), &CMainWnd::OnResetKeyRepeat},
        {QLatin1String("device_add_btn"), &CMainWnd::OnProfileAdd},
        {QLatin1String("device_sub_btn"), &CMainWnd::OnProfileDelete},
        {QLatin1String("device_copy_btn"), &CMainWnd::OnProfileCopy},
        {QLatin1String("device_import_btn"), &CMainWnd::OnProfileImport},
        {QLatin1String("device_export_btn"), &CMainWnd::OnProfileExport},
        {QLatin1String("device_reset_btn"), &CMainWnd::OnProfileReset},
        {QLatin1String("device_profile_edit_save_btn"), &CMainWnd::OnProfileRename},
        {QLatin1String("device_link_btn"), &CMainWnd::OnProfileLink},
        {QLatin1String("device_unlink_btn"), &CMainWnd::OnProfileUnlink},
        {QLatin1String("key_butt_keysave"), &CMainWnd::OnKeyPanelCommand},
        {QLatin1String("key_butt_keydefalut"), &CMainWnd::OnKeyPanelCommand},
        {QLatin1String("key_butt_keycancel"), &CMainWnd::OnKeyPanelCommand},
        {QLatin1String("key_butt_prosave"), &CMainWnd::OnKeyPanelCommand},
        {QLatin1String("macro_btn_starredio"), &CMainWnd::OnMacroCommand},
        {QLatin1String("macro_btn_stopredio"), &CMainWnd::OnMacroCommand},
        {QLatin1String("macro_btn_name_add"), &CMainWnd::OnMacroCommand},
        {QLatin1String("macro_btn_name_sub"), &CMainWnd::OnMacroCommand},
        {QLatin1String("macro_btn_name_edit"), &CMainWnd::OnMacroCommand},
        {QLatin1String("macro_btn_save"), &CMainWnd::OnMacroCommand},
        {QLatin1String("macro_btn_cancel"), &CMainWnd::OnMacroCommand},
        {QLatin1String("macro_btn_export"), &CMainWnd::OnMacroCommand},
        {QLatin1String("macro_btn_import"), &CMainWnd::OnMacroCommand},
        {QLatin1String("macro_btn_up"), &CMainWnd::OnMacroCommand},
        {QLatin1String("macro_btn_down"), &CMainWnd::OnMacroCommand},
        {QLatin1String("macro_btn_uptop"), &CMainWnd::OnMacroCommand},
        {QLatin1String("macro_btn_downbottom"), &CMainWnd::OnMacroCommand},
        {QLatin1String("macro_btn_delete"), &CMainWnd::OnMacroCommand},
        {QLatin1String("macro_btn_deleteall"), &CMainWnd::OnMacroCommand},
        {QLatin1String("shootdate_save_btn"), &CMainWnd::OnShootSave},
        {QLatin1String("shootdate_reset_btn"), &CMainWnd::OnRecoilCommand},
        {QLatin1String("shootdate_import_btn"), &CMainWnd::OnRecoilCommand},
        {QLatin1String("shootdate_export_btn"), &CMainWnd::OnRecoilCommand},
        {QLatin1String("bullet_selected_prev"), &CMainWnd::OnRecoilCommand},
        {QLatin1String("bullet_selected_next"), &CMainWnd::OnRecoilCommand},
        {QLatin1String("custom_bright_color_btn"), &CMainWnd::OnCustomLightColour},
        {QLatin1String("custom_off_color_btn"), &CMainWnd::OnCustomLightColour},
        {QLatin1String("deng_same_mode"), &CMainWnd::OnSameMode},
        {QLatin1String("hs_EQ_btn_save"), &CMainWnd::OnEqualiserCommand},
        {QLatin1String("hs_EQ_btn_delete"), &CMainWnd::OnEqualiserCommand},
        {QLatin1String("profile_fun_spread_btn"), &CMainWnd::OnProfileMenuToggle, true},
        {QLatin1String("macro_inset_moveleftkey_btn"), &CMainWnd::OnMacroInsertMove, true},
        {QLatin1String("macro_inset_moverightkey_btn"), &CMainWnd::OnMacroInsertMove, true},
        {QLatin1String("macro_inset_moveupkey_btn"), &CMainWnd::OnMacroInsertMove, true},
        {QLatin1String("macro_inset_movedownkey_btn"), &CMainWnd::OnMacroInsertMove, true},
        {QLatin1String("device_select_prev"), &CMainWnd::OnDeviceSelectPrevious},
        {QLatin1String("device_select_next"), &CMainWnd::OnDeviceSelectNext},
        {QLatin1String("Close_bkColor_btn"), &CMainWnd::OnAudioLightBackgroundOff},
    };
    // Clicks on numbered controls. "key_5" calls OnKeyPictureClicked with 5, and
    // "windowdeviceset_0" or "windowdeviceset_1" opens the keyboard or the mouse settings.
    static constexpr IndexRoute kClickPrefixes[] = {
        {QLatin1String("key_"), &CMainWnd::OnKeyPictureClicked},
        {QLatin1String("color_option_"), &CMainWnd::OnLightPresetColour},
        {QLatin1String("audiocolor_option_"), &CMainWnd::OnAudioPresetColour},
        {QLatin1String("windowdeviceset_"), &CMainWnd::OnSystemInputSettings},
    };

    // Checkbox and option changes by name. The function tabs are select changes too, but they are
    // routed before this table is consulted.
    static constexpr NameRoute kSelectNames[] = {
        {QLatin1String("pointer_precision_check"), &CMainWnd::OnPointerPrecision},
        {QLatin1String("scrolls_page_check"), &CMainWnd::OnScrollPage},
        {QLatin1String("winlockflag_option"), &CMainWnd::OnWinKeyLock},
        {QLatin1String("wflag_option"), &CMainWnd::OnWKeyLock},
        {QLatin1String("6flag_option"), &CMainWnd::OnSixKeyMode},
        {QLatin1String("device_select"), &CMainWnd::OnDeviceSelect},
        {QLatin1String("deng_FXL_check"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("deng_FXR_check"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("deng_7color_check"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("bullet_x_check"), &CMainWnd::OnRecoilCommand},
        {QLatin1String("bullet_y_check"), &CMainWnd::OnRecoilCommand},
        {QLatin1String("magic_enable_option"), &CMainWnd::OnVoiceChangerControl},
        {QLatin1String("6533_MicIn_option"), &CMainWnd::OnHeadsetControl},
        {QLatin1String("6533_MicMoniter_option"), &CMainWnd::OnHeadsetControl},
        {QLatin1String("6533_virtual_option"), &CMainWnd::OnHeadsetControl},
        {QLatin1String("deng_7audiocolor_check"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("audio_BkColor_check"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("audio_FgColor_check"), &CMainWnd::OnLightPanelControl},
    };
    // Numbered options. Handlers such as OnPollingRate act only on the sender that became checked.
    static constexpr IndexRoute kSelectPrefixes[] = {
        {QLatin1String("DPI_enable_check_"), &CMainWnd::OnDpiStageCheck},
        {QLatin1String("polling_rate_option_"), &CMainWnd::OnPollingRate},
        {QLatin1String("repeat_delay_check_"), &CMainWnd::OnRepeatDelay},
        {QLatin1String("mouse_device_seting_option_"), &CMainWnd::OnMouseSettingsOption},
        {QLatin1String("shoot_gun_op_"), &CMainWnd::OnRecoilIndexed},
        {QLatin1String("bullet_op_"), &CMainWnd::OnRecoilIndexed},
        {QLatin1String("magic_option_"), &CMainWnd::OnVoiceChangerIndexed},
        {QLatin1String("6533_eq_option_"), &CMainWnd::OnEqualiserIndexed},
        {QLatin1String("key_ComBox_check_"), &CMainWnd::OnKeyPanelIndexed},
    };

    // Slider value changes by name; the moving values of the DPI sliders arrive as move-value
    // notifications instead.
    static constexpr NameRoute kValueNames[] = {
        {QLatin1String("pointer_speed_slider"), &CMainWnd::OnPointerSpeed},
        {QLatin1String("scroll_speed_slider"), &CMainWnd::OnScrollSpeed},
        {QLatin1String("double_click_slider"), &CMainWnd::OnDoubleClickSpeed},
        {QLatin1String("repeat_rate_slider"), &CMainWnd::OnRepeatRate},
        {QLatin1String("deng_light_slider"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("deng_speed_slider"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("6533_MicIn_slider"), &CMainWnd::OnHeadsetControl},
        {QLatin1String("6533_MicMoniter_slider"), &CMainWnd::OnHeadsetControl},
    };
    // "DPI_slider_" appears here and in the move table: the settled value goes to
    // OnDpiSliderChanged and the moving value goes to OnDpiSliderMoving.
    static constexpr IndexRoute kValuePrefixes[] = {
        {QLatin1String("DPI_slider_"), &CMainWnd::OnDpiSliderChanged},
        {QLatin1String("6533_eq_hz_slider_"), &CMainWnd::OnEqualiserIndexed},
    };

    // Prefixes are compared whole, so "zelta_DPI_slider_" and "DPI_slider_" never shadow each
    // other, whichever comes first.
    static constexpr IndexRoute kMoveValuePrefixes[] = {
        {QLatin1String("zelta_DPI_slider_"), &CMainWnd::OnZeltaDpiSliderMoving},
        {QLatin1String("DPI_slider_"), &CMainWnd::OnDpiSliderMoving},
    };

    // Combo box and list selections. Every keyset combo goes to the key panel's handler, and the
    // macro list goes to the macro editor.
    static constexpr NameRoute kItemSelectNames[] = {
        {QLatin1String("device_profile_combo"), &CMainWnd::OnProfileComboSelect},
        {QLatin1String("light_combo_modeSelect"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("light_combo_custommodeSelect"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("light_combo_ZZCCmodeSelect"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("light_combo_audiomodeSelect"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("keyset_function_combo"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_macro_over_combo"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_mousekey_combo"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_mouseswing_combo"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_mousewheel_combo"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_gunkey_combo"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_combokey_combo"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_mousedpi_combo"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_media_combo"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_system_combo"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_macro_combo"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("macro_name_list"), &CMainWnd::OnMacroEditorControl},
        {QLatin1String("custom_eq_name_combo"), &CMainWnd::OnEqualiserCommand},
    };

    static constexpr NameRoute kItemClickNames[] = {
        {QLatin1String("device_setkeyinfo_list"), &CMainWnd::OnKeySummaryClicked},
    };

    // Leaving a field applies its value. Leaving the key-name field also switches the key capture
    // off, and leaving the macro delay field saves the macro.
    static constexpr NameRoute kKillFocusNames[] = {
        {QLatin1String("deng_edit_R"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("deng_edit_G"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("deng_edit_B"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("deng_audioedit_R"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("deng_audioedit_G"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("deng_audioedit_B"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("keyset_keyboard_text_edit"), &CMainWnd::OnHookFocusLost},
        {QLatin1String("bullet_x_eidt"), &CMainWnd::OnRecoilCommand},
        {QLatin1String("bullet_y_eidt"), &CMainWnd::OnRecoilCommand},
        {QLatin1String("bullet_delay_eidt"), &CMainWnd::OnRecoilCommand},
        {QLatin1String("macro_delay"), &CMainWnd::OnMacroEditorControl},
        {QLatin1String("keyset_mouseswing_num_edit"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_mouseswing_delay_edit"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_mouseswing_speed_edit"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_mousewheel_num_edit"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_mousewheel_delay_edit"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_mousewheel_speed_edit"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_mousefire_interval_edit"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_mousefire_num_edit"), &CMainWnd::OnKeyPanelControl},
        {QLatin1String("keyset_macro_cycle_edit"), &CMainWnd::OnKeyPanelControl},
    };
    // The DPI fields of both kinds are applied alike on leaving the field and on Enter.
    static constexpr IndexRoute kKillFocusPrefixes[] = {
        {QLatin1String("zelta_DPI_edit_"), &CMainWnd::OnZeltaDpiEditDone},
        {QLatin1String("DPI_edit_"), &CMainWnd::OnDpiEditDone},
    };

    // Enter in a number field applies it at once, as leaving the field does.
    static constexpr NameRoute kReturnNames[] = {
        {QLatin1String("deng_edit_R"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("deng_edit_G"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("deng_edit_B"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("deng_audioedit_R"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("deng_audioedit_G"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("deng_audioedit_B"), &CMainWnd::OnLightPanelControl},
    };
    static constexpr IndexRoute kReturnPrefixes[] = {
        {QLatin1String("zelta_DPI_edit_"), &CMainWnd::OnZeltaDpiEditDone},
        {QLatin1String("DPI_edit_"), &CMainWnd::OnDpiEditDone},
    };

    // The colour pickers of the light panel.
    static constexpr NameRoute kColorChangedNames[] = {
        {QLatin1String("deng_Color_Pallet"), &CMainWnd::OnLightPanelControl},
        {QLatin1String("deng_audioColor_Pallet"), &CMainWnd::OnLightPanelControl},
    };
    // End of a drag selection over the key pictures, one name for each of three layouts.
    static constexpr NameRoute kSelectEndNames[] = {
        {QLatin1String("device_key_light"), &CMainWnd::OnLightSelectionDone},
        {QLatin1String("keyboard_device_key_light"), &CMainWnd::OnLightSelectionDone},
        {QLatin1String("mouse_device_key_light"), &CMainWnd::OnLightSelectionDone},
    };

    // Keys captured by the key-name field.
    static constexpr NameRoute kKeyCaptureNames[] = {
        {QLatin1String("keyset_keyboard_text_edit"), &CMainWnd::OnKeyCaptureNotify},
    };

    // A select change of one of these names calls OnFunctionTab with its number, from 1 to 8.
    static constexpr FunctionTab kFunctionTabs[] = {
        {QLatin1String("deng_Op_tab"), 1},       {QLatin1String("key_Op_tab"), 2},
        {QLatin1String("macro_Op_tab"), 3},      {QLatin1String("system_Op_tab"), 4},
        {QLatin1String("cursor_Op_tab"), 5},     {QLatin1String("6533_voice_Op_tab"), 6},
        {QLatin1String("magic_Op_tab"), 7},      {QLatin1String("Virtual7.1_Op_tab"), 8},
    };

    // One entry per notification type; a type missing here is not routed by name. Move-value
    // notifications have only prefixes, while item selections, item clicks, colour changes,
    // selection ends and key captures have only names.
    static constexpr TypeRoutes kRoutes[] = {
        {ui::notify::kClick, kClickNames, kClickPrefixes},
        {ui::notify::kSelectChanged, kSelectNames, kSelectPrefixes},
        {ui::notify::kValueChanged, kValueNames, kValuePrefixes},
        {ui::notify::kMoveValueChanged, {}, kMoveValuePrefixes},
        {ui::notify::kItemSelect, kItemSelectNames, {}},
        {ui::notify::kItemClick, kItemClickNames, {}},
        {ui::notify::kKillFocus, kKillFocusNames, kKillFocusPrefixes},
        {ui::notify::kReturn, kReturnNames, kReturnPrefixes},
        {ui::notify::kColorChanged, kColorChangedNames, {}},
        {ui::notify::kClickSelectEnd, kSelectEndNames, {}},
        {ui::notify::kKeyCapture, kKeyCaptureNames, {}},
    };
    // clang-format on

    static bool NameMatches(const NameRoute& route, const QString& name)
    {
        // The whole name must match, ignoring case unless the route asks otherwise.
        return name.compare(route.name, route.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
    }

    // Returns whether a handler ran.
    static bool Route(CMainWnd& window, const TypeRoutes& routes, ui::TNotifyUI& msg)
    {
        // Names come first, so a sender listed by name never reaches the prefix routes of the same
        // type.
        for (const NameRoute& route : routes.names) {
            if (NameMatches(route, msg.senderName)) {
                (window.*route.handler)(msg);
                return true;
            }
        }
        // Types without numbered routes stop here.
        if (routes.prefixes.empty())
            return false;
        // Splits the sender's name into a prefix and a number; a negative index means the name
        // carries no number.
        const NameIndex split = SplitNameIndex(msg.senderName.toStdString());
        if (split.index < 0)
            return false;
        const QString prefix = QString::fromStdString(split.prefix);
        for (const IndexRoute& route : routes.prefixes) {
            // Prefixes are compared whole and ignore case, so "dpi_edit_2" reaches the same
            // handler as "DPI_edit_2".
            if (prefix.compare(route.prefix, Qt::CaseInsensitive) == 0) {
                (window.*route.handler)(split.index, msg);
                return true;
            }
        }
        return false;
    }

    // Checked before the select-change table, so a tab name never reaches that table.
    static bool RouteFunctionTab(CMainWnd& window, ui::TNotifyUI& msg)
    {
        for (const FunctionTab& tab : kFunctionTabs) {
            if (msg.SenderIs(tab.name)) {
                window.OnFunctionTab(tab.number, msg);
                return true;
            }
        }
        return false;
    }
};

namespace {

// Range of the zelta DPI fields; a typed value is clamped into it.
constexpr int kLowestZeltaDpi = 200;
constexpr int kHighestZeltaDpi = 6500;

// False when the sender is not a button, or is a button that is not checked.
bool SenderChecked(const ui::TNotifyUI& msg)
{
    const auto* button = qobject_cast<const QAbstractButton*>(msg.sender.data());
    return button != nullptr && button->isChecked();
}

// A slider gives its own value; any other sender gives the message's wParam.
int SenderValue(const ui::TNotifyUI& msg)
{
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(msg.sender.data()))
        return slider->value();
    return static_cast<int>(msg.wParam);
}

/// The system's keyboard and mouse settings pages, by the desktops that offer them.
struct InputSettingsCommand
{
    // The program's name, looked up on the PATH through QStandardPaths::findExecutable.
    const char* program;
    const char* argument; ///< nullptr: none
};
// Tried in this order; the first program that is found and starts is the one used.
constexpr InputSettingsCommand kKeyboardSettingsCommands[] = {
    {"gnome-control-center", "keyboard"},
    {"systemsettings", "kcm_keyboard"},
    {"xfce4-keyboard-settings", nullptr},
};
constexpr InputSettingsCommand kMouseSettingsCommands[] = {
    {"gnome-control-center", "mouse"},
    {"systemsettings", "kcm_mouse"},
    {"xfce4-mouse-settings", nullptr},
};
// The number in the control name "windowdeviceset_N" chooses the list: 0 for the keyboard, 1 for
// the mouse.
constexpr int kKeyboardSettingsPage = 0;
constexpr int kMouseSettingsPage = 1;

} // namespace

// --- the entry ---------------------------------------------------------------------------------------

void CMainWnd::Notify(ui::TNotifyUI& msg)
{
    // Every notification except timer notifications is written to the debug log while logging is
    // on.
    if (!msg.IsType(ui::notify::kTimer) && DebugEnabled())
        DebugWrite((msg.type + QLatin1Char(' ') + msg.senderName).toStdString());
    // These two types are dropped before routing and before the base window can see them.
    if (msg.IsType(QLatin1String("click_wpremove")) || msg.IsType(QLatin1String("click_wpedit")))
        return;
    if (RouteByName(msg))
        return;
    // Anything the tables did not take goes to the base window.
    WindowImplBase::Notify(msg);
}

// Window init and size come first, then the function tabs, then the table for the notification's
// type. Once a type matches, its table alone decides, and a sender that the table does not list
// gives false.
bool CMainWnd::RouteByName(ui::TNotifyUI& msg)
{
    // Window init and size are handled here whatever the sender.
    if (msg.IsType(ui::notify::kWindowInit)) {
        OnWindowInit();
        return true;
    }
    if (msg.IsType(ui::notify::kWindowSize)) {
        OnWindowSize(msg);
        return true;
    }
    if (msg.IsType(ui::notify::kSelectChanged) && MainWndRoutes::RouteFunctionTab(*this, msg))
        return true;
    for (const TypeRoutes& routes : MainWndRoutes::kRoutes)
        if (msg.type == routes.type)
            return MainWndRoutes::Route(*this, routes, msg);
    return false;
}

// --- window and caption --------------------------------------------------------------------------

void CMainWnd::OnWindowSize(ui::TNotifyUI& msg)
{
    // Refits only on the root's resize that follows a change of display, and only once for each
    // change.
    if (!msg.SenderIs(QLatin1String("root")) || !displayChanged_)
        return;
    displayChanged_ = false;
    FitToMonitor();
}

void CMainWnd::OnCloseButton(ui::TNotifyUI&)
{
    // Secondary windows close before the main window goes to the tray.
    CloseSecondaryWindows();
    HideToTray();
}

void CMainWnd::OnNoDeviceOk(ui::TNotifyUI&)
{
    // The OK of the no-device notice only sends the window to the tray.
    HideToTray();
}

void CMainWnd::OnLightControlClick(ui::TNotifyUI&)
{
    // Flips the flag, then tells other programs the new value.
    SetLightControl(lightControl_ == kLightControlOn ? kLightControlOff : kLightControlOn);
    BroadcastLightControl(lightControl_);
}

void CMainWnd::OnMinimise(ui::TNotifyUI&)
{
    showMinimized();
}

void CMainWnd::OnMaximise(ui::TNotifyUI&)
{
    showMaximized();
}

void CMainWnd::OnRestore(ui::TNotifyUI&)
{
    showNormal();
}

void CMainWnd::OnSkinButton(ui::TNotifyUI& msg)
{
    CSkinFrame::Open(msg.sender);
}

void CMainWnd::OnSettingsButton(ui::TNotifyUI&)
{
    OpenSettings(false);
}

void CMainWnd::OnMenuButton(ui::TNotifyUI& msg)
{
    // The window's own way to the menu (and to "exit"), for desktops without a tray.
    QWidget* button = msg.sender;
    // The menu opens at the button's lower-right corner in screen coordinates, or at the pointer
    // when there is no button.
    const QPoint at =
        button != nullptr ? button->mapToGlobal(QPoint(button->width(), button->height())) : QCursor::pos();
    OpenTrayMenu(at, ui::kMenuAlignRight | ui::kMenuAlignTop);
    // The menu takes the pointer: the button never hears it leave, and would stay lit.
    if (button != nullptr && popupMenu_ && popupMenu_->GetMenu() != nullptr)
        connect(popupMenu_->GetMenu(), &QMenu::aboutToHide, button, [button] {
            // Clears the hover state by hand and repaints, so that the button drops its highlight
            // once the menu hides.
            button->setAttribute(Qt::WA_UnderMouse, false);
            button->update();
        });
}

// Any index other than the two pages gives an empty list.
static std::span<const InputSettingsCommand> InputSettingsCommandsFor(int index)
{
    if (index == kKeyboardSettingsPage)
        return kKeyboardSettingsCommands;
    if (index == kMouseSettingsPage)
        return kMouseSettingsCommands;
    return {};
}

// Each link is shown when at least one program of its list is on the PATH and hidden otherwise.
// This applies to every child widget that has the link's object name.
void CMainWnd::HideUnavailableSystemSettingsLinks()
{
    // A desktop without any of the settings programs gets no link that would do nothing.
    for (int index : {kKeyboardSettingsPage, kMouseSettingsPage}) {
        bool available = false;
        for (const InputSettingsCommand& command : InputSettingsCommandsFor(index))
            available = available || !QStandardPaths::findExecutable(QLatin1String(command.program)).isEmpty();
        for (QWidget* link : findChildren<QWidget*>(QStringLiteral("windowdeviceset_%1").arg(index)))
            link->setVisible(available);
    }
}

// Works on the controls of one page and only ever hides them; a control whose page has a program
// is left as it is.
void CMainWnd::HideMissingInputSettings(QWidget* page) const
{
    if (page == nullptr)
        return;
    const auto installed = [](std::span<const InputSettingsCommand> commands) {
        for (const InputSettingsCommand& command : commands)
            if (!QStandardPaths::findExecutable(QLatin1String(command.program)).isEmpty())
                return true;
        return false;
    };
    const bool keyboard = installed(kKeyboardSettingsCommands);
    const bool mouse = installed(kMouseSettingsCommands);
    for (int index : {kKeyboardSettingsPage, kMouseSettingsPage}) {
        // The control is looked up below the page by name, for example "windowdeviceset_1" for the
        // mouse.
        const QString name = QStringLiteral("windowdeviceset_%1").arg(index);
        if (QWidget* button = ui::CPaintManagerUI::FindSubControlByName(page, name))
            if (!(index == kKeyboardSettingsPage ? keyboard : mouse))
                button->hide();
    }
}

void CMainWnd::OnSystemInputSettings(int index, ui::TNotifyUI&)
{
    // Only the two pages are known; any other index does nothing.
    if (index != kKeyboardSettingsPage && index != kMouseSettingsPage)
        return;
    const std::span<const InputSettingsCommand> commands =
        index == kKeyboardSettingsPage ? std::span<const InputSettingsCommand>(kKeyboardSettingsCommands)
                                       : std::span<const InputSettingsCommand>(kMouseSettingsCommands);
    // Started detached: the settings program runs on its own and the window does not wait.
    for (const InputSettingsCommand& command : commands) {
        const QString program = QStandardPaths::findExecutable(QLatin1String(command.program));
        // Programs that are not installed are skipped. If none can be started, nothing happens and
        // nothing is shown.
        if (program.isEmpty())
            continue;
        QStringList arguments;
        if (command.argument != nullptr)
            arguments << QLatin1String(command.argument);
        // The first program that starts ends the search.
        if (QProcess::startDetached(program, arguments))
            return;
    }
}

// --- lighting across devices ------------------------------------------------------------------------

void CMainWnd::OnSameMode(ui::TNotifyUI&)
{
    // Nothing happens without a current device.
    if (CBrevantoUSBDevice* device = GetCurrentDevice())
        syncEngine_.ApplySameMode(*device);
}

// --- device tabs ------------------------------------------------------------------------------------

void CMainWnd::OnDeviceSelectPrevious(ui::TNotifyUI&)
{
    // -1 steps back and 1 steps forward.
    StepDeviceSelection(-1);
}

void CMainWnd::OnDeviceSelectNext(ui::TNotifyUI&)
{
    StepDeviceSelection(1);
}

void CMainWnd::OnDeviceSelect(ui::TNotifyUI& msg)
{
    // Only the option that became checked acts; the option it unchecked is ignored.
    if (!SenderChecked(msg))
        return;
    for (const DevicePageRecord& record : pages_) {
        // The page is found through the tab that contains the sender.
        if (record.tab != nullptr && msg.sender && record.tab->isAncestorOf(msg.sender)) {
            ShowDevicePage(record);
            return;
        }
    }
}

void CMainWnd::OnDeviceChosen(ui::TNotifyUI& msg)
{
    // Only the user's click: arrivals and removals select tabs too, and are no choice.
    for (const DevicePageRecord& record : pages_)
        if (record.tab != nullptr && msg.sender && record.tab->isAncestorOf(msg.sender))
            SaveFrontDeviceRow(record.tabRow); // the next start opens here
}

// --- DPI edits of the page ----------------------------------------------------------------------------

void CMainWnd::OnZeltaDpiSliderMoving(int index, ui::TNotifyUI& msg)
{
    // Mirrors the slider's value into the matching edit while the slider moves; the slider with
    // index 2 fills "zelta_DPI_edit_2".
    if (auto* edit = FindControl<QLineEdit>(QStringLiteral("zelta_DPI_edit_%1").arg(index)))
        ui::SetControlPlainText(edit, QString::number(SenderValue(msg)));
}

void CMainWnd::OnZeltaDpiEditDone(int index, ui::TNotifyUI& msg)
{
    auto* edit = qobject_cast<QLineEdit*>(msg.sender.data());
    if (edit == nullptr)
        return;
    // Text that is not a number gives 0, and so 200. "7000" becomes 6500 and "800" stays 800. The
    // clamped value goes back into the edit and to the slider with the same index.
    const int value = std::clamp(edit->text().trimmed().toInt(), kLowestZeltaDpi, kHighestZeltaDpi);
    ui::SetControlPlainText(edit, QString::number(value));
    if (auto* slider = FindControl<QAbstractSlider>(QStringLiteral("zelta_DPI_slider_%1").arg(index)))
        slider->setValue(value);
}

// --- input hook -----------------------------------------------------------------------------------------

void CMainWnd::OnHookFocus(ui::TNotifyUI& msg)
{
    // Only the key-name field turns the capture on. It sends UM_HOOK_SWITCH, which
    // HandleCustomMessage passes to OnHookSwitch.
    if (msg.SenderIs(QLatin1String("keyset_keyboard_text_edit")))
        SendMessage(UM_HOOK_SWITCH, 1);
}

void CMainWnd::OnHookFocusLost(ui::TNotifyUI&)
{
    // Switches the capture off through the same message.
    SendMessage(UM_HOOK_SWITCH, 0);
}

void CMainWnd::OnMacroActionMenu(ui::TNotifyUI&)
{
    // A menu that is still open is closed before the new one opens at the pointer.
    if (popupMenu_)
        popupMenu_->Close();
    popupMenu_ = ui::CMenuWnd::CreateMenu(QStringLiteral("XML\\Menus\\macro_action_menu.xml"), this,
                                          QCursor::pos(), ui::kMenuAlignLeft | ui::kMenuAlignTop);
}

// --- the mouse's page controls -----------------------------------------------------------------------

void CMainWnd::OnDpiSliderChanged(int stage, ui::TNotifyUI&)
{
    // The DPI handlers act only when the current device is a mouse; otherwise the notification is
    // dropped.
    if (auto* mouse = CurrentAs<CBrevantoMouseDevice>())
        mouse->OnStageSliderChanged(stage);
}

void CMainWnd::OnDpiSliderMoving(int stage, ui::TNotifyUI&)
{
    if (auto* mouse = CurrentAs<CBrevantoMouseDevice>())
        mouse->OnStageSliderMoving(stage);
}

void CMainWnd::OnDpiEditDone(int stage, ui::TNotifyUI& msg)
{
    // Only a typed value is applied; the focus passing through the field writes nothing.
    if (const auto* edit = qobject_cast<const QLineEdit*>(msg.sender.data()); edit != nullptr && !edit->isModified())
        return;
    if (auto* mouse = CurrentAs<CBrevantoMouseDevice>())
        mouse->OnStageEditDone(stage);
}

void CMainWnd::OnDpiStageCheck(int stage, ui::TNotifyUI&)
{
    if (auto* mouse = CurrentAs<CBrevantoMouseDevice>())
        mouse->OnStageCheckChanged(stage);
}

void CMainWnd::OnMouseSettingsOption(int index, ui::TNotifyUI& msg)
{
    // Only the option that became checked is applied.
    if (!SenderChecked(msg))
        return;
    if (auto* mouse = CurrentAs<CBrevantoMouseDevice>())
        mouse->OnSettingsOptionSelected(index);
}

void CMainWnd::OnPointerSpeed(ui::TNotifyUI&)
{
    if (auto* mouse = CurrentAs<CBrevantoMouseDevice>())
        mouse->OnPointerSpeedChanged();
}

void CMainWnd::OnPointerPrecision(ui::TNotifyUI&)
{
    if (auto* mouse = CurrentAs<CBrevantoMouseDevice>())
        mouse->OnPointerPrecisionChanged();
}

void CMainWnd::OnScrollSpeed(ui::TNotifyUI&)
{
    if (auto* mouse = CurrentAs<CBrevantoMouseDevice>())
        mouse->OnScrollSpeedChanged();
}

void CMainWnd::OnScrollPage(ui::TNotifyUI&)
{
    if (auto* mouse = CurrentAs<CBrevantoMouseDevice>())
        mouse->OnScrollPageChanged();
}

void CMainWnd::OnDoubleClickSpeed(ui::TNotifyUI&)
{
    if (auto* mouse = CurrentAs<CBrevantoMouseDevice>())
        mouse->OnDoubleClickChanged();
}

// --- options of mouse and keyboard ----------------------------------------------------------------

void CMainWnd::OnPollingRate(int index, ui::TNotifyUI& msg)
{
    // A mouse takes the rate directly. Any other current device gets it as a keyboard option,
    // which ApplyKeyboardOptionFrom applies only to a keyboard.
    if (!SenderChecked(msg))
        return;
    if (auto* mouse = CurrentAs<CBrevantoMouseDevice>())
        mouse->OnReportRateSelected(index);
    else
        ApplyKeyboardOptionFrom(static_cast<int>(KeyboardOption::PollingRate), index);
}

void CMainWnd::OnRepeatDelay(int index, ui::TNotifyUI& msg)
{
    // Only the delay option that became checked is applied.
    if (SenderChecked(msg))
        ApplyKeyboardOptionFrom(static_cast<int>(KeyboardOption::RepeatDelay), index);
}

void CMainWnd::OnRepeatRate(ui::TNotifyUI& msg)
{
    // The slider's value is the option's value.
    ApplyKeyboardOptionFrom(static_cast<int>(KeyboardOption::RepeatRate), SenderValue(msg));
}

void CMainWnd::OnWinKeyLock(ui::TNotifyUI& msg)
{
    // The checkbox's state, passed as 1 or 0.
    ApplyKeyboardOptionFrom(static_cast<int>(KeyboardOption::WinKeyLock), SenderChecked(msg) ? 1 : 0);
}

void CMainWnd::OnWKeyLock(ui::TNotifyUI& msg)
{
    ApplyKeyboardOptionFrom(static_cast<int>(KeyboardOption::WKeyLock), SenderChecked(msg) ? 1 : 0);
}

void CMainWnd::OnSixKeyMode(ui::TNotifyUI& msg)
{
    ApplyKeyboardOptionFrom(static_cast<int>(KeyboardOption::SixKeyMode), SenderChecked(msg) ? 1 : 0);
}

// A current device that is not a keyboard takes no keyboard option.
void CMainWnd::ApplyKeyboardOptionFrom(int option, int value)
{
    if (auto* keyboard = CurrentAs<CBrevantoKeyboardDevice>())
        keyboard->ApplyKeyboardOption(static_cast<KeyboardOption>(option), value);
}

} // namespace t47
