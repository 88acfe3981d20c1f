#pragma once
// The emulated mouse (0x3938:0x1253) and its 2.4 GHz receiver (0x3938:0x1254): ten buttons in the
// firmware's own slot order, five DPI stages per on-board profile, five on-board profiles and a
// battery. Its profile and DPI buttons switch the profile and the stage and tell the host
// which (0x10 0b / 0x11 ab: a the stage, b the slot).

#include "sim/SimPeripheral.h"
#include "sim/SimShootImage.h"

#include <cstdint>

namespace t47::sim {

namespace mouse {
constexpr uint16_t kVendorId = 0x3938;
constexpr uint16_t kProductId = 0x1253;
constexpr uint16_t kReceiverProductId = 0x1254;
constexpr uint16_t kFirmwareVersion = 0x0210;
constexpr uint16_t kReceiverVersion = 0x0104;

constexpr int kKeyCount = 10;
constexpr uint8_t kMacroUnits = 16;    ///< 2 KiB of macro memory
constexpr uint8_t kDpiStep = 50;       ///< one slider step is 50 DPI …
constexpr uint16_t kHighestStep = 520; ///< … up to 26000 DPI
constexpr uint16_t kLowestDpi = 100;

constexpr int kProfileSlots = 5;
constexpr uint16_t kSlotStride = 128;
constexpr size_t kBlockSize = 71;     ///< what the host reads
constexpr size_t kHostBlockSize = 66; ///< what the host writes; the rest is the firmware's
/// The active-slot register. It is also byte 0 of slot 0's block: a host write of that block
/// selects slot 0 (the host writes 0 there).
constexpr size_t kActiveSlotAddress = 0;
constexpr size_t kActiveStageByte = 12;
constexpr size_t kFirstStageByte = 14;
constexpr size_t kStageSize = 9;
constexpr int kStageCount = 5;

constexpr uint16_t kProfileChanged = 0x1000; ///< | slot
constexpr uint16_t kStageChanged = 0x1100;   ///< | stage << 4 | slot
} // namespace mouse

class MouseFirmware : public CommandFirmware
{
  public:
    MouseFirmware();
};

class SimMouse : public SimPeripheral
{
  public:
    explicit SimMouse(SimHidBackend& backend);

    int ActiveSlot() const;
    /// The active DPI stage of the active profile.
    int ActiveStage() const;
    /// The profile button: selects the next on-board profile and reports 0x10 0b. Returns it.
    int PressProfileButton();
    /// The DPI button: selects the next enabled stage of the active profile and reports
    /// 0x11 ab. Returns the new stage (unchanged when no stage is enabled).
    int PressDpiButton();
    /// The recoil data the mouse holds, as its firmware reads the shoot image last written;
    /// nothing while no valid image was written.
    std::optional<std::vector<std::vector<ShootEvent>>> ShootWeapons() const;
};

} // namespace t47::sim
