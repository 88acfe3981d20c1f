// The settings window's switch for lighting programs: "Let lighting programs control these
// devices" with its port, kept as the program's choice, and a line saying whether the server
// listens or why it cannot.

#include "app/CSetWnd.h"
#include "app/SdkServerChoice.h"
#include "ui/CResourceManager.h"
#include "ui/LanguageText.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace t47 {

void CSetWnd::BindSdkServerControls()
{
    sdkServerCheck_ = FindControl<QCheckBox>(QStringLiteral("sdk_server_check"));
    sdkServerPort_ = FindControl<QSpinBox>(QStringLiteral("sdk_server_port"));
    sdkServerStatus_ = FindControl<QLabel>(QStringLiteral("sdk_server_status"));
    if (sdkServerCheck_ != nullptr)
        connect(sdkServerCheck_, &QCheckBox::toggled, this, [this] { OnSdkServerChoiceEdited(); });
    if (sdkServerPort_ != nullptr)
        connect(sdkServerPort_, &QSpinBox::editingFinished, this, [this] { OnSdkServerChoiceEdited(); });
    connect(&SdkServerChoiceNotifier::Instance(), &SdkServerChoiceNotifier::stateChanged, this,
            [this] { ShowSdkServerState(); });
}

void CSetWnd::ShowSdkServerChoice()
{
    const SdkServerChoice choice = LoadSdkServerChoice();
    // Showing the choice is not making one: nothing is written while the controls are filled.
    if (sdkServerCheck_ != nullptr) {
        const QSignalBlocker quiet(sdkServerCheck_);
        sdkServerCheck_->setChecked(choice.enabled);
    }
    if (sdkServerPort_ != nullptr) {
        const QSignalBlocker quiet(sdkServerPort_);
        sdkServerPort_->setValue(choice.port);
    }
    ShowSdkServerState();
}

void CSetWnd::OnSdkServerChoiceEdited()
{
    if (sdkServerCheck_ == nullptr || sdkServerPort_ == nullptr)
        return;
    SdkServerChoice choice;
    choice.enabled = sdkServerCheck_->isChecked();
    choice.port = sdkServerPort_->value();
    if (choice == LoadSdkServerChoice())
        return;
    SaveSdkServerChoice(choice);
    ShowSdkServerState();
}

void CSetWnd::ShowSdkServerState()
{
    if (sdkServerStatus_ == nullptr)
        return;
    const SdkServerChoiceNotifier& state = SdkServerChoiceNotifier::Instance();
    const ui::CResourceManager& texts = ui::CResourceManager::Instance();
    QString line;
    if (state.Listening())
        line = texts.GetText(QStringLiteral("set_sdk_server_listening_text")) + QStringLiteral(" 127.0.0.1:") +
               QString::number(state.Port());
    else if (!state.Problem().isEmpty())
        line = texts.GetText(QStringLiteral("set_sdk_server_failed_text")) + QStringLiteral(" ") + state.Problem();
    ui::SetControlPlainText(sdkServerStatus_, line);
    sdkServerStatus_->setVisible(!line.isEmpty());
}

} // namespace t47
