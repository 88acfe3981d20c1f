#pragma once
// The device page layouts name their panels by element ("DeviceProfileUI", "LightSetControlUI",
// …); each stands for the control tree of a layout file of its own. While a page is built those
// elements become hosts, and once the page is complete each host is replaced by the tree of its
// layout file (built and translated once, like any layout). A panel whose layout the skin does not
// have yet stays a host that shows the panel's title and what it is for.

#include <QString>
#include <QWidget>

#include <array>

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
};

inline constexpr std::array<PanelElement, 8> kPanelElements = {{
    {"DeviceProfileUI", "XML\\CustomControlXML\\DeviceProfile.xml", "panel_profile_title",
     "panel_profile_hint"},
    {"LightSetControlUI", "XML\\CustomControlXML\\LightControl.xml", "panel_light_title", "panel_light_hint"},
    {"KeySetControlUI", "XML\\CustomControlXML\\KeySetControl.xml", "panel_key_title", "panel_key_hint"},
    {"MacroSetControlUI", "XML\\CustomControlXML\\MacroControl.xml", "panel_macro_title", "panel_macro_hint"},
    {"ShootKeySetControlUI", "XML\\CustomControlXML\\ShootControl.xml", "panel_shoot_title",
     "panel_shoot_hint"},
    {"Voice6533SetControlUI", "XML\\CustomControlXML\\Voice6533Control.xml", "panel_voice_title",
     "panel_voice_hint"},
    {"MagicSetControlUI", "XML\\CustomControlXML\\MagicControl.xml", "panel_magic_title", "panel_magic_hint"},
    {"VirtualSetControlUI", "XML\\CustomControlXML\\VirtualSet.xml", "panel_virtual_title",
     "panel_virtual_hint"},
}};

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

  private:
    PanelElement panel_;
};

/// A host for a panel element name, nullptr for any other name.
QWidget* CreatePanelHost(const QString& name, QWidget* parent);

/// Replaces every panel host below `root` by its layout's tree (hooked to `manager`), or lets it
/// show its placeholder. Returns how many hosts were replaced.
int ExpandPanelHosts(QWidget* root, ui::CPaintManagerUI* manager);

} // namespace t47
