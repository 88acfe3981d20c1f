#pragma once
// The fixed numbers of the OpenRGB SDK protocol that lighting programs speak to us: the packet
// header, packet ids, device types, mode flags and the limits this server keeps. Everything is
// little-endian on the wire; a string is a u16 length that counts its NUL, the bytes, and the NUL;
// a colour is red, green, blue and a zero byte.

#include <array>
#include <cstddef>
#include <cstdint>

namespace t47::sdk {

/// The highest protocol version this server speaks; a client asking for less gets its own.
inline constexpr uint32_t kHighestProtocol = 5;
inline constexpr uint16_t kDefaultPort = 6742;

inline constexpr std::array<uint8_t, 4> kMagic = {'O', 'R', 'G', 'B'};
inline constexpr size_t kHeaderSize = 16; ///< magic, device index, packet id, payload size
/// The largest payload taken from a client. A full frame of our largest device is under a
/// kilobyte; anything near this cap is a broken or hostile client and is skipped.
inline constexpr uint32_t kMaxPayload = 64 * 1024;

enum class PacketId : uint32_t {
    RequestControllerCount = 0,
    RequestControllerData = 1,
    RequestProtocolVersion = 40,
    SetClientName = 50,
    DeviceListUpdated = 100,
    RequestProfileList = 150,
    SaveProfile = 151,
    LoadProfile = 152,
    DeleteProfile = 153,
    RequestPluginList = 200,
    PluginSpecific = 201,
    ResizeZone = 1000,
    UpdateLeds = 1050,
    UpdateZoneLeds = 1051,
    UpdateSingleLed = 1052,
    SetCustomMode = 1100,
    UpdateMode = 1101,
    SaveMode = 1102,
};

enum class DeviceType : int32_t { Keyboard = 5, Mouse = 6, MouseMat = 7, Headset = 8 };

enum class ZoneType : int32_t { Single = 0, Linear = 1, Matrix = 2 };

/// A matrix cell without an LED.
inline constexpr uint32_t kNoLed = 0xFFFFFFFF;

namespace modeflag {
inline constexpr uint32_t kHasSpeed = 1U << 0;
inline constexpr uint32_t kHasDirectionLR = 1U << 1;
inline constexpr uint32_t kHasDirectionUD = 1U << 2;
inline constexpr uint32_t kHasDirectionHV = 1U << 3;
inline constexpr uint32_t kHasBrightness = 1U << 4;
inline constexpr uint32_t kHasPerLedColor = 1U << 5;
inline constexpr uint32_t kHasModeSpecificColor = 1U << 6;
inline constexpr uint32_t kHasRandomColor = 1U << 7;
inline constexpr uint32_t kManualSave = 1U << 8;
} // namespace modeflag

enum class ColorMode : uint32_t { None = 0, PerLed = 1, ModeSpecific = 2, Random = 3 };

enum class Direction : uint32_t { Left = 0, Right = 1, Up = 2, Down = 3, Horizontal = 4, Vertical = 5 };

/// Controller flags (protocol 5): the controller's hardware is on this machine.
inline constexpr uint32_t kControllerFlagLocal = 1U << 0;

} // namespace t47::sdk
