/*
 * Turns the keyboard device's view calls into this page's controls and panels: key tool tips and
 * remap marks on the "key_N" buttons, the settings-page options, the repeat-delay label, the key
 * panel and the lighting panel. Each call keeps a copy of what it was given (name lists, key list,
 * options, light setting, key entry, custom group), so a panel bound later and a language reload
 * can be served again without asking the device. SetDevice registers the page with a keyboard
 * device and rebinds an already built key panel, which stays hidden until a key of the picture is
 * chosen.
 */
#include "editors/CKeyboardPageUI.h"

#include "editors/CLightControlUI.h"

#include "devices/CBrevantoKeyboardDevice.h"
#include "editors/CDeviceProfileUI.h"
#include "editors/CKeySetControlUI.h"
#include "editors/KeyFunctionNames.h"
#include "editors/PageControls.h"
#include "ui/CDeviceKeyButtonUI.h"
#include "ui/CResourceManager.h"
#include "ui/LanguageText.h"
#include "ui/SkinStyle.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace t47 {
namespace {

using pagecontrols::FindAs;
using pagecontrols::Numbered;

constexpr char kRemappedState[] = "remapped";
constexpr char kPollingRateOption[] = "polling_rate_option_";
constexpr char kRepeatDelayOption[] = "repeat_delay_check_";
constexpr char kWinLockOption[] = "winlockflag_option";
constexpr char kWLockOption[] = "wflag_option";
constexpr char kSixKeyOption[] = "6flag_option";
constexpr char kRepeatRateSlider[] = "repeat_rate_slider";
constexpr char kRepeatDelayLabel[] = "repeat_delay_time_label1";
constexpr char kRepeatDelayText[] = "Repeat_Delay_Time";
constexpr char kRepeatTestBox[] = "repeat_input_richedit";

} // namespace

CKeyboardPageUI::CKeyboardPageUI(QWidget* parent) : DevicePageWith<KeyboardPageView>(parent)
{
    // The tips are worded through the resource manager, so a language switch words them again. A
    // copy of the stored list is handed over because ShowKeyTips replaces keyTips_ with its
    // argument.
    connect(&ui::CResourceManager::Instance(), &ui::CResourceManager::textReloaded, this, [this] {
        const std::vector<KeyAssignmentEntry> keys = keyTips_;
        ShowKeyTips(keys);
    });
    // The delay label is composed from a translated text and a number: a language switch composes
    // it anew.
    connect(&ui::CResourceManager::Instance(), &ui::CResourceManager::textReloaded, this,
            [this] { ShowRepeatDelay(); });
}

// Translated caption, then the delay, then "ms": a delay of 250 shows the caption followed by
// "250ms". Without the label nothing is shown.
void CKeyboardPageUI::ShowRepeatDelay()
{
    auto* label = FindAs<QLabel>(this, QLatin1String(kRepeatDelayLabel));
    if (label == nullptr)
        return;
    const QString text = ui::CResourceManager::Instance().GetText(QLatin1String(kRepeatDelayText));
    ui::SetControlPlainText(label, text + QString::number(options_.repeatDelayMs) + QStringLiteral("ms"));
}

// The base runs first so that Device() already returns the new device. A device that is not a
// CBrevantoKeyboardDevice is kept but is not told about this page.
void CKeyboardPageUI::SetDevice(std::unique_ptr<CBrevantoUSBDevice> device)
{
    DevicePageWith<KeyboardPageView>::SetDevice(std::move(device));
    if (auto* keyboard = dynamic_cast<CBrevantoKeyboardDevice*>(Device()))
        keyboard->SetKeyboardPage(this);
    if (CKeySetControlUI* panel = BuiltKeyPanel())
        BindKeyPanel(*panel);
}

void CKeyboardPageUI::BindKeyPanel(CKeySetControlUI& panel)
{
    // PageKind() is 1 on this page, so the key panel treats the device as a keyboard.
    panel.SetKeyDeviceKind(PageKind());
    panel.SetMacroNames(nameLists_.macroNames);
    // The key panel waits until a key of the picture is chosen.
    panel.ShowPanel(false);
}

void CKeyboardPageUI::BindBuiltPanel(QWidget* panel)
{
    // The base binds the shared panels; qobject_cast gives null for any panel that is not the key
    // panel, which then gets nothing more.
    DevicePageWith<KeyboardPageView>::BindBuiltPanel(panel);
    if (auto* keys = qobject_cast<CKeySetControlUI*>(panel))
        BindKeyPanel(*keys);
}

void CKeyboardPageUI::ShowNameLists(const KeyboardNameLists& lists)
{
    // Stored before the panels are filled, so a panel built later reads the same lists through
    // NameLists().
    nameLists_ = lists;
    if (CKeySetControlUI* panel = BuiltKeyPanel())
        panel->SetMacroNames(lists.macroNames);
    BindLightPanel(lists.lightEffects);
    BindMacroPanel();
}

