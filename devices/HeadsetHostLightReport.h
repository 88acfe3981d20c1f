#pragma once
// The headset's host-lighting output report: 17 bytes that set one colour channel of seven
// (LEDs 0–6) or six (LEDs 7–12) of its thirteen LEDs in one of its two LED groups. While the
// system drives the lighting, every frame sends twelve of them.

#include "profiles/ProfileRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace t47 {

struct HostLightReport
{
    static constexpr size_t kSize = 17;
    static constexpr uint8_t kReportId = 0xFF;
    static constexpr std::array<uint8_t, 2> kGroups = {0x22, 0x44};
    static constexpr int kLedCount = 13;
    static constexpr int kFirstHalfLeds = 7; ///< LEDs 0–6; LEDs 7–12 are the second half
    static constexpr size_t kReportCount = 12;
    /// The headset takes no channel value above this.
    static constexpr uint8_t kMaxChannelValue = 247;

    static constexpr size_t kGroupByte = 1;
    static constexpr size_t kSubCommandByte = 2;
    static constexpr size_t kFirstValueByte = 4;

    /// Sub-commands by channel (red, green, blue): first half, second half.
    static constexpr std::array<uint8_t, 3> kFirstHalfCommands = {0xAA, 0xAB, 0xAC};
    static constexpr std::array<uint8_t, 3> kSecondHalfCommands = {0xAD, 0xAE, 0xAF};

    std::array<uint8_t, kSize> bytes{};
    bool operator==(const HostLightReport&) const = default;
};

/// One channel of a preview colour as the headset shows it: colour × alpha ÷ 256, at most 247.
constexpr uint8_t HostLightValue(uint8_t colour, uint8_t alpha)
{
    const int value = colour * alpha / 256;
    return static_cast<uint8_t>(value > HostLightReport::kMaxChannelValue ? HostLightReport::kMaxChannelValue
                                                                          : value);
}

/// Red, green and blue values of the headset's thirteen LEDs.
using HostLightFrame = std::array<std::array<uint8_t, 3>, HostLightReport::kLedCount>;

/// The frame of the first thirteen preview colours.
HostLightFrame MakeHostLightFrame(const std::array<LightColor, HostLightReport::kLedCount>& colours);

/// The twelve reports of a frame in sending order: for red, then green, then blue: first half to
/// group 0x22, second half to 0x22, first half to 0x44, second half to 0x44. A second-half
/// report carries only six values; its byte 10 keeps the value of LED 6 of the same channel, as
/// the firmware has always received it.
std::array<HostLightReport, HostLightReport::kReportCount> BuildHostLightReports(const HostLightFrame& frame);

} // namespace t47
