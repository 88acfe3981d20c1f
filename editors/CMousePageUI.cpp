/*
 * Binds the mouse page's controls to its view: the picture's LEDs and logo, the key summary list
 * and key panel, the recoil and macro panels, the DPI stage rows, the report rate options and the
 * pointer settings. Controls are looked up by object name on each call, most names built from a
 * prefix and a number, so a control missing from the layout is skipped. BindPanels stores the
 * setup that later calls read (macro names, folders). Panels built later are bound through
 * BindBuiltPanel from that setup. The key summary keeps its last key list so a text reload or new
 * macro names can redraw it.
 */
#include "editors/CMousePageUI.h"

#include "devices/CBrevantoMouseDevice.h"
#include "devices/MouseButtonMap.h"
#include "editors/CKeySetControlUI.h"
#include "editors/CShootControlUI.h"
#include "editors/KeyFunctionNames.h"
#include "editors/PageControls.h"
#include "editors/PanelHosts.h"
#include "ui/CDeviceKeyButtonUI.h"
#include "ui/CResourceManager.h"
#include "ui/CSelectPanelUI.h"
#include "ui/LanguageText.h"
#include "ui/SkinStyle.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QStackedWidget>

namespace t47 {
namespace {

using pagecontrols::FindAs;
using pagecontrols::Numbered;

constexpr char kLogoText[] = "logo";
// Picture LED names join this prefix with the LED index through Numbered, as PaintPictureLed does.
constexpr char kPictureLedPrefix[] = "light_0_";
constexpr char kSettingsOptionPrefix[] = "mouse_device_seting_option_";
constexpr char kStageLayout[] = "DPI_layout_";
constexpr char kStageCheck[] = "DPI_enable_check_";
constexpr char kStageSlider[] = "DPI_slider_";
constexpr char kStageEdit[] = "DPI_edit_";
constexpr char kReportRateOption[] = "polling_rate_option_";
/// The key tab shows function page 0 with its key-assignment page (1).
constexpr int kKeyFunctionPage = 0;
constexpr int kKeyAssignmentPage = 1;
constexpr char kPointerSpeed[] = "pointer_speed_slider";
constexpr char kPointerPrecision[] = "pointer_precision_check";
constexpr char kScrollPage[] = "scrolls_page_check";
constexpr char kScrollSpeed[] = "scroll_speed_slider";
constexpr char kDoubleClick[] = "double_click_slider";
constexpr char kDisabledText[] = "close_text";
// Each key summary row is 30 pixels high, with 10-pixel side margins and a 150-pixel button-name
// column.
constexpr int kKeyRowHeight = 30;
constexpr int kKeyRowMargin = 10;
constexpr int kKeyNameColumnWidth = 150;

// Properties a stage slider carries for the skin: its pictures and whether it is the active stage.
constexpr char kForeImageProperty[] = "foreimage";
constexpr char kThumbImageProperty[] = "thumbimage";
constexpr char kActiveStageState[] = "activestage";

// Looks up a display text by its key in the resource manager.
QString Text(const char* key)
{
    return ui::CResourceManager::Instance().GetText(QLatin1String(key));
}

// The same lookup for a string_view, built from data and size so no terminating null is needed; it
// is handed to DescribeFunction as its translator.
std::string Translated(std::string_view id)
{
    return ui::CResourceManager::Instance()
        .GetText(QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())))
        .toStdString();
}

/// What a button does now, as the key summary words it: the function catalogue's name, "off" for
/// a disabled key; a function the program carries without naming it shows its three bytes.
QString AssignmentText(const KeyAssignment& current, const std::vector<std::string>& macroNames)
{
    const std::optional<std::string> text =
        assign::DescribeFunction(assign::CodeOf(current), macroNames, Translated);
    if (text)
        return QString::fromStdString(*text);
    // Fallback when DescribeFunction gives no text; for example type 0x05, high 0x12, low 0x03
    // gives "0x05 12 03".
    return QString::asprintf("0x%02X %02X %02X", current.type, current.high, current.low);
}

} // namespace

CMousePageUI::CMousePageUI(QWidget* parent) : DevicePageWith<MousePageView>(parent)
{
    // Redraws the key summary in the reloaded texts; before any key list has been shown there is
    // nothing to redraw.
    connect(&ui::CResourceManager::Instance(), &ui::CResourceManager::textReloaded, this, [this] {
        const std::vector<KeyAssignmentEntry> keys = summaryKeys_;
        if (!keys.empty())
            ShowKeySummary(keys);
    });
}

