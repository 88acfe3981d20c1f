#include "sim/SimKeyboard.h"

#include "sim/SimDeviceMemory.h"
#include "sim/SimPeripheralDescriptors.h"

namespace t47::sim {
namespace {

using namespace keyboard;

constexpr KeyBytes Key(uint8_t usage)
{
    return {0x20, 0x00, usage};
}
constexpr KeyBytes Modifier(uint8_t bit)
{
    return {0x20, bit, 0x00};
}
constexpr KeyBytes kEmpty{0x00, 0x00, 0x00};
constexpr KeyBytes kGameMode{0xA0, 0x1B, 0x00};
constexpr KeyBytes kLightKey{0xA0, 0x24, 0x00};
constexpr KeyBytes kFn{0xA0, 0x01, 0x00};

// The factory assignment of every cell of the scan matrix: a full-size board with a function
// row, navigation block and number pad; game-mode and light keys above the number pad and Fn
// in place of the right Windows key. Empty cells hold no key.
constexpr std::array<std::array<KeyBytes, kColumns>, kRows> kFactoryMatrix = {{
    {Key(0x29), Key(0x3A), Key(0x3B), Key(0x3C), Key(0x3D), Key(0x3E), Key(0x3F),
     Key(0x40), Key(0x41), Key(0x42), Key(0x43), Key(0x44), Key(0x45), kEmpty,
     Key(0x46), Key(0x47), Key(0x48), kGameMode, kLightKey, kEmpty,    kEmpty},
    {Key(0x35), Key(0x1E), Key(0x1F), Key(0x20), Key(0x21), Key(0x22), Key(0x23),
     Key(0x24), Key(0x25), Key(0x26), Key(0x27), Key(0x2D), Key(0x2E), Key(0x2A),
     Key(0x49), Key(0x4A), Key(0x4B), Key(0x53), Key(0x54), Key(0x55), Key(0x56)},
    {Key(0x2B), Key(0x14), Key(0x1A), Key(0x08), Key(0x15), Key(0x17), Key(0x1C),
     Key(0x18), Key(0x0C), Key(0x12), Key(0x13), Key(0x2F), Key(0x30), Key(0x31),
     Key(0x4C), Key(0x4D), Key(0x4E), Key(0x5F), Key(0x60), Key(0x61), Key(0x57)},
    {Key(0x39), Key(0x04), Key(0x16), Key(0x07), Key(0x09), Key(0x0A), Key(0x0B),
     Key(0x0D), Key(0x0E), Key(0x0F), Key(0x33), Key(0x34), kEmpty,    Key(0x28),
     kEmpty,    kEmpty,    kEmpty,    Key(0x5C), Key(0x5D), Key(0x5E), kEmpty},
    {Modifier(0x02), kEmpty,    Key(0x1D), Key(0x1B), Key(0x06), Key(0x19), Key(0x05),
     Key(0x11),      Key(0x10), Key(0x36), Key(0x37), Key(0x38), kEmpty,    Modifier(0x20),
     kEmpty,         Key(0x52), kEmpty,    Key(0x59), Key(0x5A), Key(0x5B), Key(0x58)},
    {Modifier(0x01), Modifier(0x08), Modifier(0x04), kEmpty,         kEmpty,    kEmpty,    Key(0x2C),
     kEmpty,         kEmpty,         kEmpty,         Modifier(0x40), kFn,       Key(0x65), Modifier(0x10),
     Key(0x50),      Key(0x51),      Key(0x4F),      kEmpty,         Key(0x62), Key(0x63), kEmpty},
}};

// Factory lighting of the four on-board profiles. The effect codes are the firmware's own; the
// host maps them to effect names through its light-effect table.
struct FactoryLight
{
    uint8_t effectCode, brightness, speedByte, direction, multiColour, red, green, blue;
};
constexpr std::array<FactoryLight, kProfileSlots> kFactoryLights = {{
    {0x01, 4, 2, 0, 1, 0xFF, 0xFF, 0xFF},
    {0x02, 4, 2, 1, 0, 0xFF, 0x00, 0x00},
    {0x03, 3, 1, 0, 1, 0x00, 0xFF, 0x00},
    {0x04, 2, 3, 1, 0, 0x00, 0x00, 0xFF},
}};

// Settings block offsets beyond the lighting (the host owns their meaning; these are where the
// firmware keeps them).
constexpr size_t kSecondZoneByte = 18;
constexpr size_t kWKeyLockByte = 19;
constexpr size_t kSixKeyByte = 20;
constexpr size_t kWinKeyLockByte = 21;
constexpr size_t kPollingRateByte = 22;
constexpr size_t kCustomGroupByte = 25;
constexpr size_t kSettingsSize = 128; // four overlapping blocks fit with room to spare

void FillKeyTables(FirmwareMemory& m)
{
    m.keyTable.assign(kKeyCount * 3, 0);
    m.keyLightMap.assign(kKeyCount, kNoLed);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const KeyBytes& key = kFactoryMatrix[row][column];
            if (key == kEmpty)
                continue;
            const int slot = SlotOf(row, column);
            PutKey(m.keyTable, slot, key);
            m.keyLightMap[slot] = static_cast<uint8_t>(LedOf(row, column));
        }
    }
}

