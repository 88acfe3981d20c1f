#pragma once
// The headset's voice changer panel: the switch and the four effects. A view: the headset fills
// it; nothing set from here raises an event.

#include "devices/HeadsetPageView.h"

#include <QWidget>

namespace t47 {

class CMagicControlUI : public QWidget, public HeadsetVoiceChangerView
{
    Q_OBJECT

  public:
    static constexpr char kClassName[] = "MagicControl";
    static constexpr int kEffects = 4;

    explicit CMagicControlUI(QWidget* parent = nullptr);
    ~CMagicControlUI() override;

    void SetDeviceKind(int kind) override { kind_ = kind; }
    void ShowVoiceChangerEnabled(bool on) override;
    void EnableVoiceChangerOptions(bool on);
    bool IsVoiceChangerChecked() const override;
    void ShowVoiceChangerType(int type) override;
    int ShownType() const { return shownType_; }
    /// Without the voice changer the notice shows and the switch and effects are disabled.
    void ShowAvailable(bool available) override;

  private:
    int kind_ = 0;
    int shownType_ = 0;
    bool available_ = true;
};

} // namespace t47