// --- picture -------------------------------------------------------------------------------------

QList<QWidget*> CMousePageUI::PicturePanels() const
{
    // Prefers the select panels inside the settings layout; only when it has none does the page
    // fall back to the base class's picture panels.
    QList<QWidget*> panels;
    if (QWidget* settings = Find(QLatin1String(kSettingsLayoutName)))
        for (ui::CSelectPanelUI* panel : settings->findChildren<ui::CSelectPanelUI*>())
            panels.append(panel);
    return panels.isEmpty() ? CDevicePageUI::PicturePanels() : panels;
}

bool CMousePageUI::HasKeyArea() const
{
    for (QWidget* panel : PicturePanels())
        if (panel->findChild<ui::CDeviceKeyButtonUI*>() != nullptr)
            return true;
    return false;
}

ui::CDeviceKeyButtonUI* CMousePageUI::LogoButton() const
{
    // Matches the button's text key against "logo" ignoring case; nullptr when the picture has no
    // logo, in which case SetLogoTip does nothing.
    for (ui::CDeviceKeyButtonUI* button : PictureButtons())
        if (ui::GetControlTextKey(button).compare(QLatin1String(kLogoText), Qt::CaseInsensitive) == 0)
            return button;
    return nullptr;
}

void CMousePageUI::PaintPictureLed(int index, LightColor colour)
{
    PaintButton(PictureButton(Numbered(kPictureLedPrefix, index)), colour);
}

void CMousePageUI::PaintLogo(LightColor colour)
{
    PaintButton(LogoButton(), colour);
}

void CMousePageUI::SetLogoTip(const std::string& title, const std::string& text)
{
    if (ui::CDeviceKeyButtonUI* logo = LogoButton())
        logo->setToolTip(QString::fromStdString(title) + QLatin1Char('\n') + QString::fromStdString(text));
}

std::string CMousePageUI::Translate(const std::string& key) const
{
    return ui::CResourceManager::Instance().GetText(QString::fromStdString(key)).toStdString();
}

// --- panels --------------------------------------------------------------------------------------

void CMousePageUI::BindPanels(const MousePanelSetup& setup)
{
    // setup_ is stored first because BindKeyPanel, BindShootPanel and ShowMacroNames read it and
    // return without it. Only panels already built are bound here; later ones go through
    // BindBuiltPanel.
    setup_ = setup;
    BindProfileBar();
    ShowTipForPage();
    BindLightPanel(setup.names.effects);
    if (CKeySetControlUI* panel = BuiltKeyPanel())
        BindKeyPanel(*panel);
    // The key panel element stays hidden until ShowKeyPanel makes it visible for a chosen picture
    // button.
    if (QWidget* keyPanel = Find(QLatin1String(kKeyPanelName)))
        keyPanel->setVisible(false);
    if (CShootControlUI* recoil = BuiltShootPanel())
        BindShootPanel(*recoil);
    BindMacroPanel();
}

void CMousePageUI::BindKeyPanel(CKeySetControlUI& panel)
{
    // A panel built before BindPanels has no setup to take; BindPanels binds it afterwards through
    // BuiltKeyPanel.
    if (!setup_)
        return;
    panel.SetKeyDeviceKind(PageKind());
    panel.SetMacroNames(setup_->names.macroNames);
    // The key panel waits until a button of the picture is chosen.
    panel.ShowPanel(false);
}

void CMousePageUI::BindShootPanel(CShootControlUI& panel)
{
    if (!setup_)
        return;
    // Both folders are set before Init runs.
    panel.SetProfileFolder(setup_->profileFolder);
    panel.SetFactoryFolder(setup_->factoryFolder);
    panel.Init();
}

void CMousePageUI::BindBuiltPanel(QWidget* panel)
{
    // Base binding first; then the key panel or the recoil panel also gets its own binding, and
    // any other panel only the base one.
    DevicePageWith<MousePageView>::BindBuiltPanel(panel);
    if (auto* keys = qobject_cast<CKeySetControlUI*>(panel))
        BindKeyPanel(*keys);
    if (auto* recoil = qobject_cast<CShootControlUI*>(panel))
        BindShootPanel(*recoil);
}

