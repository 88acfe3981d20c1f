/*
 * Shows a LightSetting and an AudioLightSetting in the named child controls of a lighting panel
 * and reads them back. Controls are found by name and cached; EnsurePrepared runs once, on the
 * first set-up or show call, to add the colour-field validators, paint the swatches, pair the
 * option buttons and arrange the cards for the device kind. Which parameter groups are shown
 * follows lightpanel::GroupsFor for the device kind, the selected effect and whether the device
 * has the same-mode option, and is recomputed when any of the three changes. Every setter blocks
 * the control's signals, so showing a setting is not taken as a user edit. A committed colour edit
 * is clamped and then shown alike in the three fields, the palette and the preview button.
 */
#include "editors/CLightControlUI.h"

#include "transport/DebugLog.h"
#include "ui/CColorPaletteUI.h"
#include "ui/CPaintManagerUI.h"
#include "ui/CResourceManager.h"
#include "ui/ComboRows.h"
#include "ui/LanguageText.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>

#include <algorithm>
#include <array>
#include <utility>

namespace t47 {
namespace {

/// Letters a selector shows at least, however narrow its column.
constexpr int kSelectorLetters = 6;
constexpr char kModeSelect[] = "light_combo_modeSelect";
constexpr char kBrightnessSlider[] = "deng_light_slider";
constexpr char kSpeedSlider[] = "deng_speed_slider";
constexpr char kPalette[] = "deng_Color_Pallet";
constexpr char kPreview[] = "deng_colordp_btn";
constexpr char kMultiColour[] = "deng_7color_check";
constexpr char kFirstDirection[] = "deng_FXL_check";
constexpr char kSecondDirection[] = "deng_FXR_check";
constexpr char kZoneSelect[] = "light_combo_ZZCCmodeSelect";
constexpr char kCustomSelect[] = "light_combo_custommodeSelect";
constexpr char kSameMode[] = "deng_same_mode";
constexpr char kColourPages[] = "light_color_tablayout";
constexpr char kSpeedLayout[] = "deng_speed_layout";
constexpr char kParametersCard[] = "light_params_card";
constexpr char kCustomLayout[] = "lightcustom_layout";
constexpr char kZoneLayout[] = "light_combo_ZZCCmodeSelectLayout";
constexpr char kAudioSelectLayout[] = "light_combo_AudiomodeSelectLayout";
constexpr char kLeftColumn[] = "light_left_column";
constexpr char kParamsCard[] = "light_params_card";
constexpr char kColourPageName[] = "light_colour_page";
constexpr char kAudioColourPageName[] = "light_audio_colour_page";

constexpr char kAudioSelect[] = "light_combo_audiomodeSelect";
constexpr char kAudioPalette[] = "deng_audioColor_Pallet";
constexpr char kAudioPreview[] = "deng_audiocolordp_btn";
constexpr char kAudioBackground[] = "audio_BkColor_check";
constexpr char kAudioForeground[] = "audio_FgColor_check";
constexpr char kAudioMultiColour[] = "deng_7audiocolor_check";
constexpr char kAudioFieldsLayout[] = "light_audiocolor_layout";
constexpr char kAudioPaletteLayout[] = "audiocolorpallet_layout";
constexpr std::array<const char*, 3> kFields = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
constexpr std::array<const char*, 3> kAudioFields = {"deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B"};
/// The audio mode whose bars take their colours from the colour wheel, not from the panel.
constexpr int kRainbowAudioMode = 3;

/// The layouts of the parameter groups, in the order of lightpanel::Group.
constexpr std::array<const char*, lightpanel::kGroupCount> kGroupLayouts = {
    "deng_7color_check", "deng_color_layout", "colorpallet_layout", "deng_light_layout",
    "deng_speed_layout", "deng_fx_layout",    "light_color_layout",
};

/// The swatch prefixes: the effect's colours and the audio colours.
constexpr char kSwatchPrefix[] = "color_option_";
constexpr char kAudioSwatchPrefix[] = "audiocolor_option_";
constexpr char kSwatchColourProperty[] = "bkcolor";

// Maps a component letter to its index in kFields and kAudioFields; any other letter gives -1,
// which the callers ignore.
int ComponentIndex(char component)
{
    switch (component) {
    case 'R':
    case 'r':
        return 0;
    case 'G':
    case 'g':
        return 1;
    case 'B':
    case 'b':
        return 2;
    default:
        return -1;
    }
}

// Packs 0xRRGGBB: (255, 128, 0) gives 0xFF8000. The callers pass values of 0 to 255, so each lands
// in its own byte.
quint32 Rgb(int red, int green, int blue)
{
    return (static_cast<quint32>(red) << 16) | (static_cast<quint32>(green) << 8) | static_cast<quint32>(blue);
}

void SetChecked(QAbstractButton* button, bool on)
{
    if (button == nullptr)
        return;
    // The blocker keeps a programmatic check from reaching the button's handlers.
    const QSignalBlocker block(button);
    button->setChecked(on);
}

void SetFieldValue(QLineEdit* field, int value)
{
    if (field == nullptr)
        return;
    const QSignalBlocker block(field);
    ui::SetControlPlainText(field, QString::number(value));
}

} // namespace

CLightControlUI::CLightControlUI(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
}

QWidget* CLightControlUI::Control(const QString& name) const
{
    // Keyed by the lowercased name; a cached entry whose widget is gone is searched for again. A
    // name that is not found is not cached, so it is searched for on every call.
    const QString key = name.toLower();
    auto found = controls_.constFind(key);
    if (found != controls_.constEnd() && !found->isNull())
        return found->data();
    QWidget* control = ui::CPaintManagerUI::FindSubControlByName(this, name);
    if (control != nullptr)
        controls_.insert(key, control);
    return control;
}

// --- set-up ------------------------------------------------------------------------------------

void CLightControlUI::EnsurePrepared()
{
    if (prepared_)
        return;
    // Set before the work, so a call reached from within set-up does not start set-up again.
    prepared_ = true;
    PrepareSwatches();
    // Only digits reach the colour fields; the range is settled when a field is left.
    const QRegularExpression digits(QStringLiteral("[0-9]{0,3}"));
    for (const auto& names : {kFields, kAudioFields})
        for (const char* name : names)
            if (auto* field = Find<QLineEdit>(name))
                field->setValidator(new QRegularExpressionValidator(digits, field));
    // Only a user's choice reaches this, since the panel's own selections block the combo's
    // signals and then call UpdateGroups themselves.
    if (auto* modes = Find<QComboBox>(kModeSelect))
        connect(modes, &QComboBox::currentIndexChanged, this, [this] { UpdateGroups(); });
    // A selector is as wide as its column leaves it, not as its longest item: a long effect name
    // is cut short in the closed selector; each item's tool tip names it whole.
    for (QComboBox* selector : findChildren<QComboBox*>()) {
        selector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        selector->setMinimumContentsLength(kSelectorLetters);
    }
    // The direction pair and the audio colour pair are options: one of each is always chosen. Each
    // panel pairs its own; the window's pages all have such pairs.
    for (const auto& [first, second] : {std::pair{kFirstDirection, kSecondDirection},
                                        std::pair{kAudioBackground, kAudioForeground}}) {
        // The group is owned by the panel; a button missing from the layout is left out and the
        // other one stays in the group alone.
        auto* pair = new QButtonGroup(this);
        pair->setExclusive(true);
        for (const char* name : {first, second})
            if (auto* option = Find<QAbstractButton>(name)) {
                option->setCheckable(true);
                pair->addButton(option);
            }
    }
    // Arranged with the kind known at this point; SetLightDeviceKind arranges again when the kind
    // changes.
    ArrangeCards();
    ApplyGroups();
}

void CLightControlUI::PrepareSwatches()
{
    for (const char* prefix : {kSwatchPrefix, kAudioSwatchPrefix}) {
        for (int n = 0;; ++n) {
            // Swatches are numbered from 0 upward and the first missing number ends the run, so a
            // gap hides every swatch after it.
            QWidget* swatch = Control(QLatin1String(prefix) + QString::number(n));
            if (swatch == nullptr)
                break;
            // The colour comes from the swatch's "bkcolor" property; the tool tip shows its name
            // in capitals, such as "#FF8000".
            const QColor colour = QColor::fromRgb(SwatchColour(swatch));
            swatch->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour.name()));
            swatch->setToolTip(colour.name().toUpper());
        }
    }
}

