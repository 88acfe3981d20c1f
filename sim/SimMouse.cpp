/*
 * Builds the mouse's factory memory (ten buttons, device limits in the information block and five
 * 128-byte profile blocks) and emulates its profile and DPI buttons. The buttons change the
 * settings through EditMemory and then send a notification that carries the new slot or stage.
 * Every per-profile lookup goes through the active-slot register at address 0, reduced modulo the
 * slot count.
 */
#include "sim/SimMouse.h"

#include "sim/SimDeviceMemory.h"
#include "sim/SimPeripheralDescriptors.h"

#include <array>

namespace t47::sim {
namespace {

using namespace mouse;

// The buttons in the order the firmware keeps them: the five mouse buttons (back before
// forward), the DPI loop, up and down buttons, the DPI shift (sniper) button at 400 DPI and the
// game-mode button.
constexpr std::array<KeyBytes, kKeyCount> kFactoryKeys = {{
    {0x10, 0x01, 0x00}, // left
    {0x10, 0x02, 0x00}, // right
    {0x10, 0x04, 0x00}, // middle
    {0x10, 0x08, 0x00}, // back
    {0x10, 0x10, 0x00}, // forward
    {0x13, 0x03, 0x00}, // DPI loop
    {0x13, 0x01, 0x00}, // DPI up
    {0x13, 0x02, 0x00}, // DPI down
    {0x16, 0x90, 0x01}, // DPI shift, 400 DPI
    {0xA0, 0x1B, 0x00}, // game mode
}};

struct FactoryStage
{
    // With a 50 DPI step, 400 DPI is stored as 8 and 6400 DPI as 128.
    uint16_t steps; // DPI ÷ DPI step
    uint8_t red, green, blue;
};
constexpr std::array<FactoryStage, kStageCount> kFactoryStages = {{
    {400 / kDpiStep, 0xFF, 0x00, 0x00},
    {800 / kDpiStep, 0x00, 0xFF, 0x00},
    {1600 / kDpiStep, 0x00, 0x00, 0xFF},
    {3200 / kDpiStep, 0xFF, 0xFF, 0x00},
    {6400 / kDpiStep, 0xFF, 0x00, 0xFF},
}};

// Factory lighting per on-board profile: effect code (the firmware's own), brightness, speed
// byte, direction, multi-colour flag and colour.
struct FactoryLight
{
    uint8_t effectCode, brightness, speedByte, direction, multiColour, red, green, blue;
};
constexpr std::array<FactoryLight, kProfileSlots> kFactoryLights = {{
    {0x01, 4, 2, 1, 1, 0xFF, 0x00, 0x00},
    {0x02, 4, 2, 1, 0, 0x00, 0xFF, 0x00},
    {0x03, 3, 1, 0, 0, 0x00, 0x00, 0xFF},
    {0x04, 2, 3, 0, 1, 0xFF, 0xFF, 0x00},
    {0x05, 1, 4, 1, 0, 0x00, 0xFF, 0xFF},
}};

constexpr size_t kReportRateByte = 11;
constexpr uint8_t kFactoryReportRate = 3;
constexpr uint8_t kFactoryActiveStage = 1;
constexpr size_t kFlagByte = 59;
// Bytes after the host's 66, kept by the firmware alone: lift-off distance (mm), debounce time
// (ms), angle snapping, motion sync and idle seconds before sleep. Plausible values of ours.
constexpr size_t kFirmwareOnlyByte = kHostBlockSize;
// Bytes 66–70 of the block: the host reads them within its 71 bytes but never writes them.
constexpr std::array<uint8_t, kBlockSize - kHostBlockSize> kFirmwareOnly = {1, 4, 0, 1, 60};

// A block is assembled as follows. Lighting goes in bytes 1–8, report rate in byte 11 and the
// active stage in byte 12. The five 9-byte stage records take bytes 14–58, the flag sits at byte
// 59 and the firmware-only values at bytes 66–70.
std::vector<uint8_t> FactoryBlock(int slot)
{
    std::vector<uint8_t> block(kBlockSize, 0);
    const FactoryLight& light = kFactoryLights[slot];
    const std::array<uint8_t, 8> lighting = {light.effectCode, light.brightness,  light.speedByte,
                                             light.direction,  light.multiColour, light.red,
                                             light.green,      light.blue};
    std::copy(lighting.begin(), lighting.end(), block.begin() + 1);
    block[kReportRateByte] = kFactoryReportRate;
    block[kActiveStageByte] = kFactoryActiveStage;
    for (int i = 0; i < kStageCount; ++i) {
        // Stage i starts at byte 14 + 9i, so stage 4 occupies bytes 50–58, right before the flag
        // byte.
        const size_t at = kFirstStageByte + i * kStageSize;
        const FactoryStage& stage = kFactoryStages[i];
        block[at] = 1;     // enabled
        block[at + 1] = 0; // X and Y together
        // X and Y get the same step count, little-endian: 128 becomes 0x80, 0x00.
        PutLe16(block, at + 2, stage.steps);
        PutLe16(block, at + 4, stage.steps);
        block[at + 6] = stage.red;
        block[at + 7] = stage.green;
        block[at + 8] = stage.blue;
    }
    block[kFlagByte] = 1;
    std::copy(kFirmwareOnly.begin(), kFirmwareOnly.end(), block.begin() + kFirmwareOnlyByte);
    return block;
}

size_t ActiveBlock(const FirmwareMemory& m)
{
    // Register 3 gives offset 384. Because of the modulo, an out-of-range register value still
    // selects an existing block.
    return m.settings[kActiveSlotAddress] % kProfileSlots * kSlotStride;
}

SimUsbIdentity MouseIdentity(uint16_t productId, uint16_t version)
{
    SimUsbIdentity id;
    id.vendorId = kVendorId;
    id.productId = productId;
    id.version = version;
    id.interfaces = {{0, BootMouseDescriptor()}, {1, ConfigInterfaceDescriptor()}};
    id.configInterface = 1;
    id.commandCollection = kCommandCollection;
    id.notificationCollection = kNotificationCollection;
    id.notificationReportId = kNotificationReportId;
    return id;
}

} // namespace

MouseFirmware::MouseFirmware()
{
    EditMemory([](FirmwareMemory& m) {
        FillInfoHeader(m, kProductId, kFirmwareVersion);
        m.info[info::kKeyCountByte] = kKeyCount;
        m.info[info::kMacroUnitsByte] = kMacroUnits;
        m.info[info::kDpiStepByte] = kDpiStep;
        // 520 = 0x0208, stored low byte first (0x08, 0x02); with the 50 DPI step this gives the
        // 26000 DPI ceiling.
        m.info[info::kHighestStepByte] = kHighestStep & 0xFF;
        m.info[info::kHighestStepByte + 1] = kHighestStep >> 8;
        m.info[info::kLowestDpiByte] = kLowestDpi & 0xFF;
        m.info[info::kLowestDpiByte + 1] = kLowestDpi >> 8;

        m.keyTable.assign(kKeyCount * 3, 0);
        // Unlike the keyboard, no button has an LED of its own, so every map entry is 0.
        m.keyLightMap.assign(kKeyCount, 0);
        for (int slot = 0; slot < kKeyCount; ++slot)
            PutKey(m.keyTable, slot, kFactoryKeys[slot]);

        // Address 0 is the active-slot register and also byte 0 of slot 0's block.
        m.settings.assign(kProfileSlots * kSlotStride, 0);
        for (int slot = 0; slot < kProfileSlots; ++slot) {
            const std::vector<uint8_t> block = FactoryBlock(slot);
            // Blocks are 128 apart and 71 long, so they never overlap. Byte 0 is skipped so that
            // slot 0's copy leaves the active-slot register alone.
            std::copy(block.begin() + 1, block.end(), m.settings.begin() + slot * kSlotStride + 1);
        }
        m.settings[kActiveSlotAddress] = 0;
    });
}

SimMouse::SimMouse(SimHidBackend& backend)
    : SimPeripheral(backend, std::make_shared<MouseFirmware>(), MouseIdentity(kProductId, kFirmwareVersion),
                    MouseIdentity(kReceiverProductId, kReceiverVersion), true)
{
    RefreshPowerStatus();
}

int SimMouse::ActiveSlot() const
{
    return Firmware()->Memory().settings[kActiveSlotAddress];
}

int SimMouse::ActiveStage() const
{
    // Both the register and the stage byte are read from this single copy, so the stage always
    // belongs to the slot that was read.
    const FirmwareMemory m = Firmware()->Memory();
    return m.settings[ActiveBlock(m) + kActiveStageByte];
}

int SimMouse::PressProfileButton()
{
    int slot = 0;
    Firmware()->EditMemory([&](FirmwareMemory& m) {
        slot = (m.settings[kActiveSlotAddress] + 1) % kProfileSlots;
        m.settings[kActiveSlotAddress] = static_cast<uint8_t>(slot);
    });
    // Slot 3 is reported as 0x1003.
    PressAndNotify(static_cast<uint16_t>(kProfileChanged | slot));
    return slot;
}

int SimMouse::PressDpiButton()
{
    int slot = 0;
    int stage = 0;
    Firmware()->EditMemory([&](FirmwareMemory& m) {
        slot = m.settings[kActiveSlotAddress] % kProfileSlots;
        const size_t block = ActiveBlock(m);
        // A stored stage above 4 is reduced first, so the search always starts inside the table.
        stage = m.settings[block + kActiveStageByte] % kStageCount;
        for (int step = 1; step <= kStageCount; ++step) {
            const int next = (stage + step) % kStageCount;
            // A stage counts as enabled when its first byte is nonzero. The fifth step returns to
            // the current stage, so a lone enabled stage stays selected. Example: from stage 1
            // with stage 2 disabled and stage 3 enabled, the result is 3.
            if (m.settings[block + kFirstStageByte + next * kStageSize] != 0) {
                stage = next;
                break;
            }
        }
        m.settings[block + kActiveStageByte] = static_cast<uint8_t>(stage);
    });
    // Stage 2 on slot 3 gives 0x1100 | 0x20 | 0x03 = 0x1123.
    PressAndNotify(static_cast<uint16_t>(kStageChanged | stage << 4 | slot));
    return stage;
}

std::optional<std::vector<std::vector<ShootEvent>>> SimMouse::ShootWeapons() const
{
    // The image is parsed afresh on each call from the memory's current shoot image.
    return ReadShootImage(Firmware()->Memory().shootImage);
}

} // namespace t47::sim
