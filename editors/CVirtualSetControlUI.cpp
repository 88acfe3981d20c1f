/*
 * Shows the headset's surround state in a switch it finds by object name, reads that state back,
 * and shows either the switch's card or a notice depending on whether surround is available.
 */
#include "editors/CVirtualSetControlUI.h"

#include "editors/PageControls.h"

#include <QAbstractButton>

namespace t47 {
namespace {

using pagecontrols::FindAs;

constexpr QLatin1String kSurroundOption{"6533_virtual_option"};
constexpr QLatin1String kNotice{"virtual_audio_notice"};
constexpr QLatin1String kCard{"virtual_card"};

} // namespace

CVirtualSetControlUI::CVirtualSetControlUI(QWidget* parent) : QWidget(parent)
{
    // Without this attribute a plain QWidget subclass does not paint a background set by a style
    // sheet.
    setAttribute(Qt::WA_StyledBackground);
}

CVirtualSetControlUI::~CVirtualSetControlUI() = default;

void CVirtualSetControlUI::ShowSurround(bool on)
{
    pagecontrols::SetChecked(FindAs<QAbstractButton>(this, kSurroundOption), on);
}

bool CVirtualSetControlUI::IsSurroundChecked() const
{
    const QAbstractButton* option = FindAs<QAbstractButton>(this, kSurroundOption);
    // When the switch cannot be found, this reads as surround off rather than failing.
    return option != nullptr && option->isChecked();
}

void CVirtualSetControlUI::ShowSurroundAvailable(bool available)
{
    if (QWidget* notice = FindAs<QWidget>(this, kNotice))
        notice->setVisible(!available);
    // A switch that cannot change anything is not offered; the notice says why.
    if (QWidget* card = FindAs<QWidget>(this, kCard))
        card->setVisible(available);
}

} // namespace t47