void CLightControlUI::ArrangeCards()
{
    // The keyboard's page leaves a wide, low band under its picture: the cards stand side by side.
    // The mouse's page leaves a column beside its picture: effect and parameters share one column
    // and the palette sits above its swatches. The pad and headset leave a narrow column: the
    // cards stand one above the other.
    auto* root = qobject_cast<QBoxLayout*>(layout());
    QWidget* column = Find<QWidget>(kLeftColumn);
    QWidget* params = Find<QWidget>(kParamsCard);
    QWidget* colours = Find<QWidget>(kGroupLayouts[lightpanel::kColourLayout]);
    auto* columnLayout = column != nullptr ? qobject_cast<QBoxLayout*>(column->layout()) : nullptr;
    // With any of the four missing the arrangement is left as it is.
    if (root == nullptr || params == nullptr || columnLayout == nullptr || colours == nullptr)
        return;
    // Taken out of both layouts first because an earlier call may have put it in either; a layout
    // that does not hold the widget ignores the removal.
    root->removeWidget(params);
    columnLayout->removeWidget(params);
    if (kind_ == 1) {
        root->setDirection(QBoxLayout::LeftToRight);
        // Kind 1: parameters card right after the effect column, column and card stretched 3 to 3
        // and the colour card 4.
        root->insertWidget(root->indexOf(column) + 1, params, 3);
        root->setStretchFactor(column, 3);
        root->setStretchFactor(colours, 4);
    } else {
        // Kind 2 keeps a horizontal root; every other kind stacks the column and the colour card
        // vertically. Either way the parameters card goes second in the column.
        root->setDirection(kind_ == 2 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        columnLayout->insertWidget(1, params);
        root->setStretchFactor(column, 1);
        root->setStretchFactor(colours, 1);
    }
    const auto pageDirection = kind_ == 2 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // The palette keeps its size; the swatches and fields take what is left.
    for (const char* page : {kColourPageName, kAudioColourPageName}) {
        QWidget* widget = Control(QLatin1String(page));
        auto* box = widget != nullptr ? qobject_cast<QBoxLayout*>(widget->layout()) : nullptr;
        // A page with fewer than two items has no palette-and-swatches pair to arrange and is
        // skipped.
        if (box == nullptr || box->count() < 2)
            continue;
        box->setDirection(pageDirection);
        box->setStretch(0, 0);
        box->setStretch(1, 1);
    }
}

void CLightControlUI::SetLightDeviceKind(int kind)
{
    kind_ = kind;
    EnsurePrepared();
    // On the first call EnsurePrepared has already arranged for the new kind; this call covers
    // every later change of kind.
    ArrangeCards();
    UpdateGroups();
}

void CLightControlUI::SetModeList(const std::vector<LightEffectName>& effects, int brightnessMax, int speedMax)
{
    EnsurePrepared();
    if (auto* modes = Find<QComboBox>(kModeSelect)) {
        // Signals stay blocked while the list is rebuilt, so the groups are recomputed once at the
        // end rather than for each item.
        const QSignalBlocker block(modes);
        // The old selection is kept by position when the new list is long enough, else nothing is
        // selected: with 5 items and index 7 selected, the combo ends at -1.
        const int selected = modes->currentIndex();
        modes->clear();
        for (size_t i = 0; i < effects.size(); ++i) {
            const int row = static_cast<int>(i);
            const QString key = QString::fromStdString(effects[i].name);
            ui::AddComboItemKey(modes, key);
            // The tool tip repeats the item's text because the closed selector may cut it short.
            modes->setItemData(row, modes->itemText(row), Qt::ToolTipRole);
            modes->setItemData(row, QSize(0, kModeItemHeight), Qt::SizeHintRole);
            ui::OfferComboRow(modes, row, effects[i].visible);
        }
        modes->setCurrentIndex(selected < modes->count() ? selected : -1);
    }
    for (const auto& [name, maximum] : {std::pair{kBrightnessSlider, brightnessMax}, std::pair{kSpeedSlider, speedMax}})
        if (auto* slider = Find<QSlider>(name)) {
            const QSignalBlocker block(slider);
            slider->setMaximum(maximum);
        }
    UpdateGroups();
}

void CLightControlUI::SetSameModeCapable(bool capable)
{
    sameModeCapable_ = capable;
    EnsurePrepared();
    UpdateGroups();
}

// --- parameter groups ----------------------------------------------------------------------------

void CLightControlUI::UpdateGroups()
{
    // GroupsFor also receives the groups in force, and the result replaces them.
    groups_ = lightpanel::GroupsFor(kind_, GetMode(), sameModeCapable_, groups_);
    ApplyGroups();
}

void CLightControlUI::SetEnabledOf(const char* name, bool on)
{
    if (QWidget* control = Control(QLatin1String(name)))
        control->setEnabled(on);
}

void CLightControlUI::SetShownOf(const char* name, bool on)
{
    if (QWidget* control = Control(QLatin1String(name)))
        control->setVisible(on);
}

void CLightControlUI::ShowGroupsInUse()
{
    // A parameter the effect does not use is left out rather than shown greyed: a control that does
    // nothing is not offered. Its value stays, so the next effect that uses it starts from it.
    const auto on = [this](lightpanel::Group group) { return groups_.enabled[static_cast<size_t>(group)]; };
    // Speed needs both the group and the speedShown flag.
    const bool speed = groups_.speedShown && on(lightpanel::kSpeed);
    SetShownOf(kGroupLayouts[lightpanel::kMultiColour], on(lightpanel::kMultiColour));
    SetShownOf(kGroupLayouts[lightpanel::kBrightness], on(lightpanel::kBrightness));
    SetShownOf(kSpeedLayout, speed);
    SetShownOf(kGroupLayouts[lightpanel::kDirection], on(lightpanel::kDirection));
    // The parameters card is hidden only when none of its four groups is shown.
    SetShownOf(kParametersCard, on(lightpanel::kMultiColour) || on(lightpanel::kBrightness) || speed ||
                                    on(lightpanel::kDirection));
    SetShownOf(kGroupLayouts[lightpanel::kColour], on(lightpanel::kColour));
    SetShownOf(kGroupLayouts[lightpanel::kPalette], on(lightpanel::kPalette));
    // The audio colours are their own page of the colour card, used whenever the audio section is.
    const bool colours = on(lightpanel::kColour) || on(lightpanel::kPalette) || groups_.colourPage == 1;
    // The colour card needs its own group and something to hold: effect colours, palette or the
    // audio page (colourPage 1).
    SetShownOf(kGroupLayouts[lightpanel::kColourLayout], on(lightpanel::kColourLayout) && colours);
}

void CLightControlUI::ApplyGroups()
{
    // Enabled state is set for every group before visibility, so a group shown later is already in
    // the right state.
    for (int group = 0; group < lightpanel::kGroupCount; ++group)
        SetEnabledOf(kGroupLayouts[static_cast<size_t>(group)], groups_.enabled[static_cast<size_t>(group)]);
    ShowGroupsInUse();
    SetShownOf(kCustomLayout, groups_.customShown);
    SetShownOf(kZoneLayout, groups_.zoneShown);
    SetShownOf(kAudioSelectLayout, groups_.audioShown);
    ShowCaptureNotice();
    SetShownOf(kSameMode, groups_.sameModeShown);
    if (auto* pages = Find<QStackedWidget>(kColourPages))
        pages->setCurrentIndex(std::clamp(groups_.colourPage, 0, std::max(0, pages->count() - 1)));
    if (QWidget* first = Control(QLatin1String(kFirstDirection)))
        ui::SetControlText(first, QLatin1String(groups_.labels.first));
    if (QWidget* second = Control(QLatin1String(kSecondDirection)))
        ui::SetControlText(second, QLatin1String(groups_.labels.second));
}

void CLightControlUI::ShowSoundCaptureProblem(const QString& reason)
{
    // Stored so that the notice can appear later, when the audio section is shown.
    soundProblem_ = reason;
    ShowCaptureNotice();
}

void CLightControlUI::ShowCaptureNotice()
{
    QWidget* notice = Control(QStringLiteral("light_audio_capture_notice"));
    if (notice == nullptr)
        return;
    // Shown only while the audio section is shown and a reason is stored; the text is the
    // translated "light_audio_capture_failed" text followed by the reason.
    const bool shown = groups_.audioShown && !soundProblem_.isEmpty();
    if (shown)
        ui::SetControlPlainText(notice, ui::CResourceManager::Instance().GetText(QStringLiteral("light_audio_capture_failed")) +
                                            soundProblem_);
    notice->setVisible(shown);
}

// --- the light setting -----------------------------------------------------------------------------

void CLightControlUI::ShowLightSetting(const LightSetting& setting)
{
    EnsurePrepared();
    // The effect goes first because selecting it recomputes the groups.
    SelectMode(setting.mode);
    SetBrightness(setting.brightness);
    SetSpeed(setting.speed);
    SetColorText('R', setting.red);
    SetColorText('G', setting.green);
    SetColorText('B', setting.blue);
    // The palette and preview take the same colour as the fields, made opaque.
    SetPaletteColor(0xFF000000U | Rgb(setting.red, setting.green, setting.blue));
    SetMultiColor(setting.multiColor != 0);
    SetDirection(setting.direction);
    SelectZoneMode(setting.zoneMode);
    SelectCustomMode(setting.customGroup);
}

LightSetting CLightControlUI::ReadLightSetting(const LightSetting& base) const
{
    // Fields the panel cannot give (no effect, zone or custom group selected) keep the value of
    // base.
    LightSetting light = base;
    if (const int mode = GetMode(); mode >= 0)
        light.mode = static_cast<uint8_t>(mode);
    // A missing slider gives 0; max guards the unsigned cast against a negative value.
    light.brightness = static_cast<uint8_t>(std::max(0, GetBrightness()));
    light.speed = static_cast<uint8_t>(std::max(0, GetSpeed()));
    light.direction = static_cast<uint8_t>(GetDirection());
    light.multiColor = GetMultiColor() ? 1 : 0;
    // The colour is taken from the fields, clamped, and not from the palette.
    const quint32 colour = FieldColour(kFields[0], kFields[1], kFields[2]);
    light.red = static_cast<uint8_t>(colour >> 16);
    light.green = static_cast<uint8_t>(colour >> 8);
    light.blue = static_cast<uint8_t>(colour);
    if (const int zone = GetZoneMode(); zone >= 0)
        light.zoneMode = static_cast<uint8_t>(zone);
    if (const int group = GetCustomMode(); group >= 0)
        light.customGroup = static_cast<uint8_t>(group);
    return light;
}

void CLightControlUI::SelectMode(int mode)
{
    if (auto* modes = Find<QComboBox>(kModeSelect)) {
        const QSignalBlocker block(modes);
        // An index outside the list selects nothing; with signals blocked the groups are
        // recomputed explicitly below.
        modes->setCurrentIndex(mode >= 0 && mode < modes->count() ? mode : -1);
    }
    UpdateGroups();
}

int CLightControlUI::GetMode() const
{
    const auto* modes = Find<QComboBox>(kModeSelect);
    return modes != nullptr ? modes->currentIndex() : -1;
}

void CLightControlUI::SetBrightness(int value)
{
    if (auto* slider = Find<QSlider>(kBrightnessSlider)) {
        const QSignalBlocker block(slider);
        slider->setValue(value);
    }
}

int CLightControlUI::GetBrightness() const
{
    const auto* slider = Find<QSlider>(kBrightnessSlider);
    return slider != nullptr ? slider->value() : 0;
}

void CLightControlUI::SetSpeed(int value)
{
    if (auto* slider = Find<QSlider>(kSpeedSlider)) {
        const QSignalBlocker block(slider);
        slider->setValue(value);
    }
}

int CLightControlUI::GetSpeed() const
{
    const auto* slider = Find<QSlider>(kSpeedSlider);
    return slider != nullptr ? slider->value() : 0;
}

void CLightControlUI::SetColorText(char component, int value)
{
    const int index = ComponentIndex(component);
    if (index >= 0)
        SetFieldValue(Find<QLineEdit>(kFields[static_cast<size_t>(index)]), value);
}

QString CLightControlUI::GetColorText(char component) const
{
    const int index = ComponentIndex(component);
    const auto* field = index >= 0 ? Find<QLineEdit>(kFields[static_cast<size_t>(index)]) : nullptr;
    return field != nullptr ? field->text() : QString();
}

void CLightControlUI::SetPaletteColor(quint32 argb)
{
    if (auto* palette = Find<ui::CColorPaletteUI>(kPalette))
        palette->SetSelectColor(QColor::fromRgb(argb | 0xFF000000U));
    // The palette gets the colour opaque; the preview gets only the 0xRRGGBB part.
    PaintPreviewButton(Control(QLatin1String(kPreview)), argb & 0xFFFFFFU);
}

quint32 CLightControlUI::GetPaletteColor() const
{
    const auto* palette = Find<ui::CColorPaletteUI>(kPalette);
    // Without a palette this is opaque black, 0xFF000000.
    return palette != nullptr ? (palette->GetSelectArgb() | 0xFF000000U) : 0xFF000000U;
}

quint32 CLightControlUI::GetColorOption(int n) const
{
    return SwatchColour(Control(QLatin1String(kSwatchPrefix) + QString::number(n)));
}

void CLightControlUI::SetMultiColor(bool on)
{
    SetChecked(Find<QAbstractButton>(kMultiColour), on);
}

bool CLightControlUI::GetMultiColor() const
{
    const auto* check = Find<QAbstractButton>(kMultiColour);
    return check != nullptr && check->isChecked();
}

void CLightControlUI::SetDirection(int direction)
{
    // Direction 1 checks the first option; every other value checks the second, and GetDirection
    // reads that back as 0.
    SetChecked(Find<QAbstractButton>(kFirstDirection), direction == 1);
    SetChecked(Find<QAbstractButton>(kSecondDirection), direction != 1);
}

int CLightControlUI::GetDirection() const
{
    const auto* first = Find<QAbstractButton>(kFirstDirection);
    return first != nullptr && first->isChecked() ? 1 : 0;
}

void CLightControlUI::SelectZoneMode(int mode)
{
    if (auto* zones = Find<QComboBox>(kZoneSelect)) {
        const QSignalBlocker block(zones);
        zones->setCurrentIndex(mode >= 0 && mode < zones->count() ? mode : -1);
    }
}

int CLightControlUI::GetZoneMode() const
{
    const auto* zones = Find<QComboBox>(kZoneSelect);
    return zones != nullptr ? zones->currentIndex() : -1;
}

void CLightControlUI::SelectCustomMode(int group)
{
    if (auto* groups = Find<QComboBox>(kCustomSelect)) {
        const QSignalBlocker block(groups);
        groups->setCurrentIndex(group >= 0 && group < groups->count() ? group : -1);
    }
}

int CLightControlUI::GetCustomMode() const
{
    const auto* groups = Find<QComboBox>(kCustomSelect);
    return groups != nullptr ? groups->currentIndex() : -1;
}

// --- colour edits -----------------------------------------------------------------------------------

int CLightControlUI::ClampedField(QLineEdit* field)
{
    // An empty field is 0 and anything above 255 is 255; the field then shows what was taken.
    bool ok = false;
    // A text that is not a number counts as 0; "007" is taken as 7, and the field then shows "7".
    const int typed = field->text().trimmed().toInt(&ok);
    const int value = ok ? std::clamp(typed, 0, 255) : 0;
    SetFieldValue(field, value);
    return value;
}

// A missing field or a non-number counts as 0 and larger values are cut to 255: "300", "0", "12"
// give 0xFF000C.
quint32 CLightControlUI::FieldColour(const char* red, const char* green, const char* blue) const
{
    std::array<int, 3> values{};
    const std::array<const char*, 3> names = {red, green, blue};
    for (size_t i = 0; i < names.size(); ++i)
        if (const auto* field = Find<QLineEdit>(names[i]))
            values[i] = std::clamp(field->text().trimmed().toInt(), 0, 255);
    return Rgb(values[0], values[1], values[2]);
}

void CLightControlUI::ShowColour(quint32 rgb)
{
    SetColorText('R', static_cast<int>((rgb >> 16) & 0xFF));
    SetColorText('G', static_cast<int>((rgb >> 8) & 0xFF));
    SetColorText('B', static_cast<int>(rgb & 0xFF));
    // A single chosen colour turns the multicolour option off.
    SetMultiColor(false);
    SetPaletteColor(0xFF000000U | rgb);
}

void CLightControlUI::CommitColourField(QLineEdit* field)
{
    if (field == nullptr)
        return;
    // The edited field is clamped first, so the colour read from all three fields includes its
    // corrected value.
    ClampedField(field);
    ShowColour(FieldColour(kFields[0], kFields[1], kFields[2]));
}

void CLightControlUI::TakePaletteColour()
{
    // The alpha byte is dropped before the colour is spread to the fields.
    ShowColour(GetPaletteColor() & 0xFFFFFFU);
}

bool CLightControlUI::TakeColorOption(int n)
{
    // False for a swatch number the layout does not have; nothing changes then.
    if (Control(QLatin1String(kSwatchPrefix) + QString::number(n)) == nullptr)
        return false;
    ShowColour(GetColorOption(n));
    return true;
}

quint32 CLightControlUI::SwatchColour(const QWidget* swatch)
{
    if (swatch == nullptr)
        return 0;
    // A swatch without a valid "bkcolor" name counts as black.
    const QColor colour(swatch->property(kSwatchColourProperty).toString());
    return colour.isValid() ? (colour.rgb() & 0xFFFFFFU) : 0;
}

void CLightControlUI::PaintPreviewButton(QWidget* button, quint32 rgb)
{
    if (button == nullptr)
        return;
    const QColor colour = QColor::fromRgb(rgb | 0xFF000000U);
    // The colour name is also stored in the property SwatchColour reads, which is how
    // GetAudioLightInfo reads the audio preview's colour back.
    button->setProperty(kSwatchColourProperty, colour.name());
    button->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour.name()));
}

