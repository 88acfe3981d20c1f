/*
 * Adds each toolkit control to the control factory twice, once under its C++ class name and once
 * under its element name. Both names map to the same creator, so layout files can name either.
 */
#include "ui/CustomControls.h"

#include "ui/CAudioRecordUI.h"
#include "ui/CChartViewUI.h"
#include "ui/CCircleProgressUI.h"
#include "ui/CCloudShareListItemUI.h"
#include "ui/CColorPaletteUI.h"
#include "ui/CComboEditContainerElementUI.h"
#include "ui/CControlFactory.h"
#include "ui/CDeviceKeyButtonUI.h"
#include "ui/CHandImgButtonUI.h"
#include "ui/CHandImgSelectButtonUI.h"
#include "ui/CListContainerElementUI.h"
#include "ui/CListUI.h"
#include "ui/CRedioMacroButtonUI.h"
#include "ui/CSelectPanelUI.h"
#include "ui/CUpdateInfoListItemUI.h"
#include "ui/CWndUI.h"

namespace t47::ui {
namespace {

// The lambda captures nothing and only uses the template argument, so one creator per control type
// serves both names; for example Register<CWndUI>("CWndUI", "Wnd") lets a layout ask for either
// name and get a new CWndUI under the given parent.
template <class Control> void Register(const char* className, const char* elementName)
{
    const ControlCreator creator = [](QWidget* parent) -> QWidget* { return new Control(parent); };
    CControlFactory::Instance().RegisterControl(QLatin1String(className), creator);
    CControlFactory::Instance().RegisterControl(QLatin1String(elementName), creator);
}

} // namespace

void RegisterCustomControls()
{
    Register<CCircleProgressUI>("CCircleProgressUI", "CircleProgress");
    Register<CDeviceKeyButtonUI>("CDeviceKeyButtonUI", "DeviceKeyButton");
    Register<CHandImgButtonUI>("CHandImgButtonUI", "HandImgButton");
    Register<CHandImgSelectButtonUI>("CHandImgSelectButtonUI", "HandImgSelectButton");
    Register<CRedioMacroButtonUI>("CRedioMacroButtonUI", "RedioMacroButton");
    Register<CSelectPanelUI>("CSelectPanelUI", "SelectPanel");
    Register<CWndUI>("CWndUI", "Wnd");
    Register<CAudioRecordUI>("CAudioRecordUI", "AudioRecord");
    Register<CChartViewUI>("CChartViewUI", "ChartView");
    Register<CComboEditContainerElementUI>("CComboEditContainerElementUI", "ComboEditContainerElement");
    // For this control the element name keeps the UI suffix and differs from the class name only
    // by the leading C.
    Register<CUpdateInfoListItemUI>("CUpdateInfoListItemUI", "UpdateInfoListItemUI");
    Register<CCloudShareListItemUI>("CCloudShareListItemUI", "CloudShareListItem");
    Register<CListUI>("CListUI", "List");
    Register<CListContainerElementUI>("CListContainerElementUI", "ListContainerElement");
    Register<CListLabelElementUI>("CListLabelElementUI", "ListLabelElement");
    Register<CColorPaletteUI>("CColorPaletteUI", "ColorPalette");
}

} // namespace t47::ui
