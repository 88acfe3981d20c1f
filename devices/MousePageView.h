#pragma once
// What the mouse sees of its page. The Qt page implements it (beside the DevicePageView every
// page has); the mouse decides what to show and the page only puts it into its controls:
// the five DPI stage rows, the five report-rate options, the pointer, scroll and double-click
// controls, the settings tabs, the picture LEDs and logo, and the panels it hosts. Every call
// comes from the UI thread.

#include "devices/DeviceViews.h"
#include "profiles/DefaultLightTable.h"
#include "profiles/ProfileRecords.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace t47 {

/// Slider images of a DPI stage row: the active stage's thumb differs from the others'.
namespace mouseimages {
inline constexpr std::string_view kStageFore = "Control/SliderBar_BK1.png";
inline constexpr std::string_view kActiveStageThumb = "Control/SliderBar1_Thumb.png";
inline constexpr std::string_view kStageThumb = "Control/SliderBar2_Thumb.png";
} // namespace mouseimages

/// The lists the mouse reads beside its profile: macro names ("macro.config"), its light
/// effects ("default_light.json": name, offered, firmware code), area names and the names of the
/// custom effects of its light library.
struct MouseNameLists
{
    std::vector<std::string> macroNames;
    std::vector<LightEffectName> effects;
    std::vector<std::string> areaNames;
    std::vector<std::string> customLightNames;
};

/// What the page's panels are set up with when the page is bound.
struct MousePanelSetup
{
    std::filesystem::path profileFolder; ///< macro editor and recoil panel
    std::filesystem::path factoryFolder; ///< recoil panel: factory recoil files
    int currentKey = -1;                 ///< key panel
    MouseNameLists names;                ///< lighting panel, key panel
};

/// How one DPI stage row is shown.
struct StageDisplay
{
    int steps = 0; ///< slider position
    int dpi = 0;   ///< edit text: steps × DPI step
    std::string_view foreImage;
    std::string_view thumbImage; ///< hot and pushed thumbs use the same image
    bool operator==(const StageDisplay&) const = default;
};

class MousePageView : public DevicePageView
{
  public:
    // --- picture ----------------------------------------------------------------------------
    /// A picture panel of the settings layout holds device key buttons.
    virtual bool HasKeyArea() const = 0;
    /// A picture button whose text is "logo" exists.
    virtual bool HasLogoButton() const = 0;
    /// The picture LED "light_0_"`index`.
    virtual void PaintPictureLed(int index, LightColor colour) = 0;
    virtual void PaintLogo(LightColor colour) = 0;
    virtual void SetLogoTip(const std::string& title, const std::string& text) = 0;
    /// The current language's text for a key (the page's hidden "text_test" label).
    virtual std::string Translate(const std::string& key) const = 0;

    // --- panels -----------------------------------------------------------------------------
    /// Profile bar, lighting, macro, key and recoil panels, given this device.
    virtual void BindPanels(const MousePanelSetup& setup) = 0;
    virtual void ShowLightSetting(const LightSetting& setting) = 0;
    /// "device_setkeyinfo_list": one row per key, worded by the key-function catalogue.
    virtual void ShowKeySummary(const std::vector<KeyAssignmentEntry>& keys) = 0;
    /// Shows the key panel, with the key's current assignment when it has one.
    virtual void ShowKeyPanel(const std::optional<KeyAssignment>& assignment) = 0;
    /// Hides the label "device_tishi_info".
    virtual void HideDeviceTip() = 0;
    /// Page count of "mouse_device_seting_layout".
    virtual int SettingsPageCount() const = 0;
    /// Selects page `page` of "mouse_device_seting_layout" and, of the "OptionUI" children of
    /// "mouse_option_layout", only "mouse_device_seting_option_"`option`.
    virtual void ShowSettingsTab(int page, int option) = 0;

    // --- DPI stage rows (stage 0–4) -----------------------------------------------------------
    /// Ranges of "DPI_slider_"N (0 … highest step) and "DPI_edit_"N (0 … highest DPI).
    virtual void SetStageRange(int stage, int highestStep, int highestDpi) = 0;
    /// "DPI_layout_"N enabled and "DPI_enable_check_"N selected when `on`; both cleared otherwise.
    virtual void SetStageRow(int stage, bool on) = 0;
    virtual bool IsStageChecked(int stage) const = 0;
    virtual bool IsStageCheckEnabled(int stage) const = 0;
    virtual void SetStageCheckEnabled(int stage, bool enabled) = 0;
    virtual void ShowStage(int stage, const StageDisplay& display) = 0;
    /// Value of "DPI_slider_"N; nothing when the control is absent.
    virtual std::optional<int> StageSliderValue(int stage) const = 0;
    /// Text of "DPI_edit_"N.
    virtual std::string StageEditText(int stage) const = 0;

    // --- report rate and the pointer settings -----------------------------------------------
    /// Selects "polling_rate_option_"`option` (0–4) and unselects the others.
    virtual void ShowReportRate(int option) = 0;
    virtual void ShowPointerSpeed(int value) = 0; ///< "pointer_speed_slider"
    virtual int PointerSpeed() const = 0;
    virtual void ShowPointerPrecision(bool on) = 0; ///< "pointer_precision_check"
    virtual bool PointerPrecision() const = 0;
    virtual void ShowScrollPage(bool on) = 0; ///< "scrolls_page_check"
    virtual bool ScrollPage() const = 0;
    virtual void ShowScrollLines(int value) = 0; ///< "scroll_speed_slider"
    virtual int ScrollLines() const = 0;
    virtual void ShowDoubleClickTime(int value) = 0; ///< "double_click_slider"
    virtual int DoubleClickTime() const = 0;
};

} // namespace t47
