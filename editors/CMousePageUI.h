#pragma once
// The mouse's page: the settings views of "mouse_device_seting_layout" (the picture with its
// "key_N" buttons, zone markers "light_N", LEDs "light_0_N" and logo, and the list of what each
// button does), the DPI stage rows, report rate and pointer settings, and the panels, bound to a
// CBrevantoMouseDevice.

#include "devices/MousePageView.h"
#include "editors/CDevicePageUI.h"

#include <optional>

class QAbstractButton;
class QLineEdit;
class QSlider;

namespace t47 {

class CShootControlUI;

class CMousePageUI : public DevicePageWith<MousePageView>
{
    Q_OBJECT

  public:
    static constexpr char kClassName[] = "BrevantoMouseDevice";
    static constexpr char kSettingsLayoutName[] = "mouse_device_seting_layout";
    static constexpr char kSettingsOptionsName[] = "mouse_option_layout";
    static constexpr char kPictureName[] = "mouse_device_key_light";
    static constexpr char kKeySummaryName[] = "device_setkeyinfo_list";
    static constexpr char kTipName[] = "device_tishi_info";
    static constexpr char kKeyPanelName[] = "KeySetControlItem";
    static constexpr int kStageCount = 5;
    static constexpr int kReportRateCount = 5;

    explicit CMousePageUI(QWidget* parent = nullptr);

    QString GetClass() const override { return QLatin1String(kClassName); }
    int PageKind() const override { return 2; }

    // --- picture ----------------------------------------------------------------------------
    bool HasKeyArea() const override;
    bool HasLogoButton() const override { return LogoButton() != nullptr; }
    void PaintPictureLed(int index, LightColor colour) override;
    void PaintLogo(LightColor colour) override;
    void SetLogoTip(const std::string& title, const std::string& text) override;
    std::string Translate(const std::string& key) const override;

    // --- panels -----------------------------------------------------------------------------
    void BindPanels(const MousePanelSetup& setup) override;
    void ShowLightSetting(const LightSetting& setting) override
    {
        lightSetting_ = setting;
        ShowLightOnPanel(setting);
    }
    void ShowKeySummary(const std::vector<KeyAssignmentEntry>& keys) override;
    /// The key summary names macros by these names from now on.
    void ShowMacroNames(const std::vector<std::string>& names) override;
    /// The recoil panel ("ShootControlItem"); nullptr when the layout has none.
    CShootControlUI* ShootPanel() const;
    /// The recoil panel if it has been built, else nullptr.
    CShootControlUI* BuiltShootPanel() const;
    void ShowKeyPanel(const std::optional<KeyAssignment>& assignment) override;
    /// The tip ("click a button on the picture") belongs to the key page: it goes from every
    /// other page and stays on that one.
    void HideDeviceTip() override;
    void ShowFunctionPages(int functionPage, int keyFunctionPage) override;
    int SettingsPageCount() const override;
    void ShowSettingsTab(int page, int option) override;

    // --- DPI stage rows ---------------------------------------------------------------------
    void SetStageRange(int stage, int highestStep, int highestDpi) override;
    void SetStageRow(int stage, bool on) override;
    bool IsStageChecked(int stage) const override;
    bool IsStageCheckEnabled(int stage) const override;
    void SetStageCheckEnabled(int stage, bool enabled) override;
    void ShowStage(int stage, const StageDisplay& display) override;
    std::optional<int> StageSliderValue(int stage) const override;
    std::string StageEditText(int stage) const override;

    // --- report rate and pointer settings ---------------------------------------------------
    void ShowReportRate(int option) override;
    void ShowPointerSpeed(int value) override;
    int PointerSpeed() const override;
    void ShowPointerPrecision(bool on) override;
    bool PointerPrecision() const override;
    void ShowScrollPage(bool on) override;
    bool ScrollPage() const override;
    void ShowScrollLines(int value) override;
    int ScrollLines() const override;
    void ShowDoubleClickTime(int value) override;
    int DoubleClickTime() const override;

    // --- what the panels are given ----------------------------------------------------------
    const std::optional<MousePanelSetup>& PanelSetup() const { return setup_; }
    const LightSetting& LastLightSetting() const { return lightSetting_; }
    const std::optional<KeyAssignment>& LastKeyAssignment() const { return keyAssignment_; }

  protected:
    QString PictureName() const override { return QLatin1String(kPictureName); }
    /// Every selection panel of the settings views.
    QList<QWidget*> PicturePanels() const override;
    void BindBuiltPanel(QWidget* panel) override;

  private:
    /// The key panel takes the page's kind and the macro names, and waits until a button is
    /// chosen; the recoil panel takes its folders and reads its files. Both once the panels are
    /// bound (BindPanels).
    void BindKeyPanel(CKeySetControlUI& panel);
    void BindShootPanel(CShootControlUI& panel);
    /// Shows the tip on the key page only; its room stays when hidden, so the picture above it
    /// does not move between the pages.
    void ShowTipForPage();
    bool keyPageShown_ = false;
    ui::CDeviceKeyButtonUI* LogoButton() const;
    QAbstractButton* StageCheck(int stage) const;
    QSlider* StageSlider(int stage) const;
    QLineEdit* StageEdit(int stage) const;
    int SliderValue(const char* name) const;
    bool Checked(const char* name) const;

    std::optional<MousePanelSetup> setup_;
    LightSetting lightSetting_;
    std::optional<KeyAssignment> keyAssignment_;
    std::vector<KeyAssignmentEntry> summaryKeys_; ///< worded again when the language changes
};

} // namespace t47