void CMousePageUI::ShowMacroNames(const std::vector<std::string>& names)
{
    if (!setup_)
        return;
    // The new names feed AssignmentText through ShowKeySummary. The key list comes from the device
    // when it is a CBrevantoMouseDevice, else the last list shown is reused.
    setup_->names.macroNames = names;
    // The buttons may have changed with the names (a deleted macro's buttons).
    const auto* mouse = dynamic_cast<const CBrevantoMouseDevice*>(Device());
    const std::vector<KeyAssignmentEntry> keys = mouse != nullptr ? mouse->GetKeyList() : summaryKeys_;
    ShowKeySummary(keys);
}

CShootControlUI* CMousePageUI::ShootPanel() const
{
    // ShootPanel asks BuildWaitingPanel for the recoil element before looking it up;
    // BuiltShootPanel only looks and gives nullptr until the panel exists.
    BuildWaitingPanel(this, kShootPanelElement);
    return BuiltShootPanel();
}

CShootControlUI* CMousePageUI::BuiltShootPanel() const
{
    return findChild<CShootControlUI*>();
}

void CMousePageUI::ShowKeySummary(const std::vector<KeyAssignmentEntry>& keys)
{
    // Stored even when the list widget is missing, so a later redraw on a text reload or new macro
    // names can use it.
    summaryKeys_ = keys;
    auto* list = FindAs<QListWidget>(this, QLatin1String(kKeySummaryName));
    if (list == nullptr)
        return;
    list->clear();
    const std::vector<std::string> noMacros;
    // Without a setup, DescribeFunction gets an empty macro-name list.
    const std::vector<std::string>& macroNames = setup_ ? setup_->names.macroNames : noMacros;
    // Two columns: the button, and what it does now; both in the current language.
    for (size_t key = 0; key < keys.size(); ++key) {
        // Buttons covered by kMouseButtonNames get their translated name; others are numbered from
        // 1, so key index 7 past a five-name table shows "8".
        const QString name = key < kMouseButtonNames.size()
                                 ? Text(std::string(kMouseButtonNames[key]).c_str())
                                 : QStringLiteral("%1").arg(key + 1);
        auto* item = new QListWidgetItem(list);
        auto* row = new QWidget(list);
        auto* columns = new QHBoxLayout(row);
        columns->setContentsMargins(kKeyRowMargin, 0, kKeyRowMargin, 0);
        auto* button = new QLabel(row);
        auto* assignment = new QLabel(row);
        ui::SetControlPlainText(button, name);
        ui::SetControlPlainText(assignment, AssignmentText(keys[key].current, macroNames));
        button->setFixedWidth(kKeyNameColumnWidth);
        // The assignment column carries the "dim" skin class to set it apart from the button name.
        assignment->setProperty("skinclass", QStringLiteral("dim"));
        columns->addWidget(button);
        columns->addWidget(assignment, 1);
        item->setSizeHint(QSize(0, kKeyRowHeight));
        list->setItemWidget(item, row);
    }
    // A new key list (another profile, a reset) replaces what the open key panel shows.
    CKeySetControlUI* panel = BuiltKeyPanel();
    // The open key panel is refreshed only when it is shown and the device's current key indexes
    // into the new list; otherwise it keeps what it showed.
    const int current = Device() != nullptr ? Device()->CurrentKey() : -1;
    if (panel != nullptr && panel->PanelShown() && current >= 0 && static_cast<size_t>(current) < keys.size())
        panel->SetKeyAssignment(keys[static_cast<size_t>(current)].current,
                                keys[static_cast<size_t>(current)].defaults);
}

void CMousePageUI::ShowKeyPanel(const std::optional<KeyAssignment>& assignment)
{
    // The assignment is stored and the key panel element made visible even when the panel itself
    // cannot be obtained.
    keyAssignment_ = assignment;
    if (QWidget* keyPanel = Find(QLatin1String(kKeyPanelName)))
        keyPanel->setVisible(true);
    CKeySetControlUI* panel = KeyPanel();
    auto* mouse = dynamic_cast<CBrevantoMouseDevice*>(Device());
    if (panel == nullptr)
        return;
    const int key = mouse != nullptr ? mouse->CurrentKey() : -1;
    const std::vector<KeyAssignmentEntry> keys =
        mouse != nullptr ? mouse->GetKeyList() : std::vector<KeyAssignmentEntry>{};
    // With no assignment, no device key or a key past the key list, only the panel's content is
    // hidden; the element shown above stays visible.
    if (!assignment || key < 0 || static_cast<size_t>(key) >= keys.size()) {
        panel->ShowPanel(false);
        return;
    }
    const bool named = static_cast<size_t>(key) < kMouseButtonNames.size();
    panel->SetEditedKeyName(named ? Text(std::string(kMouseButtonNames[static_cast<size_t>(key)]).c_str())
                                  : QString::number(key + 1));
    // The panel gets both the assignment to show and that key's defaults from the device's key
    // list.
    panel->SetKeyAssignment(*assignment, keys[static_cast<size_t>(key)].defaults);
}

