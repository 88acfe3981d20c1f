#pragma once
// What the program needs of the audio chip's configuration library: the five functions it calls.
// The chip maker ships the library for Windows only; an implementation of this interface offers
// the same behaviour on top of whatever reaches the chip (a simulated chip for tests and the demo
// mode, the headset's own controls on Linux). Implementations never throw; every failure is a
// non-zero result.

#include <cstdint>
#include <span>
#include <string_view>

namespace t47 {

/// Direction argument of the device list functions.
enum class AudioDirection : int32_t { kPlayback = 0, kCapture = 1 };

/// The library's operation codes of "PropertyControl".
enum class PropertyOperation : int32_t { kGet = 0, kSet = 1 };

/// Result of every library function that succeeded.
inline constexpr int32_t kAudioLibrarySuccess = 0;

/// One listed audio device, as the library describes it. The program hands the record back by
/// value on every property call and never interprets the device ID or the third value.
struct AudioDeviceRecord
{
    uint32_t deviceId = 0;
    int32_t kind = 0; ///< the library's endpoint kind
    uint32_t third = 0;
    int32_t state = 0; ///< 1: an active device
    bool operator==(const AudioDeviceRecord&) const = default;
};

class AudioConfigLibrary
{
  public:
    virtual ~AudioConfigLibrary() = default;

    /// "ConfLibInit": starts the library; 0 on success.
    virtual int32_t ConfLibInit() = 0;
    /// "CreateDeviceList": takes a new snapshot of the machine's audio devices.
    virtual int32_t CreateDeviceList() = 0;
    /// "GetDeviceCount": number of listed devices of a direction; `count` is filled on success.
    virtual int32_t GetDeviceCount(AudioDirection direction, uint32_t& count) = 0;
    /// "GetDeviceById": the record of listed device `index` of a direction; filled on success.
    virtual int32_t GetDeviceById(AudioDirection direction, uint32_t index, AudioDeviceRecord& record) = 0;
    /// "PropertyControl": reads or writes one named property of a device.
    /// Get: on success `value` holds the answer as NUL-terminated decimal text ("1", "0.75", or a
    /// comma-separated list). Set: `value` starts with the new value as a 32-bit integer or a
    /// 32-bit IEEE float, native byte order. `extra` is empty when the property takes no extra
    /// argument, else a buffer that starts with its 32-bit integers (a channel, for instance).
    virtual int32_t PropertyControl(const AudioDeviceRecord& device, std::string_view property,
                                    std::span<uint8_t> value, std::span<uint8_t> extra,
                                    PropertyOperation operation) = 0;
};

} // namespace t47
