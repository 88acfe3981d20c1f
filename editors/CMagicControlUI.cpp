/*
 * Fills the voice changer panel's controls from the headset's state, looking each one up by object
 * name on every call, so a control absent from the layout is skipped. The options group is enabled
 * only while both the switch is on and the feature is available. The switch setter and
 * ShowAvailable both apply that rule, so either one can be called first.
 */
#include "editors/CMagicControlUI.h"

#include "editors/PageControls.h"

#include <QAbstractButton>
#include <QSignalBlocker>

namespace t47 {
namespace {

using pagecontrols::FindAs;
using pagecontrols::Numbered;

constexpr QLatin1String kEnableOption{"magic_enable_option"};
constexpr QLatin1String kOptionLayout{"magic_option_layout"};
constexpr char kEffectPrefix[] = "magic_option_";

void ShowChecked(QAbstractButton* button, bool on)
{
    if (button == nullptr)
        return;
    // Blocking the button's signals means a check set here reaches no connected slot as a toggle
    // or click.
    const QSignalBlocker quiet(button);
    button->setCheckable(true);
    button->setChecked(on);
}

} // namespace

CMagicControlUI::CMagicControlUI(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
}

CMagicControlUI::~CMagicControlUI() = default;

void CMagicControlUI::ShowVoiceChangerEnabled(bool on)
{
    ShowChecked(FindAs<QAbstractButton>(this, kEnableOption), on);
    EnableVoiceChangerOptions(on);
}

void CMagicControlUI::EnableVoiceChangerOptions(bool on)
{
    if (QWidget* options = FindAs<QWidget>(this, kOptionLayout))
        options->setEnabled(on && available_);
}

bool CMagicControlUI::IsVoiceChangerChecked() const
{
    const QAbstractButton* enable = FindAs<QAbstractButton>(this, kEnableOption);
    return enable != nullptr && enable->isChecked();
}

void CMagicControlUI::ShowVoiceChangerType(int type)
{
    // Effects are numbered 1 to kEffects, so type 0 or any out-of-range type unchecks all four
    // buttons; shownType_ keeps 0 to kEffects and falls back to 0 otherwise (for example -1 or 5
    // give 0).
    for (int effect = 1; effect <= kEffects; ++effect)
        ShowChecked(FindAs<QAbstractButton>(this, Numbered(kEffectPrefix, effect)), effect == type);
    shownType_ = type >= 0 && type <= kEffects ? type : 0;
}

void CMagicControlUI::ShowAvailable(bool available)
{
    available_ = available;
    if (QWidget* notice = FindAs<QWidget>(this, QLatin1String("magic_audio_notice")))
        notice->setVisible(!available);
    if (QWidget* enable = FindAs<QWidget>(this, kEnableOption))
        enable->setEnabled(available);
    // Re-applies the options' enabled state under the new availability, using whatever the switch
    // currently shows.
    EnableVoiceChangerOptions(IsVoiceChangerChecked());
}

} // namespace t47
