#pragma once
// The device page layouts name their panels by element ("DeviceProfileUI", "LightSetControlUI",
// …); each stands for the control tree of a layout file of its own. While a page is built those
// elements become hosts, and once the page is complete each host is replaced by the tree of its
// layout file (built and translated once, like any layout). A panel whose layout the skin does not
// have yet stays a host that shows the panel's title and what it is for.
// Panels that wait behind another page of their stack (the key panel behind the lighting panel,
// the macro editor behind the main page) are large and many users never open them: those may stay
// hosts until their page is first shown or their panel is asked for. Every widget of a panel costs
// its memory and its style-sheet state as soon as it exists, whether it is ever seen or not.

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

namespace t47 {

namespace ui {
class CPaintManagerUI;
}

struct PanelElement
{
    const char* element; ///< element name in the page layouts
    const char* layout;  ///< the panel's layout file
    const char* titleKey;
    const char* hintKey;
    bool buildWhenShown = false; ///< may wait, as a page of its stack, until first shown
};

inline constexpr char kKeyPanelElement[] = "KeySetControlUI";
inline constexpr char kMacroPanelElement[] = "MacroSetControlUI";
inline constexpr char kShootPanelElement[] = "ShootKeySetControlUI";

inline constexpr std::array<PanelElement, 8> kPanelElements = {{
    {"DeviceProfileUI", "XML\\CustomControlXML\\DeviceProfile.xml", "panel_profile_title",
     "panel_profile_hint"},
    {"LightSetControlUI", "XML\\CustomControlXML\\LightControl.xml", "panel_light_title", "panel_light_hint"},
    {kKeyPanelElement, "XML\\CustomControlXML\\KeySetControl.xml", "panel_key_title", "panel_key_hint",
     true},
    {kMacroPanelElement, "XML\\CustomControlXML\\MacroControl.xml", "panel_macro_title", "panel_macro_hint",
     true},
    {kShootPanelElement, "XML\\CustomControlXML\\ShootControl.xml", "panel_shoot_title",
     "panel_shoot_hint", true},
    {"Voice6533SetControlUI", "XML\\CustomControlXML\\Voice6533Control.xml", "panel_voice_title",
     "panel_voice_hint"},
    {"MagicSetControlUI", "XML\\CustomControlXML\\MagicControl.xml", "panel_magic_title", "panel_magic_hint"},
    {"VirtualSetControlUI", "XML\\CustomControlXML\\VirtualSet.xml", "panel_virtual_title",
     "panel_virtual_hint"},
}};

/// Told the tree of a panel that was built when first shown or asked for.
using PanelBuiltHandler = std::function<void(QWidget* built)>;

/// Stands in a page for a panel until the panel's layout replaces it; without that layout it shows
/// the panel's title and hint.
class CPanelHostUI : public QWidget
{
    Q_OBJECT

  public:
    CPanelHostUI(const PanelElement& panel, QWidget* parent);

    const PanelElement& Panel() const { return panel_; }
    /// Shows the title and hint (the panel's layout is not part of the skin).
    void ShowPlaceholder();

    /// Waits, as a page of its stack, until the stack shows it (or Build is called), then puts the
    /// panel's tree in its place and tells `built` about it.
    void WaitUntilShown(ui::CPaintManagerUI* manager, PanelBuiltHandler built);
    bool Waiting() const { return waiting_; }
    /// Builds the waiting panel now. Returns its tree; nullptr when the host was not waiting or the
    /// panel's layout could not be built (the host then shows its placeholder).
    QWidget* Build();

  private:
    PanelElement panel_;
    bool waiting_ = false;
    ui::CPaintManagerUI* manager_ = nullptr;
    PanelBuiltHandler built_;
};

/// A host for a panel element name, nullptr for any other name.
QWidget* CreatePanelHost(const QString& name, QWidget* parent);

/// Replaces every panel host below `root` by its layout's tree (hooked to `manager`), or lets it
/// show its placeholder. Returns how many hosts were replaced. With `builtWhenShown`, the panels
/// that may wait and sit behind another page of their stack wait until shown (or asked for by
/// BuildWaitingPanel), and the handler is told when each is built.
int ExpandPanelHosts(QWidget* root, ui::CPaintManagerUI* manager, const PanelBuiltHandler& builtWhenShown = {});

/// Builds the waiting panel of `element` below `root`, if one waits. Returns the built tree or
/// nullptr.
QWidget* BuildWaitingPanel(const QWidget* root, const char* element);

} // namespace t47
