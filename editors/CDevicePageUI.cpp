/*
 * Implements the device page. It holds the device object and registers the page as the device's
 * view. It answers the view's calls by painting picture buttons, switching function stacks and
 * feeding the lighting, profile and macro panels. Picture buttons are found through a lower-case
 * name index, built on first use and rebuilt when a looked-up button has been destroyed; light
 * zones keep their own slot cache on top of that index. Panels built late come back through
 * PanelBuilt, which gives them plain texts and stack sizing before binding them. The destructor
 * has the tab and the device let go of each other before the device is destroyed.
 */
#include "editors/CDevicePageUI.h"

#include "editors/CDeviceOptionUI.h"
#include "editors/CDeviceProfileUI.h"
#include "editors/CKeySetControlUI.h"
#include "editors/CLightControlUI.h"
#include "editors/CMpDevicePowerUI.h"
#include "devices/KeyboardOptions.h"
#include "editors/CMacroControlUI.h"
#include "editors/PanelHosts.h"
#include "profiles/AppFolders.h"
#include "ui/CDeviceKeyButtonUI.h"
#include "ui/CPaintManagerUI.h"
#include "ui/CSelectPanelUI.h"
#include "ui/LanguageText.h"
#include "ui/StackSizing.h"

#include <QStackedWidget>