// --- audio section --------------------------------------------------------------------------------

void CLightControlUI::ShowAudioFields(quint32 rgb)
{
    const std::array<int, 3> values = {static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                                       static_cast<int>(rgb & 0xFF)};
    for (size_t i = 0; i < kAudioFields.size(); ++i)
        SetFieldValue(Find<QLineEdit>(kAudioFields[i]), values[i]);
    if (auto* palette = Find<ui::CColorPaletteUI>(kAudioPalette))
        palette->SetSelectColor(QColor::fromRgb(rgb | 0xFF000000U));
    PaintPreviewButton(Control(QLatin1String(kAudioPreview)), rgb);
}

bool CLightControlUI::SetAudioLightInfo(const AudioLightSetting& setting, QString* error)
{
    EnsurePrepared();
    auto* modes = Find<QComboBox>(kAudioSelect);
    auto* background = Find<QAbstractButton>(kAudioBackground);
    auto* foreground = Find<QAbstractButton>(kAudioForeground);
    auto* multi = Find<QAbstractButton>(kAudioMultiColour);
    QWidget* fields = Control(QLatin1String(kAudioFieldsLayout));
    QWidget* palette = Control(QLatin1String(kAudioPaletteLayout));
    // Every audio control must exist; otherwise the problem is logged and reported, and neither
    // the stored setting nor the controls change.
    if (modes == nullptr || background == nullptr || foreground == nullptr || multi == nullptr ||
        fields == nullptr || palette == nullptr || Control(QLatin1String(kAudioPreview)) == nullptr) {
        DebugWrite(kSetAudioError);
        if (error != nullptr)
            *error = QLatin1String(kSetAudioError);
        return false;
    }
    audio_ = setting;
    {
        const QSignalBlocker block(modes);
        // A mode beyond the list selects nothing.
        modes->setCurrentIndex(setting.audioMode < modes->count() ? setting.audioMode : -1);
    }
    // Any non-zero colour type means the foreground side is being edited.
    const bool editingForeground = setting.colorType != 0;
    SetChecked(foreground, editingForeground);
    SetChecked(background, !editingForeground);
    // The background has no rainbow: the option is disabled there but keeps the flag, which the
    // foreground gets back.
    multi->setEnabled(editingForeground);
    SetChecked(multi, setting.sevenColor != 0);
    // The fields, palette and preview show the colour of the side being edited.
    ShowAudioFields(editingForeground ? Rgb(setting.fgRed, setting.fgGreen, setting.fgBlue)
                                      : Rgb(setting.bkRed, setting.bkGreen, setting.bkBlue));
    // Only mode 3 disables the colour fields and palette, since its bars take their colours from
    // the colour wheel.
    const bool colours = setting.audioMode != kRainbowAudioMode;
    fields->setEnabled(colours);
    palette->setEnabled(colours);
    return true;
}

