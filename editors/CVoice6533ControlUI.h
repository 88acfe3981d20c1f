#pragma once
// The headset's equaliser and microphone panel: thirteen equaliser choices (twelve presets and the
// custom equaliser), ten band sliders, the named custom equalisers, and the microphone and
// monitoring switches with their levels. A view: the headset fills it and reads it; nothing set
// from here raises an event.

#include "devices/HeadsetPageView.h"

#include <QWidget>

class QAbstractButton;
class QAbstractSlider;
class QButtonGroup;
class QComboBox;
class QLineEdit;

namespace t47 {

class CVoice6533ControlUI : public QWidget, public HeadsetEqualiserView
{
    Q_OBJECT

  public:
    static constexpr char kClassName[] = "Voice6533Control";
    static constexpr int kEqTypes = 13;
    static constexpr int kBands = 10;

    explicit CVoice6533ControlUI(QWidget* parent = nullptr);
    ~CVoice6533ControlUI() override;

    void SetDeviceKind(int kind) override { kind_ = kind; }
    void ShowEqType(int type) override;
    int ShownEqType() const { return shownType_; }
    void EnableCustomArea(bool on) override;
    void SetBandSlider(int band, int value) override;
    int GetBandSlider(int band) const override;
    void SetMicInOption(bool on) override;
    void SetMonitorOption(bool on) override;
    void SetMicInLevel(int level) override;
    int GetMicInLevel() const override;
    void SetMonitorLevel(int level) override;
    int GetMonitorLevel() const override;
    void ClearCustomNames() override;
    void AddCustomName(const std::string& name) override;
    void SelectCustom(int index) override;
    int GetCustomSelection() const override;
    std::string GetNameText() const override;
    /// Without the equaliser the notice shows and the equaliser's controls are disabled.
    void ShowEqualiserAvailable(bool available) override;
    int GetCustomCount() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    /// The band's gain above its slider.
    void ShowBandValue(int band);
    void BindBandValues();
    QAbstractButton* Option(const QString& name) const;
    QAbstractSlider* Slider(const QString& name) const;
    QComboBox* Names() const;
    QLineEdit* NameEdit() const;
    static void SetChecked(QAbstractButton* button, bool on);
    static void SetValue(QAbstractSlider* slider, int value);

    int kind_ = 0;
    int shownType_ = 0;
    bool bandValuesBound_ = false;
};

} // namespace t47
