/*
 * Keeps one table of the editor widgets a layout can name. Each row pairs a class name and an
 * element name with a creator for that widget. RegisterEditorControls enters both names into the
 * control factory. CreateEditorControl matches a name against the table itself, ignoring case, and
 * hands any other name to the panel hosts.
 */
#include "editors/EditorControls.h"

#include "editors/CDeviceOptionUI.h"
#include "editors/CDeviceProfileUI.h"
#include "editors/CKeySetControlUI.h"
#include "editors/CMagicControlUI.h"
#include "editors/CRecoilPatternUI.h"
#include "editors/CShootControlUI.h"
#include "editors/CVirtualSetControlUI.h"
#include "editors/CVoice6533ControlUI.h"
#include "editors/CKeyboardPageUI.h"
#include "editors/CLightControlUI.h"
#include "editors/CMousePadPageUI.h"
#include "editors/CMousePageUI.h"
#include "editors/CMpDevicePowerUI.h"
#include "editors/PanelHosts.h"
#include "ui/CControlFactory.h"

#include <array>

namespace t47 {
namespace {

// One widget a layout can name, either by its class name or by its element name.
struct EditorControl
{
    const char* className;
    const char* elementName;
    ui::ControlCreator create;
};

// The lambda captures nothing, so each Control type gets a single creator that builds the widget
// under `parent`.
template <class Control> ui::ControlCreator Creator()
{
    return [](QWidget* parent) -> QWidget* { return new Control(parent); };
}

const std::array<EditorControl, 14>& EditorControlTable()
{
    // The function-local static is built once, on the first call, and is shared by registration
    // and lookup.
    static const std::array<EditorControl, 14> table = {{
        {"CDeviceOptionUI", CDeviceOptionUI::kClassName, Creator<CDeviceOptionUI>()},
        {"CMpDevicePowerUI", CMpDevicePowerUI::kClassName, Creator<CMpDevicePowerUI>()},
        {"CDeviceProfileUI", CDeviceProfileUI::kClassName, Creator<CDeviceProfileUI>()},
        {"CBrevantoKeyboardDevice", CKeyboardPageUI::kClassName, Creator<CKeyboardPageUI>()},
        {"CBrevantoMouseDevice", CMousePageUI::kClassName, Creator<CMousePageUI>()},
        {"CBrevantoMousePadDevice", CMousePadPageUI::kClassName, Creator<CMousePadPageUI>()},
        {"CBrevantoHS6533Device", CHeadsetPageUI::kClassName, Creator<CHeadsetPageUI>()},
        {"CKeySetControlUI", CKeySetControlUI::kClassName, Creator<CKeySetControlUI>()},
        {"CVoice6533ControlUI", CVoice6533ControlUI::kClassName, Creator<CVoice6533ControlUI>()},
        {"CMagicControlUI", CMagicControlUI::kClassName, Creator<CMagicControlUI>()},
        {"CLightControlUI", CLightControlUI::kClassName, Creator<CLightControlUI>()},
        {"CShootControlUI", CShootControlUI::kClassName, Creator<CShootControlUI>()},
        {"CRecoilPatternUI", CRecoilPatternUI::kClassName, Creator<CRecoilPatternUI>()},
        {"CVirtualSetControlUI", CVirtualSetControlUI::kClassName, Creator<CVirtualSetControlUI>()},
    }};
    return table;
}

} // namespace

void RegisterEditorControls()
{
    ui::CControlFactory& factory = ui::CControlFactory::Instance();
    for (const EditorControl& control : EditorControlTable()) {
        // Both names share the same creator, so a layout may use either one.
        factory.RegisterControl(QLatin1String(control.className), control.create);
        factory.RegisterControl(QLatin1String(control.elementName), control.create);
    }
}

QWidget* CreateEditorControl(const QString& name, QWidget* parent)
{
    for (const EditorControl& control : EditorControlTable()) {
        // Matching ignores case, so "shootcontrol" finds CShootControlUI through its element name.
        // The first matching row in table order wins.
        if (name.compare(QLatin1String(control.className), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String(control.elementName), Qt::CaseInsensitive) == 0)
            return control.create(parent);
    }
    // Names that are not in the table get whatever the panel hosts build for them.
    return CreatePanelHost(name, parent);
}

} // namespace t47