std::optional<AudioLightSetting> CLightControlUI::GetAudioLightInfo(bool takeColour, QString* error)
{
    auto* modes = Find<QComboBox>(kAudioSelect);
    auto* background = Find<QAbstractButton>(kAudioBackground);
    auto* foreground = Find<QAbstractButton>(kAudioForeground);
    auto* multi = Find<QAbstractButton>(kAudioMultiColour);
    QWidget* preview = Control(QLatin1String(kAudioPreview));
    if (modes == nullptr || background == nullptr || foreground == nullptr || multi == nullptr || preview == nullptr) {
        DebugWrite(kGetAudioError);
        if (error != nullptr)
            *error = QLatin1String(kGetAudioError);
        return std::nullopt;
    }
    // Starts from the stored setting, so the colour of the side not being edited is kept.
    AudioLightSetting setting = audio_;
    if (modes->currentIndex() >= 0)
        setting.audioMode = static_cast<uint8_t>(modes->currentIndex());
    setting.sevenColor = multi->isChecked() ? 1 : 0;
    // Background only when it is checked: if both options are checked, the side not stored before
    // wins (stored 1 gives background, stored 0 gives foreground); with neither checked the
    // foreground is chosen.
    const bool toBackground = background->isChecked() && (audio_.colorType == 1 || !foreground->isChecked());
    setting.colorType = toBackground ? 0 : 1;
    // The colour is read from the preview's property, which ShowAudioFields set, and goes only
    // into the side just chosen.
    if (takeColour) {
        const quint32 rgb = SwatchColour(preview);
        const auto red = static_cast<uint8_t>(rgb >> 16);
        const auto green = static_cast<uint8_t>(rgb >> 8);
        const auto blue = static_cast<uint8_t>(rgb);
        if (setting.colorType == 1) {
            setting.fgRed = red;
            setting.fgGreen = green;
            setting.fgBlue = blue;
        } else {
            setting.bkRed = red;
            setting.bkGreen = green;
            setting.bkBlue = blue;
        }
    }
    // Stored, so the next read or show starts from this result.
    audio_ = setting;
    return setting;
}