void CKeyboardPageUI::ShowMacroNames(const std::vector<std::string>& names)
{
    nameLists_.macroNames = names;
    // The stored key list is worded again so that tips naming macros use the new names.
    const std::vector<KeyAssignmentEntry> keys = keyTips_;
    ShowKeyTips(keys);
}

void CKeyboardPageUI::ShowKeyTips(const std::vector<KeyAssignmentEntry>& keys)
{
    keyTips_ = keys;
    const assign::Translate translate = [](std::string_view id) {
        return ui::CResourceManager::Instance()
            .GetText(QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())))
            .toStdString();
    };
    // Entry N belongs to button "key_N"; entries without a button on the picture are skipped.
    for (size_t key = 0; key < keys.size(); ++key) {
        ui::CDeviceKeyButtonUI* button = PictureButton(Numbered("key_", static_cast<int>(key)));
        if (button == nullptr)
            continue;
        const bool remapped = !assign::SameFunction(keys[key].current, keys[key].defaults);
        ui::SetStyleState(button, kRemappedState, remapped);
        // Without a description the button keeps whatever tool tip it had before.
        const std::optional<std::string> text =
            assign::DescribeFunction(assign::CodeOf(keys[key].current), nameLists_.macroNames, translate);
        if (text)
            button->setToolTip(QString::fromStdString(*text));
    }
    // A new key list (another profile, a reset) replaces what the open key panel shows.
    CKeySetControlUI* panel = BuiltKeyPanel();
    // -1 without a device; the bounds check also covers a current key beyond the new list, and
    // then the panel is left as it was.
    const int key = Device() != nullptr ? Device()->CurrentKey() : -1;
    if (panel != nullptr && panel->PanelShown() && key >= 0 && static_cast<size_t>(key) < keys.size())
        panel->SetKeyAssignment(keys[static_cast<size_t>(key)].current,
                                keys[static_cast<size_t>(key)].defaults);
}

void CKeyboardPageUI::ShowKeyAssignment(const KeyAssignmentEntry& entry)
{
    keyAssignment_ = entry;
    CKeySetControlUI* panel = KeyPanel();
    if (panel == nullptr)
        return;
    // The name comes from the picture button of the key's default index, so it names the physical
    // key.
    panel->SetEditedKeyName(KeyButtonText(entry.defaults.keyIndex));
    panel->SetKeyAssignment(entry.current, entry.defaults);
}

void CKeyboardPageUI::ShowProfileName()
{
    if (CDeviceProfileUI* bar = ProfileBar())
        bar->ShowProfileName();
}

void CKeyboardPageUI::ShowKeyboardOptions(const KeyboardOptionState& options)
{
    using pagecontrols::SetChecked;
    // Each numbered option is checked only when its number is the chosen one: pollingRateOption 2
    // checks "polling_rate_option_2" and unchecks 0, 1 and the rest.
    for (int option = 0; option < kOptionCount; ++option) {
        SetChecked(FindAs<QAbstractButton>(this, Numbered(kPollingRateOption, option)),
                   option == options.pollingRateOption);
        SetChecked(FindAs<QAbstractButton>(this, Numbered(kRepeatDelayOption, option)),
                   option == options.repeatDelayOption);
    }
    SetChecked(FindAs<QAbstractButton>(this, QLatin1String(kWinLockOption)), options.winKeyLock);
    SetChecked(FindAs<QAbstractButton>(this, QLatin1String(kWLockOption)), options.wKeyLock);
    SetChecked(FindAs<QAbstractButton>(this, QLatin1String(kSixKeyOption)), options.sixKeyMode);
    pagecontrols::SetValue(FindAs<QSlider>(this, QLatin1String(kRepeatRateSlider)), options.repeatRate);
    // Stored before ShowRepeatDelay, which reads repeatDelayMs from options_.
    options_ = options;
    ShowRepeatDelay();
    if (auto* testBox = FindAs<QLineEdit>(this, QLatin1String(kRepeatTestBox)))
        testBox->clear(); // its hint text shows again
}

void CKeyboardPageUI::EnableKeyButton(int key, bool enabled)
{
    if (ui::CDeviceKeyButtonUI* button = PictureButton(Numbered("key_", key)))
        button->setEnabled(enabled);
}

void CKeyboardPageUI::ShowLightSetting(const LightSetting& setting)
{
    lightSetting_ = setting;
    ShowLightOnPanel(setting);
}

void CKeyboardPageUI::ShowCustomGroup(int group)
{
    customGroup_ = group;
    if (CLightControlUI* panel = LightPanel())
        panel->SelectCustomMode(group);
}

int CKeyboardPageUI::SelectedCustomGroup() const
{
    const CLightControlUI* panel = LightPanel();
    // While no lighting panel exists, the group given to ShowCustomGroup is reported, -1 if none
    // was.
    return panel != nullptr ? panel->GetCustomMode() : customGroup_;
}

} // namespace t47
