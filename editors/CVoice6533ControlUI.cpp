/*
 * Shows the headset's equaliser and microphone values in controls it looks up by object name on
 * every call, and reads them back. Each setter blocks the control's signals, so a value shown here
 * never looks like a user's choice to the window routing those signals. The gain labels above the
 * band sliders are connected lazily, on the first show or the first band value set. Getters return
 * a fallback value (−1 or 0) when their control is missing.
 */
#include "editors/CVoice6533ControlUI.h"

#include "editors/PageControls.h"
#include "ui/LanguageText.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace t47 {
namespace {

using pagecontrols::FindAs;
using pagecontrols::Numbered;

// The equaliser options are numbered from 1 to kEqTypes. The band sliders and their gain labels
// are numbered from 0 to kBands − 1.
constexpr char kEqOptionPrefix[] = "6533_eq_option_";
constexpr char kBandPrefix[] = "6533_eq_hz_slider_";
constexpr char kBandValuePrefix[] = "eq_band_value_";
constexpr QLatin1String kCustomArea{"custom_eq_option_layout"};
constexpr QLatin1String kNameCombo{"custom_eq_name_combo"};
constexpr QLatin1String kNameEdit{"custom_eq_name_edit"};
constexpr QLatin1String kMicInOption{"6533_MicIn_option"};
constexpr QLatin1String kMicInSlider{"6533_MicIn_slider"};
constexpr QLatin1String kMonitorOption{"6533_MicMoniter_option"};
constexpr QLatin1String kMonitorSlider{"6533_MicMoniter_slider"};
constexpr QLatin1String kEqualiserArea{"eq_area"};
constexpr QLatin1String kNotice{"voice_audio_notice"};

} // namespace

CVoice6533ControlUI::CVoice6533ControlUI(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
}

CVoice6533ControlUI::~CVoice6533ControlUI() = default;

QAbstractButton* CVoice6533ControlUI::Option(const QString& name) const
{
    return FindAs<QAbstractButton>(this, name);
}

QAbstractSlider* CVoice6533ControlUI::Slider(const QString& name) const
{
    return FindAs<QAbstractSlider>(this, name);
}

QComboBox* CVoice6533ControlUI::Names() const
{
    return FindAs<QComboBox>(this, kNameCombo);
}

QLineEdit* CVoice6533ControlUI::NameEdit() const
{
    return FindAs<QLineEdit>(this, kNameEdit);
}

void CVoice6533ControlUI::SetChecked(QAbstractButton* button, bool on)
{
    if (button == nullptr)
        return;
    // The window routes "selectchanged" from the toggled signal; a value shown is no user's choice.
    const QSignalBlocker quiet(button);
    // QAbstractButton::setChecked does nothing on a button that is not checkable, so the button is
    // made checkable first.
    button->setCheckable(true);
    button->setChecked(on);
}

void CVoice6533ControlUI::SetValue(QAbstractSlider* slider, int value)
{
    if (slider == nullptr)
        return;
    // The blocker lifts itself when it leaves scope, so the slider's signals are blocked only for
    // this one setValue.
    const QSignalBlocker quiet(slider);
    slider->setValue(value);
}

void CVoice6533ControlUI::ShowEqType(int type)
{
    // Type 0, or any type outside 1 to 13, leaves every option unchecked.
    for (int option = 1; option <= kEqTypes; ++option)
        SetChecked(Option(Numbered(kEqOptionPrefix, option)), option == type);
    // For example, type 14 and type −1 are both recorded as 0, while type 13 is recorded as 13.
    shownType_ = type >= 0 && type <= kEqTypes ? type : 0;
}

void CVoice6533ControlUI::EnableCustomArea(bool on)
{
    if (QWidget* area = FindAs<QWidget>(this, kCustomArea))
        area->setEnabled(on);
}

void CVoice6533ControlUI::SetBandSlider(int band, int value)
{
    // Binding happens first, so that the labels follow the slider from now on. Because SetValue
    // blocks valueChanged, the label is refreshed explicitly afterwards; without that it would
    // keep showing the old gain.
    BindBandValues();
    SetValue(Slider(Numbered(kBandPrefix, band)), value);
    ShowBandValue(band);
}

void CVoice6533ControlUI::ShowBandValue(int band)
{
    const QAbstractSlider* slider = Slider(Numbered(kBandPrefix, band));
    QWidget* label = FindAs<QWidget>(this, Numbered(kBandValuePrefix, band));
    if (slider == nullptr || label == nullptr)
        return;
    // The value is negated before formatting, so the label shows the typographic minus sign rather
    // than the hyphen that arg would print.
    const int value = slider->value();
    // The gain in dB, signed as on a mixing desk: "+7", "0", "−5".
    const QString text = value > 0 ? QStringLiteral("+%1").arg(value)
                                   : value < 0 ? QStringLiteral("\u2212%1").arg(-value) : QStringLiteral("0");
    ui::SetControlPlainText(label, text);
}