void CMousePageUI::HideDeviceTip()
{
    // The tip is not simply hidden: it returns to the visibility ShowTipForPage gives for the
    // current page.
    ShowTipForPage();
}

void CMousePageUI::ShowFunctionPages(int functionPage, int keyFunctionPage)
{
    DevicePageWith<MousePageView>::ShowFunctionPages(functionPage, keyFunctionPage);
    // The tip belongs only to the key-assignment page: function page 0 with key-function page 1.
    keyPageShown_ = functionPage == kKeyFunctionPage && keyFunctionPage == kKeyAssignmentPage;
    ShowTipForPage();
}

void CMousePageUI::ShowTipForPage()
{
    QWidget* tip = Find(QLatin1String(kTipName));
    if (tip == nullptr)
        return;
    QSizePolicy policy = tip->sizePolicy();
    // Keeping the tip's size while hidden stops the surrounding layout from shifting each time the
    // tip toggles.
    policy.setRetainSizeWhenHidden(true);
    tip->setSizePolicy(policy);
    tip->setVisible(keyPageShown_);
}

int CMousePageUI::SettingsPageCount() const
{
    const auto* pages = FindAs<QStackedWidget>(this, QLatin1String(kSettingsLayoutName));
    return pages != nullptr ? pages->count() : 0;
}

void CMousePageUI::ShowSettingsTab(int page, int option)
{
    // A page index out of range leaves the current page in place; the option buttons are still
    // updated.
    if (auto* pages = FindAs<QStackedWidget>(this, QLatin1String(kSettingsLayoutName));
        pages != nullptr && page >= 0 && page < pages->count())
        pages->setCurrentIndex(page);
    QWidget* options = Find(QLatin1String(kSettingsOptionsName));
    if (options == nullptr)
        return;
    const QString chosen = Numbered(kSettingsOptionPrefix, option);
    // Only buttons whose names carry the option prefix are touched, each checked exactly when its
    // full name matches ignoring case; an option with no button leaves all of them unchecked.
    for (QAbstractButton* button : options->findChildren<QAbstractButton*>()) {
        if (button->objectName().startsWith(QLatin1String(kSettingsOptionPrefix), Qt::CaseInsensitive))
            pagecontrols::SetChecked(button, button->objectName().compare(chosen, Qt::CaseInsensitive) == 0);
    }
}

// --- DPI stage rows ------------------------------------------------------------------------------

QAbstractButton* CMousePageUI::StageCheck(int stage) const
{
    return FindAs<QAbstractButton>(this, Numbered(kStageCheck, stage));
}

QSlider* CMousePageUI::StageSlider(int stage) const
{
    return FindAs<QSlider>(this, Numbered(kStageSlider, stage));
}

QLineEdit* CMousePageUI::StageEdit(int stage) const
{
    return FindAs<QLineEdit>(this, Numbered(kStageEdit, stage));
}

void CMousePageUI::SetStageRange(int stage, int highestStep, int highestDpi)
{
    if (QSlider* slider = StageSlider(stage)) {
        const QSignalBlocker quiet(slider);
        // setRange can clamp the slider's value, and blocking signals keeps that change from
        // emitting valueChanged.
        slider->setRange(0, highestStep);
    }
    if (QLineEdit* edit = StageEdit(stage)) {
        // The previous validator is deleted before the new one is installed. The new one, parented
        // to the edit, accepts 0 to highestDpi.
        delete edit->validator();
        edit->setValidator(new QIntValidator(0, highestDpi, edit));
    }
}

void CMousePageUI::SetStageRow(int stage, bool on)
{
    // The row's enabled state and its check follow the same flag.
    if (QWidget* row = Find(Numbered(kStageLayout, stage)))
        row->setEnabled(on);
    pagecontrols::SetChecked(StageCheck(stage), on);
}

bool CMousePageUI::IsStageChecked(int stage) const
{
    const QAbstractButton* check = StageCheck(stage);
    return check != nullptr && check->isChecked();
}

