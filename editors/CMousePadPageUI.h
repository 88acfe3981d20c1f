#pragma once
// The pages of the mouse pad and the headset: the device picture with its "light_N" LEDs, the
// profile bar and the panels, bound to a CBrevantoMousePadDevice or a CBrevantoHS6533Device.

#include "devices/HeadsetPageView.h"
#include "devices/MousePadPageView.h"
#include "editors/CDevicePageUI.h"

#include <optional>

namespace t47 {

/// What the pad and the headset pages share: the panels they bind and the lighting they show.
template <class View> class PadPageWith : public DevicePageWith<View>
{
  public:
    using DevicePageWith<View>::DevicePageWith;

    void BindPanels(int deviceKind, const MousePadNameLists& names) override
    {
        panelKind_ = deviceKind;
        names_ = names;
        this->BindProfileBar();
        this->BindLightPanel(names.effects);
    }
    void ShowLightSetting(const LightSetting& setting) override
    {
        lightSetting_ = setting;
        this->ShowLightOnPanel(setting);
    }

    /// What the panels are given.
    int PanelKind() const { return panelKind_; }
    const MousePadNameLists& NameLists() const { return names_; }
    const LightSetting& LastLightSetting() const { return lightSetting_; }

  private:
    int panelKind_ = 0;
    MousePadNameLists names_;
    LightSetting lightSetting_;
};

class CMousePadPageUI : public PadPageWith<MousePadPageView>
{
    Q_OBJECT

  public:
    static constexpr char kClassName[] = "BrevantoMousePadDevice";
    static constexpr char kPictureName[] = "mousepad_device_key_light";

    explicit CMousePadPageUI(QWidget* parent = nullptr) : PadPageWith<MousePadPageView>(parent) {}

    QString GetClass() const override { return QLatin1String(kClassName); }
    int PageKind() const override { return 3; }

  protected:
    QString PictureName() const override { return QLatin1String(kPictureName); }
};

class CHeadsetPageUI : public PadPageWith<HeadsetPageView>
{
    Q_OBJECT

  public:
    static constexpr char kClassName[] = "BrevantoHS6533Device";
    static constexpr char kPictureName[] = "hs6533_device_key_light";

    explicit CHeadsetPageUI(QWidget* parent = nullptr) : PadPageWith<HeadsetPageView>(parent) {}

    QString GetClass() const override { return QLatin1String(kClassName); }
    int PageKind() const override { return 7; }

    /// The panels built from their layouts; nullptr while the page has none.
    HeadsetEqualiserView* EqualiserPanel() override;
    HeadsetVoiceChangerView* VoiceChangerPanel() override;
    HeadsetSurroundView* SurroundPanel() override;

  protected:
    QString PictureName() const override { return QLatin1String(kPictureName); }
};

} // namespace t47
