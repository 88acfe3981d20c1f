#pragma once
// The page of one device: the root control of the kind's page layout. It owns the device object
// (the model) and shows what the device asks through its page-view interface: the lights of the
// device picture, the function pages, the profile bar and, for each kind, its own controls. The
// kinds derive through DevicePageWith, which routes the device's view calls to the code here.

#include "devices/CBrevantoUSBDevice.h"
#include "profiles/DefaultLightTable.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace t47 {

namespace ui {
class CDeviceKeyButtonUI;
}

class CDeviceOptionUI;
class CDeviceProfileUI;
class CKeySetControlUI;
class CLightControlUI;
class CMacroControlUI;
class CMpDevicePowerUI;

class CDevicePageUI : public QWidget
{
    Q_OBJECT

  public:
    static constexpr char kFunctionSwitchName[] = "device_function_switch";
    static constexpr char kKeyFunctionSwitchName[] = "device_key_function_switch";
    static constexpr char kProfileBarName[] = "DeviceProfileItem";
    static constexpr char kKeyPanelName[] = "KeySetControlItem";
    /// Controls of a page layout whose text is not a language key (key names, rates, numbers)
    /// carry it in this property; ApplyPlainTexts shows it as it is. The key caps of a picture
    /// are such texts: they are the legends printed on the device's keys, the same in every
    /// language, while the translated key names ("keyboard_key_…") show in their tool tips and in
    /// the key panel.
    static constexpr char kPlainTextProperty[] = "plaintext";

    explicit CDevicePageUI(QWidget* parent = nullptr);
    /// Releases the device's tab and power widget before the device goes, then the device.
    ~CDevicePageUI() override;

    /// The element name of the page's root in its layout ("BrevantoKeyboardDevice", …).
    virtual QString GetClass() const = 0;
    /// The device kind whose device the page shows (1, 2, 3 or 7).
    virtual int PageKind() const = 0;
    /// The page as the device sees it.
    virtual DevicePageView* PageView() = 0;
    /// Hands the page its device: the page owns it from now on and tells it how it is seen.
    /// Kinds add what their device needs before page creation configures it.
    virtual void SetDevice(std::unique_ptr<CBrevantoUSBDevice> device);
    CBrevantoUSBDevice* Device() const { return device_.get(); }

    /// Shows the texts the layout gives as plain texts. Page creation calls it once the layout
    /// is built.
    void ApplyPlainTexts();
    /// A panel that waited until first shown (or asked for) has been built: it gets its plain
    /// texts, its stacks' sizing and what the page would have given it at binding time.
    void PanelBuilt(QWidget* panel);

    /// The widgets of the device in the main window, released with the page.
    void SetDeviceWidgets(CDeviceOptionUI* tab, CMpDevicePowerUI* power);

    /// The profile bar of the page, nullptr when the layout has none.
    CDeviceProfileUI* ProfileBar() const;
    /// Gives the profile bar the device's kind and folders, loads the list, selects tab 1 and has
    /// the device take the selected profile. Once per page; false without a bar or a device.
    bool BindProfileBar();

    /// The key assignment panel of the page, nullptr when the layout has none. A panel still
    /// waiting to be shown is built first.
    CKeySetControlUI* KeyPanel() const;
    /// The key panel if it has been built, else nullptr.
    CKeySetControlUI* BuiltKeyPanel() const;
    /// The text a key button shows on the picture ("key_N"); empty without that button.
    QString KeyButtonText(int key) const;

    /// The macro editor of the page ("MacroControlItem"), nullptr when the layout has none. A
    /// panel still waiting to be shown is built first.
    CMacroControlUI* MacroPanel() const;
    /// The macro editor if it has been built, else nullptr.
    CMacroControlUI* BuiltMacroPanel() const;
    /// Gives the macro editor the device's folder and loads the macro list again, keeping the
    /// macro shown when it is still there; nothing while it records or while it waits to be built.
    void BindMacroPanel();
    /// The macro names the page words key assignments with changed (a macro added, renamed or
    /// deleted); the key panel's list is kept by its own calls.
    virtual void ShowMacroNames(const std::vector<std::string>& names) { (void)names; }