bool CMousePageUI::IsStageCheckEnabled(int stage) const
{
    const QAbstractButton* check = StageCheck(stage);
    return check != nullptr && check->isEnabled();
}

void CMousePageUI::SetStageCheckEnabled(int stage, bool enabled)
{
    if (QAbstractButton* check = StageCheck(stage))
        check->setEnabled(enabled);
}

void CMousePageUI::ShowStage(int stage, const StageDisplay& display)
{
    if (QSlider* slider = StageSlider(stage)) {
        pagecontrols::SetValue(slider, display.steps);
        slider->setProperty(kForeImageProperty, QString::fromUtf8(display.foreImage));
        slider->setProperty(kThumbImageProperty, QString::fromUtf8(display.thumbImage));
        // The slider is styled as the active stage when its thumb image is
        // mouseimages::kActiveStageThumb.
        ui::SetStyleState(slider, kActiveStageState, display.thumbImage == mouseimages::kActiveStageThumb);
    }
    if (QLineEdit* edit = StageEdit(stage))
        edit->setText(QString::number(display.dpi));
}

std::optional<int> CMousePageUI::StageSliderValue(int stage) const
{
    const QSlider* slider = StageSlider(stage);
    // nullopt for a missing slider lets callers tell an absent control from a value of 0, which
    // SliderValue cannot.
    return slider != nullptr ? std::optional<int>(slider->value()) : std::nullopt;
}

std::string CMousePageUI::StageEditText(int stage) const
{
    const QLineEdit* edit = StageEdit(stage);
    return edit != nullptr ? edit->text().toStdString() : std::string();
}

// --- report rate and pointer settings ------------------------------------------------------------

void CMousePageUI::ShowReportRate(int option)
{
    // At most one report rate option is checked; an option outside 0 to kReportRateCount-1
    // unchecks every one.
    for (int index = 0; index < kReportRateCount; ++index)
        pagecontrols::SetChecked(FindAs<QAbstractButton>(this, Numbered(kReportRateOption, index)),
                                 index == option);
}

int CMousePageUI::SliderValue(const char* name) const
{
    const auto* slider = FindAs<QSlider>(this, QLatin1String(name));
    // A missing slider reads as 0 and a missing check box as unchecked, so the pointer getters
    // return those defaults.
    return slider != nullptr ? slider->value() : 0;
}

bool CMousePageUI::Checked(const char* name) const
{
    const auto* button = FindAs<QAbstractButton>(this, QLatin1String(name));
    return button != nullptr && button->isChecked();
}

void CMousePageUI::ShowPointerSpeed(int value)
{
    pagecontrols::SetValue(FindAs<QSlider>(this, QLatin1String(kPointerSpeed)), value);
}

int CMousePageUI::PointerSpeed() const
{
    return SliderValue(kPointerSpeed);
}

void CMousePageUI::ShowPointerPrecision(bool on)
{
    pagecontrols::SetChecked(FindAs<QAbstractButton>(this, QLatin1String(kPointerPrecision)), on);
}

bool CMousePageUI::PointerPrecision() const
{
    return Checked(kPointerPrecision);
}

void CMousePageUI::ShowScrollPage(bool on)
{
    pagecontrols::SetChecked(FindAs<QAbstractButton>(this, QLatin1String(kScrollPage)), on);
}

bool CMousePageUI::ScrollPage() const
{
    return Checked(kScrollPage);
}

void CMousePageUI::ShowScrollLines(int value)
{
    pagecontrols::SetValue(FindAs<QSlider>(this, QLatin1String(kScrollSpeed)), value);
}

int CMousePageUI::ScrollLines() const
{
    return SliderValue(kScrollSpeed);
}

void CMousePageUI::ShowDoubleClickTime(int value)
{
    auto* slider = FindAs<QSlider>(this, QLatin1String(kDoubleClick));
    // The maximum only ever grows, for example from 900 to 1100 for a value of 1100, so SetValue
    // is not clamped. Signals are blocked while it changes.
    if (slider != nullptr && value > slider->maximum()) {
        const QSignalBlocker quiet(slider);
        slider->setMaximum(value); // the system may allow longer than the layout's range
    }
    pagecontrols::SetValue(slider, value);
}

int CMousePageUI::DoubleClickTime() const
{
    return SliderValue(kDoubleClick);
}

} // namespace t47
