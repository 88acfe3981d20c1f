#pragma once
// What the mouse pad and the headset see of their page beside the picture every page has: the
// profile bar and the lighting panel, bound when the page is bound and shown the lighting in use.
// The Qt page implements it; every call comes from the UI thread.

#include "devices/DeviceViews.h"
#include "profiles/DefaultLightTable.h"
#include "profiles/ProfileRecords.h"

#include <string>
#include <vector>

namespace t47 {

namespace message {
/// To the main window after a state read: wParam the device's on-board profile slot, lParam 0.
constexpr int kPadProfileSlot = 0x0D00;
} // namespace message

/// The lists the pad and the headset read beside their profile: macro names
/// ("zelta_macro.config"), their light effects ("default_light.json": name, offered, firmware
/// code), area names and the names of the custom effects of their light library.
struct MousePadNameLists
{
    std::vector<std::string> macroNames;
    std::vector<LightEffectName> effects;
    std::vector<std::string> areaNames;
    std::vector<std::string> customLightNames;
    bool operator==(const MousePadNameLists&) const = default;
};

class MousePadPageView : public DevicePageView
{
  public:
    /// Sets up the profile bar ("DeviceProfileItem") and the lighting panel ("LightControlItem")
    /// for this device, with the lists just read.
    virtual void BindPanels(int deviceKind, const MousePadNameLists& names) = 0;
    /// The lighting panel shows a setting.
    virtual void ShowLightSetting(const LightSetting& setting) = 0;
};

} // namespace t47