    /// The picture panel the tab repaints (the first one the page has).
    QWidget* PicturePanel() const;
    /// The picture's buttons by name ("key_N", "light_N", …), in tree order.
    QList<ui::CDeviceKeyButtonUI*> PictureButtons() const;
    ui::CDeviceKeyButtonUI* PictureButton(const QString& name) const;

    /// The audio-light values last shown (kept for the lighting panel).
    AudioLightValues AudioLight() const { return audioLight_; }

    /// The page's lighting panel ("LightControlItem"), nullptr when the layout has none.
    CLightControlUI* LightPanel() const;

  protected:
    /// Binds a panel built after the page was bound, as the kind binds it at binding time. The
    /// page binds the macro editor; kinds add their own panels.
    virtual void BindBuiltPanel(QWidget* panel);
    /// The picture panels of the page: the kind's named panel, else every selection panel.
    virtual QList<QWidget*> PicturePanels() const;
    /// Name of the kind's picture panel ("keyboard_device_key_light", …).
    virtual QString PictureName() const = 0;
    QWidget* Find(const QString& name) const;

    // --- the view calls every page answers the same way (DevicePageWith routes them) ---------
    std::vector<std::string> PictureNames() const;
    void PaintLight(int zone, LightColor colour);
    bool LightVisible(int zone) const;
    void ShowFunctions(int functionPage, int keyFunctionPage);
    /// The lighting panel shows the audio values too; reading takes them back from it.
    void ShowAudio(const AudioLightValues& values);
    AudioLightValues ReadAudio() const;
    /// Gives the lighting panel the page's kind and the device's effects (brightness and speed
    /// maxima 4 on every device).
    void BindLightPanel(const std::vector<LightEffectName>& effects);
    /// The lighting panel shows a setting.
    void ShowLightOnPanel(const LightSetting& setting);

    /// Shows a colour on a picture button (its light, brightness folded into the colour) and
    /// marks the picture for the next repaint. Unchanged colours cost nothing.
    void PaintButton(ui::CDeviceKeyButtonUI* button, LightColor colour);

  private:
    std::unique_ptr<CBrevantoUSBDevice> device_;
    QPointer<CDeviceOptionUI> tab_;
    QPointer<CMpDevicePowerUI> power_;
    bool profileBarBound_ = false;
    AudioLightValues audioLight_{};
    mutable QHash<QString, QPointer<ui::CDeviceKeyButtonUI>> buttons_; // lower-case name → button
    mutable bool buttonsIndexed_ = false;
    /// "light_N" by zone N, filled as the frames ask for them.
    /// The light button of each zone as last looked up; `found` tells a zone without a button
    /// (null, known) from one whose button has gone since (null, look again).
    struct LightButtonSlot
    {
        QPointer<ui::CDeviceKeyButtonUI> button;
        bool looked = false;
        bool found = false;
    };
    mutable std::vector<LightButtonSlot> lightButtons_;
    ui::CDeviceKeyButtonUI* LightButton(int zone) const;
};

/// Implements the device's view interface `View` on a page by routing the calls every page
/// answers alike to CDevicePageUI. The kind's page derives from it and adds the rest of `View`.
template <class View> class DevicePageWith : public CDevicePageUI, public View
{
  public:
    using CDevicePageUI::CDevicePageUI;

    DevicePageView* PageView() override { return this; }
    std::vector<std::string> PictureButtonNames() const override { return PictureNames(); }
    void PaintLightButton(int zone, LightColor colour) override { PaintLight(zone, colour); }
    bool LightButtonVisible(int zone) const override { return LightVisible(zone); }
    void ShowFunctionPages(int functionPage, int keyFunctionPage) override
    {
        ShowFunctions(functionPage, keyFunctionPage);
    }
    void ShowAudioLight(const std::array<int, 3>& values) override { ShowAudio(values); }
    std::array<int, 3> ReadAudioLight() const override { return ReadAudio(); }
};

} // namespace t47
