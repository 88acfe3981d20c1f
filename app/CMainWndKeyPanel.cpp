// The main window's key commands: a key chosen on the device picture opens in the key panel, the
// panel's buttons store, restore or drop the edit, and a key captured in the key-name field is
// stored at once. The keyboard and the mouse keep their key lists; the panel only shows and reads.

#include "app/CMainWnd.h"

#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/CBrevantoMouseDevice.h"
#include "editors/CDevicePageUI.h"
#include "editors/CDeviceProfileUI.h"
#include "editors/CKeySetControlUI.h"
#include "editors/CMousePageUI.h"
#include "profiles/KeyCatalogue.h"

#include <QAbstractButton>

#include <algorithm>

namespace t47 {
namespace {

constexpr QLatin1String kLastMouseLeftMessage{"message_text_6"};
constexpr int kLightingPage = 1;
constexpr int kKeyPage = 2;

/// Some key of the list gives the mouse's main (left) click.
bool HoldsMouseLeft(const std::vector<KeyAssignmentEntry>& keys)
{
    return std::any_of(keys.begin(), keys.end(), [](const KeyAssignmentEntry& entry) {
        return assign::CodeOf(entry.current) == assign::kMouseLeft;
    });
}

/// The keyboard-key page before a key was captured: the choice is not made yet.
bool AwaitsItsKey(const KeyAssignment& assignment)
{
    return assign::CodeOf(assignment) == KeyCode{assign::type::kKeyboard, 0, 0};
}

std::vector<KeyAssignmentEntry> KeyListOf(CBrevantoUSBDevice* device)
{
    if (auto* keyboard = dynamic_cast<CBrevantoKeyboardDevice*>(device))
        return keyboard->KeyList();
    if (auto* mouse = dynamic_cast<CBrevantoMouseDevice*>(device))
        return mouse->GetKeyList();
    return {};
}

} // namespace

CKeySetControlUI* CMainWnd::CurrentKeyPanel() const
{
    const DevicePageRecord* record = RecordOf(GetCurrentDevice());
    const auto* page = record != nullptr ? qobject_cast<const CDevicePageUI*>(record->page) : nullptr;
    return page != nullptr ? page->KeyPanel() : nullptr;
}

void CMainWnd::OnKeyPictureClicked(int key, ui::TNotifyUI& msg)
{
    CBrevantoUSBDevice* device = GetCurrentDevice();
    if (device == nullptr)
        return;
    if (device->GetFunctionPage() == kLightingPage) {
        SelectKeyForLighting(key, msg);
        return;
    }
    if (device->GetFunctionPage() != kKeyPage || CurrentKeyPanel() == nullptr)
        return;
    // Every key opens, the mouse's only left button too: the user sees what it does. Only an
    // assignment that would take the last left click away is refused (SaveKeyAssignment).
    device->SelectKey(key);
}

void CMainWnd::OnKeySummaryClicked(ui::TNotifyUI& msg)
{
    // A row of the mouse's button list is the button of the same number on the picture.
    CBrevantoUSBDevice* device = GetCurrentDevice();
    const int key = static_cast<int>(msg.wParam);
    if (device == nullptr || key < 0 || static_cast<size_t>(key) >= KeyListOf(device).size())
        return;
    if (device->GetFunctionPage() != kKeyPage) {
        device->ShowFunctionPage(kKeyPage);
        if (const DevicePageRecord* record = RecordOf(device); record != nullptr && record->profileBar != nullptr)
            record->profileBar->SelectTab(kKeyPage);
    }
    if (CurrentKeyPanel() != nullptr)
        device->SelectKey(key);
}

void CMainWnd::LeaveKeyEditing(CBrevantoUSBDevice& device)
{
    // No key is open any more: the next edit starts from a key the user picks again.
    device.SelectKey(-1);
    if (const DevicePageRecord* record = RecordOf(&device))
        if (const auto* page = qobject_cast<const CDevicePageUI*>(record->page))
            if (CKeySetControlUI* panel = page->BuiltKeyPanel())
                panel->ShowPanel(false);
}

void CMainWnd::OnKeyPanelCommand(ui::TNotifyUI& msg)
{
    CBrevantoUSBDevice* device = GetCurrentDevice();
    CKeySetControlUI* panel = CurrentKeyPanel();
    if (device == nullptr || panel == nullptr)
        return;
    if (msg.SenderIs(QLatin1String("key_butt_keysave"))) {
        SaveKeyAssignment(SaveWhen::kAlways);
    } else if (msg.SenderIs(QLatin1String("key_butt_keydefalut"))) {
        panel->ShowDefault(); // stored only when saved
    } else if (msg.SenderIs(QLatin1String("key_butt_keycancel"))) {
        panel->ShowCurrent();
    } else if (msg.SenderIs(QLatin1String("key_butt_prosave"))) {
        // The whole profile: settings first, then the key table with the macro image it names
        // macros in (by their place in the image).
        if (WriteEverything(*device))
            ShowWriteDone(QStringLiteral("status_macros_written"));
    }
}

void CMainWnd::OnKeyPanelIndexed(int, ui::TNotifyUI& msg)
{
    // A modifier option chosen by the user is stored at once, like a captured key.
    const auto* button = qobject_cast<const QAbstractButton*>(msg.sender.data());
    if (button != nullptr && button->isChecked())
        SaveKeyAssignment();
}

void CMainWnd::OnKeyPanelControl(ui::TNotifyUI& msg)
{
    // A choice in a combo or a number field is the key's at once: it is stored and written as
    // Apply would, so that nothing chosen is lost when another key is picked. A number field
    // left empty shows the 0 it stands for.
    CKeySetControlUI* panel = CurrentKeyPanel();
    if (panel == nullptr)
        return;
    panel->NormaliseField(msg.senderName);
    if (msg.SenderIs(QLatin1String("keyset_function_combo")))
        panel->FollowFunctionChoice(); // whichever of us hears the combo first
    SaveKeyAssignment(SaveWhen::kChanged);
}

void CMainWnd::OnKeyCaptureNotify(ui::TNotifyUI&)
{
    // The panel has shown the key already.
    SaveKeyAssignment();
}

void CMainWnd::OnCapturedScanCode(int scanCode, bool extended)
{
    CKeySetControlUI* panel = CurrentKeyPanel();
    if (panel == nullptr || scanCode < 0 || scanCode > 0xFF)
        return;
    const std::optional<size_t> row = assign::FindScanCodeRow(static_cast<uint8_t>(scanCode), extended);
    if (row && panel->ApplyCapturedKey(*row))
        SaveKeyAssignment();
}

void CMainWnd::SaveKeyAssignment(SaveWhen when)
{
    CBrevantoUSBDevice* device = GetCurrentDevice();
    CKeySetControlUI* panel = CurrentKeyPanel();
    if (device == nullptr || panel == nullptr || !panel->PanelShown())
        return;
    const int key = device->CurrentKey();
    std::vector<KeyAssignmentEntry> keys = KeyListOf(device);
    if (key < 0 || static_cast<size_t>(key) >= keys.size())
        return;
    const KeyAssignmentEntry stored = keys[static_cast<size_t>(key)];
    const KeyAssignmentEntry edited = panel->ReadAssignment();
    KeyAssignmentEntry& entry = keys[static_cast<size_t>(key)];
    entry.current = assign::WithCode(static_cast<uint16_t>(key), assign::CodeOf(edited.current));
    if (when == SaveWhen::kChanged && (entry.current == stored.current || AwaitsItsKey(entry.current)))
        return; // nothing to write yet: the panel shows a page still waiting for its choice
    // The mouse keeps a left click on some button, whichever way the edit came (apply, a choice
    // in the panel, a captured key). A keyboard has no such need: the mouse beside it clicks.
    if (dynamic_cast<CBrevantoMouseDevice*>(device) != nullptr && HoldsMouseLeft(KeyListOf(device)) &&
        !HoldsMouseLeft(keys)) {
        panel->SetKeyAssignment(stored.current, stored.defaults);
        ShowMessage(kLastMouseLeftMessage);
        return;
    }

    // A key that starts or stops playing a macro changes which macros the image must hold, and
    // where: the image is written again with the table, so that both agree.
    bool macrosChanged = false;
    if (auto* keyboard = dynamic_cast<CBrevantoKeyboardDevice*>(device)) {
        const std::vector<int> before = keyboard->CollectUsedMacroNumbers();
        keyboard->SetKeyList(keys);
        keyboard->SaveProfile();
        macrosChanged = keyboard->CollectUsedMacroNumbers() != before;
    } else if (auto* mouse = dynamic_cast<CBrevantoMouseDevice*>(device)) {
        const std::vector<int> before = mouse->CollectUsedMacroIndices();
        mouse->SetCurrentKeyEntry(entry);
        mouse->SaveProfile();
        macrosChanged = mouse->CollectUsedMacroIndices() != before;
        const DevicePageRecord* record = RecordOf(device);
        if (auto* page = record != nullptr ? qobject_cast<CMousePageUI*>(record->page) : nullptr)
            page->ShowKeySummary(mouse->GetKeyList());
    } else {
        return;
    }
    device->SendKeyTable();
    if (macrosChanged)
        WriteMacrosAndReport(*device);
    panel->SetKeyAssignment(entry.current, entry.defaults);
}

} // namespace t47
