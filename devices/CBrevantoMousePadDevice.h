#pragma once
// The model of the lighted mouse pad (with its USB hub and phone charger). Its configuration is
// its lighting: the profile's lighting goes to the pad as one state block, the pad's active
// on-board slot and state are read back when the pad asks for a sync, and the picture of the pad
// previews the effect. The charger's state reaches the power widget through the base.

#include "devices/MousePadLightingDevice.h"
#include "profiles/CBasicProfiledata.h"

namespace t47 {

class CBrevantoMousePadDevice : public MousePadLightingDevice
{
  public:
    explicit CBrevantoMousePadDevice(HidBackend& backend);
    ~CBrevantoMousePadDevice() override;

    const char* GetClass() const override { return "BrevantoMousePadDevice"; }
    /// First contact: the information block, the profile, the panels, the light thread.
    void Attach() override;
    /// The profile files, then the lighting from them. Result 1.
    int ReloadProfile() override;
    /// The name lists, then the lighting panel shows the current setting.
    void RefreshPanel() override;

    CBasicProfiledata& Profile() override { return profile_; }
    const CBasicProfiledata& Profile() const override { return profile_; }

  private:
    CBasicProfiledata profile_;
};

} // namespace t47
