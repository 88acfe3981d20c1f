// The main window's key commands: a key chosen on the device picture opens in the key panel, the
// panel's buttons store, restore or drop the edit, and a key captured in the key-name field is
// stored at once. The keyboard and the mouse keep their key lists; the panel only shows and reads.

#include "app/CMainWnd.h"

#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/CBrevantoMouseDevice.h"
#include "editors/CDevicePageUI.h"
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

/// The key holds the mouse's main button and no other key does: taking it away would leave the
/// mouse without one.
bool HoldsOnlyMouseLeft(const std::vector<KeyAssignmentEntry>& keys, int key)
{
    if (key < 0 || static_cast<size_t>(key) >= keys.size())
        return false;
    const auto holdsLeft = [](const KeyAssignmentEntry& entry) {
        return assign::CodeOf(entry.current) == assign::kMouseLeft;
    };
    return holdsLeft(keys[static_cast<size_t>(key)]) &&
           std::count_if(keys.begin(), keys.end(), holdsLeft) == 1;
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
    if (HoldsOnlyMouseLeft(KeyListOf(device), key)) {
        ShowMessage(kLastMouseLeftMessage);
        return;
    }
    device->SelectKey(key);
}

void CMainWnd::OnKeyPanelCommand(ui::TNotifyUI& msg)
{
    CBrevantoUSBDevice* device = GetCurrentDevice();
    CKeySetControlUI* panel = CurrentKeyPanel();
    if (device == nullptr || panel == nullptr)
        return;
    if (msg.SenderIs(QLatin1String("key_butt_keysave"))) {
        SaveKeyAssignment();
    } else if (msg.SenderIs(QLatin1String("key_butt_keydefalut"))) {
        panel->ShowDefault(); // stored only when saved
    } else if (msg.SenderIs(QLatin1String("key_butt_keycancel"))) {
        panel->ShowCurrent();
    } else if (msg.SenderIs(QLatin1String("key_butt_prosave"))) {
        // The key table and the macro image go together: the table names macros by their place
        // in the image.
        device->SendKeyTable();
        if (WriteMacrosAndReport(*device))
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
    // The panel follows its own combos (pages, the repeat count); a number field left empty
    // shows the 0 it stands for.
    if (CKeySetControlUI* panel = CurrentKeyPanel())
        panel->NormaliseField(msg.senderName);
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

void CMainWnd::SaveKeyAssignment()
{
    CBrevantoUSBDevice* device = GetCurrentDevice();
    CKeySetControlUI* panel = CurrentKeyPanel();
    if (device == nullptr || panel == nullptr || !panel->PanelShown())
        return;
    const int key = device->CurrentKey();
    std::vector<KeyAssignmentEntry> keys = KeyListOf(device);
    if (key < 0 || static_cast<size_t>(key) >= keys.size())
        return;
    const KeyAssignmentEntry edited = panel->ReadAssignment();
    KeyAssignmentEntry& entry = keys[static_cast<size_t>(key)];
    entry.current = assign::WithCode(static_cast<uint16_t>(key), assign::CodeOf(edited.current));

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
