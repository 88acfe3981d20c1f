// The headset's sound, voice changer and 7.1 surround panels: their events reach the headset's
// operations.
// Values the headset shows in the panels raise no events, so only the user's changes arrive here.

#include "app/CMainWnd.h"

#include "devices/CBrevantoHS6533Device.h"
#include "ui/NotifyTypes.h"

#include <QAbstractButton>
#include <QSignalBlocker>

namespace t47 {
namespace {

// Routes the headset panels' notifications to the current device, but only when it is a
// CBrevantoHS6533Device; for any other device every handler returns at once. Each handler filters
// by notification type and sender name before it calls the headset. Most calls pass no value, and
// the indexed handlers pass only the index. In a one-of-many row, unchecking the option already
// chosen is undone here rather than sent on.
constexpr QLatin1String kNameTakenMessage{"message_text_5"};
constexpr QLatin1String kEqOptionPrefix{"6533_eq_option_"};
constexpr QLatin1String kMicInOption{"6533_MicIn_option"};
constexpr QLatin1String kMicInSlider{"6533_MicIn_slider"};
constexpr QLatin1String kMonitorOption{"6533_MicMoniter_option"};
constexpr QLatin1String kMonitorSlider{"6533_MicMoniter_slider"};
constexpr QLatin1String kSurroundOption{"6533_virtual_option"};

bool IsSliderChange(const ui::TNotifyUI& msg)
{
    // Both a finished change and a value reported while dragging count, so the headset follows a
    // slider while it moves.
    return msg.IsType(ui::notify::kValueChanged) || msg.IsType(ui::notify::kMoveValueChanged);
}

/// An option of a one-of-many row that the user clicked while it was chosen: it stays chosen.
void KeepChosen(const ui::TNotifyUI& msg)
{
    if (auto* option = qobject_cast<QAbstractButton*>(msg.sender.data())) {
        // The blocker stops re-checking the option from raising a second selection event.
        const QSignalBlocker quiet(option);
        option->setChecked(true);
    }
}

} // namespace

CBrevantoHS6533Device* CMainWnd::CurrentHeadset() const
{
    // Null when the current device is not this headset model.
    return dynamic_cast<CBrevantoHS6533Device*>(GetCurrentDevice());
}

void CMainWnd::OnEqualiserCommand(ui::TNotifyUI& msg)
{
    CBrevantoHS6533Device* headset = CurrentHeadset();
    if (headset == nullptr)
        return;
    if (msg.SenderIs(QLatin1String("custom_eq_name_combo"))) {
        // The name combo acts only on a picked item; its other events are ignored.
        if (msg.IsType(ui::notify::kItemSelect))
            headset->ApplyCustomEq();
        return;
    }
    if (!msg.IsType(ui::notify::kClick))
        return;
    if (msg.SenderIs(QLatin1String("hs_EQ_btn_save"))) {
        // Only a name clash is reported to the user; other save results show nothing.
        if (headset->SaveCustomEq() == CBrevantoHS6533Device::SaveEqResult::NameTaken)
            ShowMessage(kNameTakenMessage);
    } else if (msg.SenderIs(QLatin1String("hs_EQ_btn_delete"))) {
        headset->DeleteCustomEq();
    }
}

void CMainWnd::OnEqualiserIndexed(int index, ui::TNotifyUI& msg)
{
    CBrevantoHS6533Device* headset = CurrentHeadset();
    if (headset == nullptr)
        return;
    if (msg.senderName.startsWith(kEqOptionPrefix, Qt::CaseInsensitive)) {
        if (!msg.IsType(ui::notify::kSelectChanged))
            return;
        // A nonzero wParam means the option became chosen. Example: with eqType 3, unchecking
        // option 3 gives wParam 0 and the option is checked again; unchecking any other option
        // does nothing.
        if (msg.wParam != 0)
            headset->SelectEqType(index);
        else if (headset->HeadsetSettings().eqType == index)
            KeepChosen(msg);
        return;
    }
    // Any other sender that reports a slider change passes its index to SetEqBand.
    if (IsSliderChange(msg))
        headset->SetEqBand(index);
}

void CMainWnd::OnHeadsetControl(ui::TNotifyUI& msg)
{
    CBrevantoHS6533Device* headset = CurrentHeadset();
    if (headset == nullptr)
        return;
    // Senders not named in these branches are ignored.
    if (msg.IsType(ui::notify::kSelectChanged)) {
        if (msg.SenderIs(kMicInOption))
            headset->ToggleMicInMute();
        else if (msg.SenderIs(kMonitorOption))
            headset->ToggleMicMonitorMute();
        else if (msg.SenderIs(kSurroundOption))
            headset->SetSurroundEnabled();
    } else if (IsSliderChange(msg)) {
        if (msg.SenderIs(kMicInSlider))
            headset->SetMicInVolume();
        else if (msg.SenderIs(kMonitorSlider))
            headset->SetMicMonitorVolume();
    }
}

void CMainWnd::OnVoiceChangerIndexed(int index, ui::TNotifyUI& msg)
{
    CBrevantoHS6533Device* headset = CurrentHeadset();
    if (headset == nullptr || !msg.IsType(ui::notify::kSelectChanged))
        return;
    // Same rule as the equaliser options, checked against magicType.
    if (msg.wParam != 0)
        headset->SelectVoiceChanger(index);
    else if (headset->HeadsetSettings().magicType == index)
        KeepChosen(msg);
}

void CMainWnd::OnVoiceChangerControl(ui::TNotifyUI& msg)
{
    CBrevantoHS6533Device* headset = CurrentHeadset();
    if (headset != nullptr && msg.IsType(ui::notify::kSelectChanged))
        headset->SetVoiceChangerEnabled();
}

} // namespace t47
