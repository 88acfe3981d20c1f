#pragma once
// The editors' controls by the names layout files use for them, class name and element name:
//
//   class name               element name
//   CDeviceOptionUI          DeviceOption
//   CMpDevicePowerUI         MpDevicePower
//   CDeviceProfileUI         DeviceProfile
//   CBrevantoKeyboardDevice  BrevantoKeyboardDevice   (the keyboard's page)
//   CBrevantoMouseDevice     BrevantoMouseDevice      (the mouse's page)
//   CBrevantoMousePadDevice  BrevantoMousePadDevice   (the mouse pad's page)
//   CBrevantoHS6533Device    BrevantoHS6533Device     (the headset's page)
//   CKeySetControlUI         KeySetControl            (the key assignment panel)
//   CLightControlUI          LightControl             (the lighting panel)
//   CShootControlUI          ShootControl             (the mouse's recoil panel)
//   CRecoilPatternUI         RecoilPattern            (a weapon's picture on the recoil panel)
//   CVirtualSetControlUI     VirtualSetControl        (the headset's 7.1 surround panel)
//
// A page created from a layout has no device yet; BuildDevicePage gives it one.

#include <QString>

class QWidget;

namespace t47 {

/// Registers the controls above with the toolkit's control registry.
void RegisterEditorControls();

/// The create-control callback for the device page layouts: the controls above and the hosts of
/// the panels' layouts (PanelHosts.h); nullptr for any other name.
QWidget* CreateEditorControl(const QString& name, QWidget* parent);

} // namespace t47
