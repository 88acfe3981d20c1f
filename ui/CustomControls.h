#pragma once
// Registers the toolkit's controls with the control registry under their class names and their
// element names, so that layout files can name either.
//
//   class name                     element name
//   CCircleProgressUI              CircleProgress
//   CDeviceKeyButtonUI             DeviceKeyButton
//   CHandImgButtonUI               HandImgButton
//   CHandImgSelectButtonUI         HandImgSelectButton
//   CRedioMacroButtonUI            RedioMacroButton
//   CSelectPanelUI                 SelectPanel
//   CWndUI                         Wnd
//   CAudioRecordUI                 AudioRecord
//   CChartViewUI                   ChartView
//   CComboEditContainerElementUI   ComboEditContainerElement
//   CUpdateInfoListItemUI          UpdateInfoListItemUI
//   CCloudShareListItemUI          CloudShareListItem
//   CListUI                        List
//   CListContainerElementUI        ListContainerElement
//   CListLabelElementUI            ListLabelElement
//   CColorPaletteUI                ColorPalette

namespace t47::ui {

void RegisterCustomControls();

} // namespace t47::ui