namespace t47 {
namespace {

// A picture button may serve a second role under the name in its user data (a key that is
// also a light).
constexpr char kUserDataProperty[] = "userdata";

QColor ShownColour(LightColor colour)
{
    // The preview's alpha is the LED's brightness: a dim LED is a darker colour on the picture.
    const auto scaled = [&](uint8_t channel) { return channel * colour.alpha / 255; };
    // The product is divided by 255 with integer division, so it rounds down: red 200 at alpha 128
    // gives 200 * 128 / 255 = 25600 / 255 = 100.
    return QColor(scaled(colour.red), scaled(colour.green), scaled(colour.blue));
}

// findChildren searches recursively but skips root itself; only controls that carry the plain-text
// property get their text replaced, and the rest keep theirs.
void ApplyPlainTextsBelow(const QWidget* root)
{
    for (QWidget* control : root->findChildren<QWidget*>()) {
        const QVariant text = control->property(CDevicePageUI::kPlainTextProperty);
        if (text.isValid())
            ui::SetControlPlainText(control, text.toString());
    }
}

} // namespace

CDevicePageUI::CDevicePageUI(QWidget* parent) : QWidget(parent)
{
    // Lets style sheets paint the page's background, which a plain QWidget subclass would
    // otherwise skip.
    setAttribute(Qt::WA_StyledBackground);
}

CDevicePageUI::~CDevicePageUI()
{
    // The tab is told first to release the device, so its timers stop running the device's
    // periodic work while the device still exists.
    if (tab_)
        tab_->SetTabDevice(nullptr, nullptr);
    if (device_) {
        // The device drops its power and page views before reset, because the page view is this
        // object, which is being destroyed.
        device_->SetPowerView(nullptr);
        device_->SetPageView(nullptr);
    }
    device_.reset();
}

void CDevicePageUI::SetDevice(std::unique_ptr<CBrevantoUSBDevice> device)
{
    // A null pointer leaves the page without a device, and no view is registered.
    device_ = std::move(device);
    if (device_)
        device_->SetPageView(PageView());
}

void CDevicePageUI::ApplyPlainTexts()
{
    ApplyPlainTextsBelow(this);
}

void CDevicePageUI::PanelBuilt(QWidget* panel)
{
    if (panel == nullptr)
        return;
    // Binding comes last, after the panel has its plain texts and its stacks are sized to their
    // current pages.
    ApplyPlainTextsBelow(panel);
    ui::SizeStacksToCurrentPage(panel);
    BindBuiltPanel(panel);
}

void CDevicePageUI::BindBuiltPanel(QWidget* panel)
{
    // Only the macro editor is bound here; kinds that override this add their own panels.
    if (qobject_cast<CMacroControlUI*>(panel) != nullptr)
        BindMacroPanel();
}

void CDevicePageUI::SetDeviceWidgets(CDeviceOptionUI* tab, CMpDevicePowerUI* power)
{
    tab_ = tab;
    power_ = power;
    if (power != nullptr) {
        // A power widget that goes first must not stay behind in the device.
        connect(power, &QObject::destroyed, this, [this] {
            if (device_)
                device_->SetPowerView(nullptr);
        });
    }
}

QWidget* CDevicePageUI::Find(const QString& name) const
{
    return ui::CPaintManagerUI::FindSubControlByName(this, name);
}

CDeviceProfileUI* CDevicePageUI::ProfileBar() const
{
    // The bar found by name is preferred; without it, the first CDeviceProfileUI found anywhere
    // below the page is used.
    if (auto* bar = qobject_cast<CDeviceProfileUI*>(Find(QLatin1String(kProfileBarName))))
        return bar;
    return findChild<CDeviceProfileUI*>();
}

bool CDevicePageUI::BindProfileBar()
{
    CDeviceProfileUI* bar = ProfileBar();
    // The once-only flag is set only after the bar and the device are both known, so a call that
    // fails early can be repeated later.
    if (profileBarBound_ || bar == nullptr || !device_)
        return false;
    profileBarBound_ = true;
    const std::string& kindName = device_->KindName();
    bar->SetDeviceKind(PageKind());
    bar->SetFolders(DeviceFolder(kindName), DefaultProfilePath(kindName));
    bar->LoadProfileList();
    bar->SelectTab(1);
    // After tab 1 is selected, the device takes the UUID of the bar's current profile as its
    // profile name.
    device_->SetProfileName(bar->GetCurrentProfileUUID());
    return true;
}

CKeySetControlUI* CDevicePageUI::KeyPanel() const
{
    // The element is built first if it is still waiting to be shown, so the look-up below can find
    // it.
    BuildWaitingPanel(this, kKeyPanelElement);
    return BuiltKeyPanel();
}

CKeySetControlUI* CDevicePageUI::BuiltKeyPanel() const
{
    if (auto* panel = qobject_cast<CKeySetControlUI*>(Find(QLatin1String(kKeyPanelName))))
        return panel;
    return findChild<CKeySetControlUI*>();
}

CMacroControlUI* CDevicePageUI::MacroPanel() const
{
    BuildWaitingPanel(this, kMacroPanelElement);
    return BuiltMacroPanel();
}

CMacroControlUI* CDevicePageUI::BuiltMacroPanel() const
{
    return findChild<CMacroControlUI*>();
}

void CDevicePageUI::BindMacroPanel()
{
    CMacroControlUI* panel = BuiltMacroPanel();
    // No reload happens while the editor is recording.
    if (panel == nullptr || !device_ || panel->IsRecording())
        return;
    // The shown index is read before the reload and selected again only when it is positive, so 0
    // or -1 leaves the reloaded list's own selection.
    const int shown = panel->GetSelectedMacroIndex();
    panel->SetMacroFolder(DeviceFolder(device_->KindName()));
    panel->LoadMacroList();
    if (shown > 0)
        panel->SelectMacro(shown);
}

QString CDevicePageUI::KeyButtonText(int key) const
{
    const ui::CDeviceKeyButtonUI* button = PictureButton(QStringLiteral("key_%1").arg(key));
    return button != nullptr ? ui::GetControlText(button) : QString();
}

// --- picture ---------------------------------------------------------------------------------

QList<QWidget*> CDevicePageUI::PicturePanels() const
{
    // A kind's named panel, when found, is the only picture panel; otherwise every selection panel
    // counts, in findChildren order.
    if (QWidget* named = Find(PictureName()))
        return {named};
    QList<QWidget*> panels;
    for (ui::CSelectPanelUI* panel : findChildren<ui::CSelectPanelUI*>())
        panels.append(panel);
    return panels;
}

QWidget* CDevicePageUI::PicturePanel() const
{
    const QList<QWidget*> panels = PicturePanels();
    return panels.isEmpty() ? nullptr : panels.first();
}

QList<ui::CDeviceKeyButtonUI*> CDevicePageUI::PictureButtons() const
{
    QList<ui::CDeviceKeyButtonUI*> buttons;
    for (QWidget* panel : PicturePanels())
        buttons.append(panel->findChildren<ui::CDeviceKeyButtonUI*>());
    return buttons;
}

ui::CDeviceKeyButtonUI* CDevicePageUI::PictureButton(const QString& name) const
{
    // Names are compared in lower case, so "Key_5" and "key_5" find the same button.
    const QString key = name.toLower();
    const auto cached = buttons_.constFind(key);
    // The index is used as it is when it is built and the name is either absent or still points to
    // a live button. An unknown name returns nullptr without a rebuild; a destroyed button forces
    // one.
    if (buttonsIndexed_ && (cached == buttons_.constEnd() || !cached->isNull()))
        return cached == buttons_.constEnd() ? nullptr : cached->data();
    // First use, or a button went away: index the picture again.
    buttonsIndexed_ = true;
    buttons_.clear();
    // The zone slots are cleared too, because they hold pointers taken from the old index.
    lightButtons_.clear();
    for (ui::CDeviceKeyButtonUI* button : PictureButtons()) {
        // QHash::insert replaces an existing entry, so when two buttons share a name, the later
        // one in tree order wins.
        buttons_.insert(button->objectName().toLower(), button);
        const QString userData = button->property(kUserDataProperty).toString().toLower();
        // An alias from user data never replaces a name already indexed, but an object name
        // inserted later in the loop does replace the alias.
        if (!userData.isEmpty() && !buttons_.contains(userData))
            buttons_.insert(userData, button);
    }
    // value() gives a null QPointer for an unknown key, which becomes nullptr.
    return buttons_.value(key).data();
}

std::vector<std::string> CDevicePageUI::PictureNames() const
{
    std::vector<std::string> names;
    for (ui::CDeviceKeyButtonUI* button : PictureButtons()) {
        // Unlike the index, these names keep their case and any duplicates, and each alias comes
        // right after its button's own name.
        names.push_back(button->objectName().toStdString());
        const QString userData = button->property(kUserDataProperty).toString();
        if (!userData.isEmpty())
            names.push_back(userData.toStdString());
    }
    return names;
}

void CDevicePageUI::PaintButton(ui::CDeviceKeyButtonUI* button, LightColor colour)
{
    if (button == nullptr)
        return;
    const QColor shown = ShownColour(colour);
    // A lit button that already shows this colour is left alone, so it does not mark the picture
    // dirty.
    if (button->GetLightFlag() && button->GetLightColor() == shown)
        return;
    button->SetLightColor(shown);
    button->SetLightFlag(true);
    // The mark is set on the button's parent widget.
    CDeviceOptionUI::MarkPictureDirty(button->parentWidget(), true);
}

ui::CDeviceKeyButtonUI* CDevicePageUI::LightButton(int zone) const
{
    // Every frame asks for every light: keep them by zone rather than by name.
    if (zone < 0)
        return nullptr;
    // Zones without a button (most pictures have fewer lights than the device has zones) are
    // remembered as such, so a frame formats and looks up no names.
    const auto index = static_cast<size_t>(zone);
    // A slot is reused when it has been looked up and either knows there is no button or still
    // holds a live one; a destroyed button falls through to a new look-up.
    if (index < lightButtons_.size()) {
        const LightButtonSlot& slot = lightButtons_[index];
        if (slot.looked && (!slot.found || !slot.button.isNull()))
            return slot.button.data();
    }
    // PictureButton may rebuild the index, and that clears lightButtons_, so the size check below
    // must come after this call.
    ui::CDeviceKeyButtonUI* button = PictureButton(QStringLiteral("light_%1").arg(zone));
    // The vector grows to cover the zone: zone 7 with 3 slots resizes to 8, and the new slots
    // start as not looked up.
    if (index >= lightButtons_.size())
        lightButtons_.resize(index + 1);
    lightButtons_[index] = {button, true, button != nullptr};
    return button;
}

void CDevicePageUI::PaintLight(int zone, LightColor colour)
{
    PaintButton(LightButton(zone), colour);
}

bool CDevicePageUI::LightVisible(int zone) const
{
    const ui::CDeviceKeyButtonUI* button = LightButton(zone);
    // isHidden reports only the button's own hidden flag, not whether its parents are shown.
    return button != nullptr && !button->isHidden();
}

void CDevicePageUI::ShowFunctions(int functionPage, int keyFunctionPage)
{
    const auto show = [this](const char* name, int page) {
        auto* pages = qobject_cast<QStackedWidget*>(Find(QLatin1String(name)));
        // A missing stack, or a page out of range (negatives included), leaves that stack
        // unchanged; the two stacks are handled independently.
        if (pages != nullptr && page >= 0 && page < pages->count())
            pages->setCurrentIndex(page);
    };
    show(kFunctionSwitchName, functionPage);
    show(kKeyFunctionSwitchName, keyFunctionPage);
}

// --- lighting panel ----------------------------------------------------------------------------------

CLightControlUI* CDevicePageUI::LightPanel() const
{
    return qobject_cast<CLightControlUI*>(Find(QLatin1String(CLightControlUI::kPanelName)));
}

void CDevicePageUI::ShowAudio(const AudioLightValues& values)
{
    audioLight_ = values;
    // The values are always stored, but only a kind 1 page passes them on to the lighting panel.
    if (CLightControlUI* panel = LightPanel(); panel != nullptr && PageKind() == 1)
        panel->SetAudioLightInfo(UnpackAudioLight(values));
}

AudioLightValues CDevicePageUI::ReadAudio() const
{
    CLightControlUI* panel = PageKind() == 1 ? LightPanel() : nullptr;
    if (panel == nullptr)
        return audioLight_;
    const std::optional<AudioLightSetting> shown = panel->GetAudioLightInfo(false);
    // The panel's reading (asked with false) wins when it yields a setting; otherwise the values
    // last stored are returned.
    return shown ? PackAudioLight(*shown) : audioLight_;
}

void CDevicePageUI::BindLightPanel(const std::vector<LightEffectName>& effects)
{
    constexpr int kLevels = 4; // brightness and speed maxima of every device
    CLightControlUI* panel = LightPanel();
    if (panel == nullptr)
        return;
    // The kind is set only when it differs from the panel's current one.
    if (panel->LightDeviceKind() != PageKind())
        panel->SetLightDeviceKind(PageKind());
    panel->SetModeList(effects, kLevels, kLevels);
}

void CDevicePageUI::ShowLightOnPanel(const LightSetting& setting)
{
    if (CLightControlUI* panel = LightPanel())
        panel->ShowLightSetting(setting);
}

} // namespace t47
