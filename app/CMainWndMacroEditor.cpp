// The main window's macro commands: the macro editor's buttons, list and menu, recording through
// the input capture, and what the editor's changes mean for the device: the key panel's macro
// list, keys that play a deleted macro, and the macro image the device plays from.

#include "app/CMainWnd.h"

#include "app/FileDialogs.h"
#include "app/InputCaptureHost.h"
#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/CBrevantoMouseDevice.h"
#include "editors/CDeviceOptionUI.h"
#include "editors/CDevicePageUI.h"
#include "editors/CDeviceProfileUI.h"
#include "editors/CKeySetControlUI.h"
#include "editors/CMacroControlUI.h"
#include "hook/HookMessages.h"
#include "profiles/MacroAssignments.h"
#include "ui/CMenuWnd.h"

#include <QMetaObject>

#include <algorithm>
#include <array>
#include <filesystem>

namespace t47 {
namespace {

// The one file filter of the macro dialogs, used for both import and export.
constexpr QLatin1String kMacroFilter{"Macro Files(*.mac)"};
// Message keys for ShowMessage and AskThen. A delete asks with the confirm key first and with the
// in-use key second, and the in-use question comes only when a key of the device plays the macro.
constexpr QLatin1String kConfirmDeleteMessage{"message_text_4"};
constexpr QLatin1String kMacroInUseMessage{"message_text_2"};
constexpr QLatin1String kNameTakenMessage{"message_text_5"};
// Import failure is shown only while the list still has room; export failure is shown whenever
// ExportMacro returns false after a path was chosen.
constexpr QLatin1String kImportFailedMessage{"message_macro_import_failed"};
constexpr QLatin1String kExportFailedMessage{"message_macro_export_failed"};
// Every move button inserts this same message; the direction travels only in the variant, from 0
// for left to 3 for down.
constexpr intptr_t kMoveMessage = 0x200;

using hook::DelayMode;

// Builds the path from the UTF-16 text, so that std::filesystem does the conversion to the native
// encoding.
std::filesystem::path ToPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// Gives the key list of the device as a keyboard or as a mouse; any other kind of device, and a
// null one, gives an empty list.
std::vector<KeyAssignmentEntry> KeysOf(CBrevantoUSBDevice* device)
{
    if (auto* keyboard = dynamic_cast<CBrevantoKeyboardDevice*>(device))
        return keyboard->KeyList();
    if (auto* mouse = dynamic_cast<CBrevantoMouseDevice*>(device))
        return mouse->GetKeyList();
    return {};
}

/// Stores the key list in the device and its profile.
void StoreKeys(CBrevantoUSBDevice* device, const std::vector<KeyAssignmentEntry>& keys)
{
    if (auto* keyboard = dynamic_cast<CBrevantoKeyboardDevice*>(device))
        keyboard->SetKeyList(keys);
    else if (auto* mouse = dynamic_cast<CBrevantoMouseDevice*>(device))
        mouse->SetKeyList(keys);
    // Saves the profile whichever kind matched, and also when neither did; the device must not be
    // null, since it is dereferenced here.
    device->SaveProfile();
}

/// A hand insertion of the macro-action menu: message and X-button variant per item.
struct MenuInsertion
{
    // Compared exactly with the menu command's name in OnMacroMenuCommand.
    QLatin1String item;
    intptr_t press;   ///< 0: no press
    intptr_t release; ///< 0: no release
    // Passed with both messages. The forward and back items send the same messages and differ only
    // here, 0 against 1.
    int variant;
};
// clang-format off
constexpr std::array<MenuInsertion, 15> kMenuInsertions = {{
    {QLatin1String("left_down"), 0x201, 0, 0},      {QLatin1String("left_up"), 0, 0x202, 0},
    {QLatin1String("left_click"), 0x201, 0x202, 0},
    {QLatin1String("right_down"), 0x204, 0, 0},     {QLatin1String("right_up"), 0, 0x205, 0},
    {QLatin1String("right_click"), 0x204, 0x205, 0},
    {QLatin1String("middle_down"), 0x207, 0, 0},    {QLatin1String("middle_up"), 0, 0x208, 0},
    {QLatin1String("middle_click"), 0x207, 0x208, 0},
    {QLatin1String("forward_down"), 0x20B, 0, 0},   {QLatin1String("forward_up"), 0, 0x20C, 0},
    {QLatin1String("forward_click"), 0x20B, 0x20C, 0},
    {QLatin1String("back_down"), 0x20B, 0, 1},      {QLatin1String("back_up"), 0, 0x20C, 1},
    {QLatin1String("back_click"), 0x20B, 0x20C, 1},
}};

/// The four move buttons: the variant of InsertMouseEvent.
constexpr std::array<std::pair<QLatin1String, int>, 4> kMoveButtons = {{
    {QLatin1String("macro_inset_moveleftkey_btn"), 0}, {QLatin1String("macro_inset_moverightkey_btn"), 1},
    {QLatin1String("macro_inset_moveupkey_btn"), 2},   {QLatin1String("macro_inset_movedownkey_btn"), 3},
}};

/// The macro hook messages: capture mode, and whether they carry a key (else a mouse button).
struct MacroMessage { unsigned message; int mode; bool key; };
// Read by OnMacroHookMessage. Each capture mode has a keyboard message and a mouse message, and
// the mode tells the panel where the recorded event goes.
constexpr std::array<MacroMessage, 8> kMacroMessages = {{
    {hook::WM_HOOK_KEY_KBMACRO_MSG, hook::kModeAppend, true},
    {hook::WM_HOOK_KEY_MSMACRO_MSG, hook::kModeAppend, false},
    {hook::WM_HOOK_KEY_KBMACROPREVIOUS_MSG, hook::kModeBefore, true},
    {hook::WM_HOOK_KEY_MSMACROPREVIOUS_MSG, hook::kModeBefore, false},
    {hook::WM_HOOK_KEY_KBMACROLATER_MSG, hook::kModeAfter, true},
    {hook::WM_HOOK_KEY_MSMACROLATER_MSG, hook::kModeAfter, false},
    {hook::WM_HOOK_KEY_KBMACROSINGLE_MSG, hook::kModeReplace, true},
    {hook::WM_HOOK_KEY_MSMACROSINGLE_MSG, hook::kModeReplace, false},
}};
// clang-format on

} // namespace

// Yields nullptr unless the current device is a keyboard or a mouse whose device page has a macro
// panel. Every handler below returns on nullptr, so other kinds of device ignore macro commands.
CMacroControlUI* CMainWnd::CurrentMacroPanel() const
{
    CBrevantoUSBDevice* device = GetCurrentDevice();
    if (dynamic_cast<CBrevantoKeyboardDevice*>(device) == nullptr &&
        dynamic_cast<CBrevantoMouseDevice*>(device) == nullptr)
        return nullptr;
    const DevicePageRecord* record = RecordOf(device);
    const auto* page = record != nullptr ? qobject_cast<const CDevicePageUI*>(record->page) : nullptr;
    return page != nullptr ? page->MacroPanel() : nullptr;
}

// --- buttons --------------------------------------------------------------------------------------

void CMainWnd::OnMacroCommand(ui::TNotifyUI& msg)
{
    CMacroControlUI* panel = CurrentMacroPanel();
    if (panel == nullptr)
        return;
    const auto is = [&msg](const char* name) { return msg.SenderIs(QLatin1String(name)); };
    // The stop button is tested before the recording check, so it is the one button that still
    // acts while a recording runs.
    if (is("macro_btn_stopredio")) {
        StopMacroRecording();
    } else if (panel->IsRecording()) {
        return; // the rest waits until the recording ends
    } else if (is("macro_btn_starredio")) {
        // The delay mode follows the panel's constant-delay choice; StartMacroCapture refuses to
        // start when no macro is selected.
        StartMacroCapture(hook::kModeAppend,
                          int(panel->UseConstantDelay() ? DelayMode::Constant : DelayMode::Measured));
    } else if (is("macro_btn_name_add")) {
        // An empty name means nothing was added. The key panel's macro list is kept in step with
        // the editor: a name is added to its end here, and renamed or removed by the same index
        // below.
        const std::string name = panel->AddMacro();
        if (name.empty())
            return;
        if (CKeySetControlUI* keys = CurrentKeyPanel())
            keys->AddMacroName(name);
        MacroNamesChanged();
    } else if (is("macro_btn_name_edit")) {
        // An index below zero means nothing was renamed, and nothing is shown. A valid index with
        // an empty name means the new name is already taken.
        const auto [name, index] = panel->RenameMacro();
        if (index < 0)
            return;
        if (name.empty()) {
            ShowMessage(kNameTakenMessage);
            return;
        }
        if (CKeySetControlUI* keys = CurrentKeyPanel())
            keys->RenameMacroName(index, name);
        MacroNamesChanged();
    } else if (is("macro_btn_name_sub")) {
        const int index = panel->GetSelectedMacroIndex();
        if (index < 0)
            return;
        // The guid, not the index, is captured. Both questions are answered later, and each answer
        // checks that the same macro is still shown and selected before anything is deleted.
        const std::string guid = panel->SelectedGuid();
        AskThen(kConfirmDeleteMessage, [this, guid] {
            CMacroControlUI* shown = CurrentMacroPanel();
            if (shown == nullptr || shown->SelectedGuid() != guid)
                return;
            if (AnyKeyPlaysMacro(KeysOf(GetCurrentDevice()), shown->GetSelectedMacroIndex()))
                AskThen(kMacroInUseMessage, [this, guid] { DeleteSelectedMacro(guid); });
            else
                DeleteSelectedMacro(guid);
        });
    } else if (is("macro_btn_save")) {
        SaveShownMacro();
    } else if (is("macro_btn_cancel")) {
        // Shows the selected macro again in the editor, without saving.
        panel->ShowSelectedMacro();
    } else if (is("macro_btn_import")) {
        // The first field of the options differs between import (false) and export (true).
        const QString path = ChooseFile(this, {false, kMacroFilter});
        if (path.isEmpty())
            return;
        const std::string name = panel->ImportMacro(ToPath(path));
        if (name.empty()) {
            // A full list takes nothing and says nothing; a file that is no macro is refused.
            if (panel->MacroCount() < CMacroControlUI::kMaxMacros)
                ShowMessage(kImportFailedMessage);
            return;
        }
        if (CKeySetControlUI* keys = CurrentKeyPanel())
            keys->AddMacroName(name);
        MacroNamesChanged();
    } else if (is("macro_btn_export")) {
        // Export needs a selected macro.
        if (panel->GetSelectedMacroIndex() < 0)
            return;
        const QString path = ChooseFile(this, {true, kMacroFilter});
        // An empty path is a cancelled dialog and shows nothing.
        if (!path.isEmpty() && !panel->ExportMacro(ToPath(path)))
            ShowMessage(kExportFailedMessage);
    } else if (is("macro_btn_up")) {
        // These edits of the event list are not saved here; they are saved by the save button.
        // Insertions from the move buttons and from the menu, by contrast, save at once.
        panel->MoveEventUp();
    } else if (is("macro_btn_down")) {
        panel->MoveEventDown();
    } else if (is("macro_btn_uptop")) {
        panel->MoveEventToTop();
    } else if (is("macro_btn_downbottom")) {
        panel->MoveEventToBottom();
    } else if (is("macro_btn_delete")) {
        panel->DeleteEvent();
    } else if (is("macro_btn_deleteall")) {
        panel->DeleteAllEvents();
    }
}

void CMainWnd::OnMacroInsertMove(ui::TNotifyUI& msg)
{
    CMacroControlUI* panel = CurrentMacroPanel();
    if (panel == nullptr || panel->IsRecording())
        return;
    for (const auto& [name, variant] : kMoveButtons) {
        if (msg.SenderIs(name)) {
            // Saving at once also rewrites the device's copy of the macro when a key plays it.
            panel->InsertMouseEvent(kMoveMessage, variant);
            SaveShownMacro();
            return;
        }
    }
}

// The list arrives here on item selection and the delay field when it loses focus, so a changed
// delay is saved as soon as the field is left.
void CMainWnd::OnMacroEditorControl(ui::TNotifyUI& msg)
{
    CMacroControlUI* panel = CurrentMacroPanel();
    if (panel == nullptr || panel->IsRecording())
        return;
    if (msg.SenderIs(QLatin1String("macro_name_list")))
        panel->ShowSelectedMacro();
    else if (msg.SenderIs(QLatin1String("macro_delay")))
        SaveShownMacro();
}

// Handles three kinds of items: fixed press and release insertions; "macro_action_edit", which
// records in replace mode with no delay; and recording before or after, with the delay rule taken
// from the end of the item's name.
void CMainWnd::OnMacroMenuCommand(const ui::MenuCmd& command)
{
    CMacroControlUI* panel = CurrentMacroPanel();
    if (panel == nullptr || panel->IsRecording())
        return;
    const QString& name = command.name;
    for (const MenuInsertion& insertion : kMenuInsertions) {
        if (name != insertion.item)
            continue;
        // A click item inserts its press and then its release; a down item or an up item inserts
        // only one of them.
        if (insertion.press != 0)
            panel->InsertMouseEvent(insertion.press, insertion.variant);
        if (insertion.release != 0)
            panel->InsertMouseEvent(insertion.release, insertion.variant);
        SaveShownMacro();
        return;
    }
    if (name == QLatin1String("macro_action_edit")) {
        StartMacroCapture(hook::kModeReplace, int(DelayMode::None));
        return;
    }
    // A name such as "redio_later_constant_time" records after with a constant delay. A name such
    // as "redio_previous_record_time" records before with the panel's delay choice. A name with
    // either prefix but none of the three endings starts nothing.
    const bool before = name.startsWith(QLatin1String("redio_previous"));
    if (!before && !name.startsWith(QLatin1String("redio_later")))
        return;
    DelayMode delay = DelayMode::None;
    if (name.endsWith(QLatin1String("record_time")))
        delay = panel->UseConstantDelay() ? DelayMode::Constant : DelayMode::Measured;
    else if (name.endsWith(QLatin1String("constant_time")))
        delay = DelayMode::Constant;
    else if (!name.endsWith(QLatin1String("ignore_time")))
        return;
    StartMacroCapture(before ? hook::kModeBefore : hook::kModeAfter, int(delay));
}

// --- recording ---------------------------------------------------------------------------------------

void CMainWnd::StartMacroCapture(int mode, int delayMode)
{
    CMacroControlUI* panel = CurrentMacroPanel();
    // Nothing is recorded without a selected macro, and a second start during a recording is
    // ignored.
    if (panel == nullptr || panel->IsRecording() || panel->GetSelectedMacroIndex() < 0)
        return;
    // The key-name field's capture, if it runs, gives way to the recording.
    if (hookInstalled_)
        OnHookSwitch(false);
    // The capture starts first, so that the panel knows whether it sees the whole desktop; what
    // arrives before the panel records goes nowhere.
    if (StartInputCapture(mode) != 1)
        return;
    // The panel learns whether the capture is global. OnMacroHookMessage checks the same thing
    // before letting a click on the stop button end a global recording.
    panel->StartRecording(static_cast<DelayMode>(delayMode), inputHook_->IsGlobal());
    // Kept apart from CurrentMacroPanel: the stop and the hook messages use the panel that
    // records, even after the current page changes.
    recordingPanel_ = panel;
    // Marks the capture as running, so that losing the device's wireless link stops it in
    // OnWirelessState.
    hookInstalled_ = true;
    // Locks device and profile switching for as long as the recording runs.
    SetRecordingLock(true);
}

void CMainWnd::StopMacroRecording()
{
    CMacroControlUI* panel = recordingPanel_;
    if (panel == nullptr)
        return;
    // Cleared first, so that a second stop does nothing, whether it comes from the button or from
    // the hook's queued stop.
    recordingPanel_ = nullptr;
    panel->StopRecording();
    RemoveInputHook();
    hookInstalled_ = false;
    SetRecordingLock(false);
    // The panel recorded into the macro it shows; its device may be gone or no longer the current
    // one, and then only the file is written.
    CBrevantoUSBDevice* device = GetCurrentDevice();
    if (panel == CurrentMacroPanel() && device != nullptr && device->Channel().IsConnected())
        SaveShownMacro();
    else
        panel->SaveMacro();
}

// Disables, or enables again, the device arrows and each page's tab, profile bar and key panel.
// The macro panels are left as they are.
void CMainWnd::SetRecordingLock(bool locked)
{
    for (const char* arrow : {"device_select_prev", "device_select_next"})
        if (QWidget* button = FindControl(QLatin1String(arrow)))
            button->setEnabled(!locked);
    for (const DevicePageRecord& record : pages_) {
        if (record.tab != nullptr)
            record.tab->setEnabled(!locked);
        if (record.profileBar != nullptr)
            record.profileBar->setEnabled(!locked);
        if (const auto* page = qobject_cast<const CDevicePageUI*>(record.page))
            if (CKeySetControlUI* keys = page->KeyPanel())
                keys->setEnabled(!locked);
    }
}

void CMainWnd::OnMacroHookMessage(unsigned message, qintptr wParam, qintptr lParam)
{
    CMacroControlUI* panel = recordingPanel_;
    // Messages are dropped when no panel records or when the recording panel is not the current
    // one; a message missing from the table is ignored.
    if (panel == nullptr || panel != CurrentMacroPanel())
        return;
    for (const MacroMessage& macro : kMacroMessages) {
        if (macro.message != message)
            continue;
        if (macro.key) {
            panel->OnKeyHookEvent(macro.mode, wParam, lParam);
            return;
        }
        panel->OnMouseHookEvent(macro.mode, wParam, lParam);
        // A global grab keeps the click from the stop button itself: its release there stops.
        const auto* record = reinterpret_cast<const hook::MouseHookRecord*>(lParam);
        if (wParam == hook::kLeftUp && record != nullptr && inputHook_ && inputHook_->IsGlobal() &&
            panel->StopButtonContains(record->x, record->y))
            QMetaObject::invokeMethod(
                this, [this] { StopMacroRecording(); }, Qt::QueuedConnection);
        return;
    }
}

// --- what a macro change means for the device ----------------------------------------------------------

void CMainWnd::SaveShownMacro()
{
    CMacroControlUI* panel = CurrentMacroPanel();
    CBrevantoUSBDevice* device = GetCurrentDevice();
    // Nothing is reported when the panel did not save; when the write to the device fails, the
    // second status stays unshown.
    if (panel == nullptr || device == nullptr || !panel->SaveMacro())
        return;
    // The device plays its own copy: a macro a key plays goes to it again.
    if (!AnyKeyPlaysMacro(KeysOf(device), panel->GetSelectedMacroIndex()))
        ShowWriteDone(QStringLiteral("status_macro_saved"));
    else if (WriteMacrosAndReport(*device))
        ShowWriteDone(QStringLiteral("status_macro_saved_written"));
}

void CMainWnd::DeleteSelectedMacro(const std::string& guid)
{
    CMacroControlUI* panel = CurrentMacroPanel();
    CBrevantoUSBDevice* device = GetCurrentDevice();
    // The guid is checked again, because the question was answered after the selection could have
    // changed.
    if (panel == nullptr || device == nullptr || panel->SelectedGuid() != guid)
        return;
    // DeleteMacro gives the index of the removed macro, or a negative value when nothing was
    // removed.
    const int index = panel->DeleteMacro();
    if (index < 0)
        return;
    if (CKeySetControlUI* keys = CurrentKeyPanel())
        keys->RemoveMacroName(index);
    std::vector<KeyAssignmentEntry> keys = KeysOf(device);
    // ForgetDeletedMacro edits the key list for the removed index and reports whether anything
    // changed. Only then is the list stored and are the key table and the macro image sent to the
    // device.
    const bool changed = ForgetDeletedMacro(keys, index);
    if (changed)
        StoreKeys(device, keys);
    // The name lists are refreshed whether or not the keys changed.
    MacroNamesChanged();
    if (!changed)
        return;
    device->SendKeyTable();
    WriteMacrosAndReport(*device);
}

void CMainWnd::MacroNamesChanged()
{
    CBrevantoUSBDevice* device = GetCurrentDevice();
    CMacroControlUI* panel = CurrentMacroPanel();
    if (device == nullptr || panel == nullptr)
        return;
    // Reloads the device's name lists before the page shows the panel's macro names.
    device->LoadNameLists();
    const DevicePageRecord* record = RecordOf(device);
    if (auto* page = record != nullptr ? qobject_cast<CDevicePageUI*>(record->page) : nullptr)
        page->ShowMacroNames(panel->GetMacroNames());
}

} // namespace t47
