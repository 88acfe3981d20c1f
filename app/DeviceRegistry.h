#pragma once
// The device objects of the window's pages, by kind, for the workers that walk them (synchronised
// lighting) as well as the UI thread. Pages are added on the UI thread while a worker may be
// reading, so the list is locked; devices are never removed while the window lives.

#include "service/SyncLighting.h"

#include <mutex>
#include <utility>
#include <vector>

namespace t47 {

class DeviceRegistry final : public SyncDeviceLists
{
  public:
    /// `kind`: 1 keyboard, 2 mouse, 3 mouse pad, 7 headset.
    void Add(int kind, CBrevantoUSBDevice* device);
    /// The devices of `kind` in the order they were added.
    std::vector<CBrevantoUSBDevice*> Devices(int kind) const override;

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, CBrevantoUSBDevice*>> devices_;
};

} // namespace t47