void FillSettings(FirmwareMemory& m)
{
    m.settings.assign(kSettingsSize, 0);
    for (int slot = 0; slot < kProfileSlots; ++slot) {
        const FactoryLight& light = kFactoryLights[slot];
        std::array<uint8_t, kBlockSize> block{};
        block[1] = light.effectCode;
        block[2] = light.brightness;
        block[3] = light.speedByte;
        block[4] = light.direction;
        block[5] = light.multiColour;
        block[6] = light.red;
        block[7] = light.green;
        block[8] = light.blue;
        // Second zone off, no key locks, all-key rollover, fastest polling, custom group 0.
        block[kSecondZoneByte] = 0;
        block[kWKeyLockByte] = 0;
        block[kSixKeyByte] = 0;
        block[kWinKeyLockByte] = 0;
        block[kPollingRateByte] = 0;
        block[kCustomGroupByte] = 0;
        // A block's byte 0 is the previous block's last byte (for slot 0 the active-slot
        // register): it is not the block's to set.
        std::copy(block.begin() + 1, block.end(), m.settings.begin() + slot * kSlotStride + 1);
    }
    m.settings[kActiveSlotAddress] = 0;
}

} // namespace

KeyboardFirmware::KeyboardFirmware()
{
    EditMemory([](FirmwareMemory& m) {
        FillInfoHeader(m, kProductId, kFirmwareVersion);
        m.info[info::kKeyCountByte] = kKeyCount;
        m.info[info::kMacroUnitsByte] = kMacroUnits;
        FillKeyTables(m);
        FillSettings(m);
    });
}

namespace {

SimUsbIdentity KeyboardIdentity(uint16_t productId, uint16_t version)
{
    SimUsbIdentity id;
    id.vendorId = kVendorId;
    id.productId = productId;
    id.version = version;
    id.interfaces = {{0, BootKeyboardDescriptor()}, {1, ConfigInterfaceDescriptor()}};
    id.configInterface = 1;
    id.commandCollection = kCommandCollection;
    id.notificationCollection = kNotificationCollection;
    id.notificationReportId = kNotificationReportId;
    return id;
}

} // namespace

SimKeyboard::SimKeyboard(SimHidBackend& backend)
    : SimPeripheral(backend, std::make_shared<KeyboardFirmware>(),
                    KeyboardIdentity(kProductId, kFirmwareVersion),
                    KeyboardIdentity(kReceiverProductId, kReceiverVersion), true)
{
    RefreshPowerStatus();
}

int SimKeyboard::ActiveSlot() const
{
    return Firmware()->Memory().settings[kActiveSlotAddress];
}

int SimKeyboard::PressProfileKey()
{
    int slot = 0;
    Firmware()->EditMemory([&](FirmwareMemory& m) {
        slot = (m.settings[kActiveSlotAddress] + 1) % kProfileSlots;
        m.settings[kActiveSlotAddress] = static_cast<uint8_t>(slot);
    });
    PressAndNotify(kSyncProfileChanged);
    return slot;
}

int SimKeyboard::PressBrightnessKey()
{
    int brightness = 0;
    Firmware()->EditMemory([&](FirmwareMemory& m) {
        const size_t address = m.settings[kActiveSlotAddress] % kProfileSlots * kSlotStride + kBrightnessByte;
        brightness = (m.settings[address] + 1) % kBrightnessLevels;
        m.settings[address] = static_cast<uint8_t>(brightness);
    });
    PressAndNotify(kSyncLightChanged);
    return brightness;
}

} // namespace t47::sim