void CVoice6533ControlUI::BindBandValues()
{
    // The labels follow the sliders the user moves as well as the values the headset shows.
    if (bandValuesBound_ || Slider(Numbered(kBandPrefix, 0)) == nullptr)
        return;
    // The flag is set only once slider 0 exists. Until then, every show or band set tries again.
    bandValuesBound_ = true;
    for (int band = 0; band < kBands; ++band) {
        // A missing slider is skipped. Its label is still passed to ShowBandValue, which returns
        // early when either control is absent.
        if (QAbstractSlider* slider = Slider(Numbered(kBandPrefix, band)))
            connect(slider, &QAbstractSlider::valueChanged, this, [this, band] { ShowBandValue(band); });
        ShowBandValue(band);
    }
}

void CVoice6533ControlUI::showEvent(QShowEvent* event)
{
    // This covers a user who moves the sliders before the headset has set any band.
    BindBandValues();
    QWidget::showEvent(event);
}

int CVoice6533ControlUI::GetBandSlider(int band) const
{
    const QAbstractSlider* slider = Slider(Numbered(kBandPrefix, band));
    // −1 tells a missing slider apart from a real gain of 0.
    return slider != nullptr ? slider->value() : -1;
}

void CVoice6533ControlUI::SetMicInOption(bool on)
{
    SetChecked(Option(kMicInOption), on);
}

void CVoice6533ControlUI::SetMonitorOption(bool on)
{
    SetChecked(Option(kMonitorOption), on);
}

void CVoice6533ControlUI::SetMicInLevel(int level)
{
    SetValue(Slider(kMicInSlider), level);
}

int CVoice6533ControlUI::GetMicInLevel() const
{
    const QAbstractSlider* slider = Slider(kMicInSlider);
    // A missing slider reads as level 0.
    return slider != nullptr ? slider->value() : 0;
}

void CVoice6533ControlUI::SetMonitorLevel(int level)
{
    SetValue(Slider(kMonitorSlider), level);
}

int CVoice6533ControlUI::GetMonitorLevel() const
{
    const QAbstractSlider* slider = Slider(kMonitorSlider);
    return slider != nullptr ? slider->value() : 0;
}

void CVoice6533ControlUI::ClearCustomNames()
{
    if (QComboBox* names = Names()) {
        // Without the blocker, clearing would emit the combo's index-change signals as if the user
        // had picked something.
        const QSignalBlocker quiet(names);
        names->clear();
    }
}

void CVoice6533ControlUI::AddCustomName(const std::string& name)
{
    if (QComboBox* names = Names()) {
        const QSignalBlocker quiet(names);
        // A user's name, shown as typed: never looked up as a language key.
        const QString text = QString::fromStdString(name);
        // The name is also stored as the item's data, so the data matches the text the user sees.
        names->addItem(text, text);
    }
}

void CVoice6533ControlUI::SelectCustom(int index)
{
    if (QComboBox* names = Names()) {
        const QSignalBlocker quiet(names);
        // An index out of range clears the selection. For example, index 5 with three names gives
        // −1.
        names->setCurrentIndex(index >= 0 && index < names->count() ? index : -1);
    }
    // The name edit is cleared on every selection, so a half-typed name never carries over to
    // another equaliser.
    if (QLineEdit* edit = NameEdit())
        edit->clear();
}

int CVoice6533ControlUI::GetCustomSelection() const
{
    const QComboBox* names = Names();
    return names != nullptr ? names->currentIndex() : -1;
}

int CVoice6533ControlUI::GetCustomCount() const
{
    const QComboBox* names = Names();
    return names != nullptr ? names->count() : 0;
}

std::string CVoice6533ControlUI::GetNameText() const
{
    const QLineEdit* edit = NameEdit();
    // Surrounding spaces are dropped, so "  Bass  " becomes "Bass". A missing edit gives an empty
    // string.
    return edit != nullptr ? edit->text().trimmed().toStdString() : std::string();
}

void CVoice6533ControlUI::ShowEqualiserAvailable(bool available)
{
    if (QWidget* notice = FindAs<QWidget>(this, kNotice))
        notice->setVisible(!available);
    // The equaliser area is disabled, not hidden, so its controls stay visible but cannot be used.
    if (QWidget* area = FindAs<QWidget>(this, kEqualiserArea))
        area->setEnabled(available);
}

} // namespace t47
