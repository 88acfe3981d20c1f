// The main window's commands on the lighting panel: every change of the effect, its parameters or
// its colours is read back from the current device's panel, stored in the device's profile, sent
// to the device at once, and the device's preview follows. The keyboard's custom per-key lighting
// is painted on its picture, key by key or with the selection rectangle.

#include "app/CMainWnd.h"

#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/KeyboardOptions.h"
#include "editors/CDevicePageUI.h"
#include "editors/CLightControlUI.h"
#include "service/SyncLighting.h"
#include "profiles/TextHelpers.h"
#include "ui/CDeviceKeyButtonUI.h"
#include "ui/CSelectPanelUI.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <array>

namespace t47 {
namespace {

constexpr int kLightingPage = 1; ///< the device page's function showing the lighting panel

constexpr std::array<QLatin1String, 3> kColourFields = {
    QLatin1String("deng_edit_R"), QLatin1String("deng_edit_G"), QLatin1String("deng_edit_B")};
constexpr std::array<QLatin1String, 3> kAudioColourFields = {
    QLatin1String("deng_audioedit_R"), QLatin1String("deng_audioedit_G"), QLatin1String("deng_audioedit_B")};
constexpr QLatin1String kPalette("deng_Color_Pallet");
constexpr QLatin1String kAudioPalette("deng_audioColor_Pallet");
constexpr QLatin1String kDirectionOptions[] = {QLatin1String("deng_FXL_check"), QLatin1String("deng_FXR_check")};
constexpr QLatin1String kAudioColourOptions[] = {QLatin1String("audio_BkColor_check"),
                                                 QLatin1String("audio_FgColor_check")};
constexpr QLatin1String kAudioControls[] = {QLatin1String("deng_7audiocolor_check"),
                                            QLatin1String("light_combo_audiomodeSelect")};
constexpr QLatin1String kLitKeysButton("custom_bright_color_btn");

template <size_t N> bool SenderIsOneOf(const ui::TNotifyUI& msg, const QLatin1String (&names)[N])
{
    for (const QLatin1String& name : names)
        if (msg.SenderIs(name))
            return true;
    return false;
}

template <size_t N> bool SenderIsOneOf(const ui::TNotifyUI& msg, const std::array<QLatin1String, N>& names)
{
    for (const QLatin1String& name : names)
        if (msg.SenderIs(name))
            return true;
    return false;
}

/// One of a pair of options reports both the option chosen and the one it replaced; only the
/// chosen one is a change.
bool OptionTurnedOff(const ui::TNotifyUI& msg)
{
    const auto* option = qobject_cast<const QAbstractButton*>(msg.sender.data());
    return option != nullptr && !option->isChecked();
}

/// The key numbers of picture buttons named "key_"N or "light_"N.
std::vector<int> KeyNumbers(const QList<ui::CDeviceKeyButtonUI*>& buttons)
{
    std::vector<int> keys;
    for (const ui::CDeviceKeyButtonUI* button : buttons) {
        const NameIndex split = SplitNameIndex(button->objectName().toStdString());
        if (split.index >= 0 && (EqualsIgnoreCase(split.prefix, "key_") || EqualsIgnoreCase(split.prefix, "light_")))
            keys.push_back(split.index);
    }
    return keys;
}

} // namespace

CLightControlUI* CMainWnd::LightPanelOf(const CBrevantoUSBDevice* device) const
{
    const DevicePageRecord* record = device != nullptr ? RecordOf(device) : nullptr;
    const auto* page = record != nullptr ? qobject_cast<CDevicePageUI*>(record->page) : nullptr;
    return page != nullptr ? page->LightPanel() : nullptr;
}

void CMainWnd::ApplyLightSetting(CBrevantoUSBDevice& device, const LightSetting& light)
{
    device.SetLight(light); // each kind keeps it in its profile document as well
    device.SendSettings();
    // The state record and the preview follow the setting (custom mode brings its group in and
    // makes it the profile's group); then the profile is saved with all of it.
    device.LoadLightState();
    device.SaveProfile();
}

void CMainWnd::ApplyAudioLightSetting(CBrevantoUSBDevice& device, const AudioLightSetting& setting)
{
    device.SetAudioLight(PackAudioLight(setting)); // stored in the profile and shown on the panel
    device.SaveProfile();
}

void CMainWnd::UpdateSameModeCapability()
{
    // Giving every device the effect means something only while there is another device.
    int linked = 0;
    for (const DevicePageRecord& record : pages_)
        if (TabLinked(record))
            ++linked;
    for (const DevicePageRecord& record : pages_)
        if (CLightControlUI* panel = LightPanelOf(record.device); panel != nullptr && panel->SameModeCapable() != (linked > 1))
            panel->SetSameModeCapable(linked > 1);
    // One device left has nothing to be in step with: its preview is its own again.
    if (linked <= 1)
        ReleaseSyncHold(deviceLists_);
}

bool CMainWnd::PickKeyForLighting(int key)
{
    CBrevantoUSBDevice* device = GetCurrentDevice();
    if (device == nullptr || device->GetFunctionPage() != kLightingPage)
        return false;
    if (auto* keyboard = dynamic_cast<CBrevantoKeyboardDevice*>(device))
        keyboard->PaintCustomKeys({key}); // outside custom mode a key has no light of its own
    return true;
}

void CMainWnd::SelectKeyForLighting(int key, ui::TNotifyUI&)
{
    PickKeyForLighting(key);
}

void CMainWnd::OnLightPresetColour(int index, ui::TNotifyUI&)
{
    CBrevantoUSBDevice* device = GetCurrentDevice();
    CLightControlUI* panel = LightPanelOf(device);
    if (panel == nullptr || !panel->TakeColorOption(index))
        return;
    ApplyLightSetting(*device, panel->ReadLightSetting(device->CurrentLight()));
}

void CMainWnd::OnAudioPresetColour(int index, ui::TNotifyUI&)
{
    CBrevantoUSBDevice* device = GetCurrentDevice();
    CLightControlUI* panel = LightPanelOf(device);
    if (panel == nullptr || !panel->TakeAudioColorOption(index))
        return;
    if (const std::optional<AudioLightSetting> setting = panel->GetAudioLightInfo(true))
        ApplyAudioLightSetting(*device, *setting);
}

void CMainWnd::OnCustomLightColour(ui::TNotifyUI& msg)
{
    auto* keyboard = CurrentAs<CBrevantoKeyboardDevice>();
    if (keyboard == nullptr)
        return;
    const bool lit = msg.SenderIs(kLitKeysButton);
    keyboard->SetAllCustomKeys(lit);
    // Lighting every key also makes white the colour further keys are painted with.
    if (CLightControlUI* panel = LightPanelOf(keyboard); panel != nullptr && lit)
        panel->ShowLightSetting(keyboard->CurrentLight());
}

void CMainWnd::OnAudioLightBackgroundOff(ui::TNotifyUI&)
{
    CBrevantoUSBDevice* device = GetCurrentDevice();
    CLightControlUI* panel = LightPanelOf(device);
    if (panel == nullptr)
        return;
    std::optional<AudioLightSetting> setting = panel->GetAudioLightInfo(false);
    if (!setting)
        return;
    setting->bkRed = setting->bkGreen = setting->bkBlue = 0;
    ApplyAudioLightSetting(*device, *setting);
}

void CMainWnd::OnLightPanelControl(ui::TNotifyUI& msg)
{
    CBrevantoUSBDevice* device = GetCurrentDevice();
    CLightControlUI* panel = LightPanelOf(device);
    if (panel == nullptr || msg.sender.isNull() || !panel->isAncestorOf(msg.sender))
        return;
    auto* field = qobject_cast<QLineEdit*>(msg.sender.data());
    // A field applies only what was typed into it (Enter or leaving it); the focus passing
    // through it, or a value the program put there, changes nothing.
    if (field != nullptr && !field->isModified())
        return;

    // The audio-reactive colours.
    const bool audioColour = SenderIsOneOf(msg, kAudioColourFields) || msg.SenderIs(kAudioPalette);
    if (audioColour || SenderIsOneOf(msg, kAudioColourOptions) || SenderIsOneOf(msg, kAudioControls)) {
        if (SenderIsOneOf(msg, kAudioColourOptions) && OptionTurnedOff(msg))
            return;
        if (field != nullptr)
            panel->CommitAudioColourField(field);
        else if (msg.SenderIs(kAudioPalette))
            panel->TakeAudioPaletteColour();
        if (const std::optional<AudioLightSetting> setting = panel->GetAudioLightInfo(audioColour))
            ApplyAudioLightSetting(*device, *setting);
        return;
    }

    // The effect, its parameters and its colour.
    if (SenderIsOneOf(msg, kDirectionOptions) && OptionTurnedOff(msg))
        return;
    if (field != nullptr && SenderIsOneOf(msg, kColourFields))
        panel->CommitColourField(field);
    else if (msg.SenderIs(kPalette))
        panel->TakePaletteColour();
    const LightSetting light = panel->ReadLightSetting(device->CurrentLight());
    if (light == device->CurrentLight())
        return; // the focus only passed through a field: nothing to write
    ApplyLightSetting(*device, light);
}

void CMainWnd::OnLightSelectionDone(ui::TNotifyUI& msg)
{
    auto* picture = qobject_cast<ui::CSelectPanelUI*>(msg.sender.data());
    if (picture == nullptr)
        return;
    const std::vector<int> keys = KeyNumbers(picture->GetSelectedKeys());
    // The rectangle only marks keys to paint; the painted colours show once it is gone.
    picture->ClearSelection();
    auto* keyboard = CurrentAs<CBrevantoKeyboardDevice>();
    if (keyboard == nullptr || keyboard->GetFunctionPage() != kLightingPage || keys.empty())
        return;
    keyboard->PaintCustomKeys(keys);
}

} // namespace t47
