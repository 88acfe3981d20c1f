/*
 * Gives the mouse pad its first-contact sequence: the information block, then the profile files
 * and lighting, then the name lists and lighting panel, then the light thread; the destructor
 * stops the workers.
 */
#include "devices/CBrevantoMousePadDevice.h"

#include "profiles/DeviceKinds.h"

namespace t47 {

CBrevantoMousePadDevice::CBrevantoMousePadDevice(HidBackend& backend)
    : MousePadLightingDevice(backend, kKindMousePad)
{
}

CBrevantoMousePadDevice::~CBrevantoMousePadDevice()
{
    StopWorkers();
}

void CBrevantoMousePadDevice::Attach()
{
    ReadInfo();
    ReloadProfile();
    RefreshPanel();
    StartLightThread();
}

int CBrevantoMousePadDevice::ReloadProfile()
{
    LoadProfileFiles();
    LoadLightState();
    return 1;
}

void CBrevantoMousePadDevice::RefreshPanel()
{
    LoadNameLists();
    if (MousePadPageView* page = PadPage())
        page->ShowLightSetting(GetLightSetting());
}

} // namespace t47