std::optional<quint32> CLightControlUI::GetLightAudioColor(QString* error) const
{
    // All three audio fields must exist before any is read; a missing one is logged and reported,
    // and no colour is returned.
    for (const char* name : kAudioFields) {
        if (Find<QLineEdit>(name) == nullptr) {
            DebugWrite(kAudioColourError);
            if (error != nullptr)
                *error = QLatin1String(kAudioColourError);
            return std::nullopt;
        }
    }
    return FieldColour(kAudioFields[0], kAudioFields[1], kAudioFields[2]);
}

void CLightControlUI::CommitAudioColourField(QLineEdit* field)
{
    if (field == nullptr)
        return;
    // Clamped, then all three fields are read and shown again along with the palette and preview.
    ClampedField(field);
    if (const std::optional<quint32> colour = GetLightAudioColor())
        ShowAudioFields(*colour);
}

void CLightControlUI::TakeAudioPaletteColour()
{
    // Without the audio palette nothing changes; its alpha is dropped.
    if (const auto* palette = Find<ui::CColorPaletteUI>(kAudioPalette))
        ShowAudioFields(palette->GetSelectArgb() & 0xFFFFFFU);
}

bool CLightControlUI::TakeAudioColorOption(int n)
{
    QWidget* swatch = Control(QLatin1String(kAudioSwatchPrefix) + QString::number(n));
    // False for a swatch number the audio page does not have.
    if (swatch == nullptr)
        return false;
    ShowAudioFields(SwatchColour(swatch));
    return true;
}

// --- a lighting program in control -----------------------------------------------------------------

void CLightControlUI::ShowControllingProgram(const QString& program)
{
    auto* line = findChild<QWidget*>(QLatin1String(kProgramLineName));
    // An empty program with no line yet creates nothing.
    if (line == nullptr) {
        if (program.isEmpty())
            return;
        // Made when first needed: most panels never show it.
        line = new QWidget(this);
        line->setObjectName(QLatin1String(kProgramLineName));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(line);
        ui::SetControlText(caption, QStringLiteral("light_sdk_program_text"));
        auto* name = new QLabel(line);
        name->setObjectName(QStringLiteral("light_sdk_program_name"));
        row->addWidget(caption);
        row->addWidget(name, 1);
        // On top of the effect column; a panel laid out as one column takes it on top of that.
        auto* column = findChild<QBoxLayout*>(QStringLiteral("light_left_layout"));
        if (column == nullptr)
            column = qobject_cast<QVBoxLayout*>(layout());
        if (column != nullptr)
            column->insertWidget(0, line);
    }
    if (auto* name = line->findChild<QLabel*>(QStringLiteral("light_sdk_program_name")))
        ui::SetControlPlainText(name, program);
    // An empty program hides the line but keeps it for the next program.
    line->setVisible(!program.isEmpty());
}

} // namespace t47
