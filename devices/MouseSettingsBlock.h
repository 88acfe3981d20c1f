#pragma once
// The mouse's settings block: what the host writes into one on-board profile slot (66 bytes at
// slot × 128) and, at the head of the 71 bytes it reads back, the lighting and the active DPI
// stage the mouse is running. Also the state record the page and the preview work from.

#include "profiles/ProfileRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace t47 {

namespace mouseblock {
constexpr size_t kSize = 66;     ///< bytes the host writes
constexpr size_t kReadSize = 71; ///< bytes the host reads back
constexpr uint16_t kSlotStride = 128;
constexpr uint16_t kActiveSlotAddress = 0; ///< one byte: the on-board profile in use

constexpr size_t kValueByte = 0;
constexpr size_t kLightCodeByte = 1;
constexpr size_t kBrightnessByte = 2;
constexpr size_t kSpeedByte = 3;
constexpr size_t kDirectionByte = 4;
constexpr size_t kMultiColorByte = 5;
constexpr size_t kRedByte = 6;
constexpr size_t kGreenByte = 7;
constexpr size_t kBlueByte = 8;
constexpr size_t kReservedByte = 9; ///< cleared in every block read back
constexpr size_t kReportRateByte = 11;
constexpr size_t kActiveStageByte = 12;
constexpr size_t kFirstStageByte = 14;
constexpr size_t kStageSize = 9;
constexpr int kStageCount = 5;
constexpr size_t kFlagByte = 59;
constexpr size_t kScreenWidthByte = 60;  ///< 16-bit little-endian
constexpr size_t kScreenHeightByte = 62; ///< 16-bit little-endian
constexpr size_t kCorrectMinSqByte = 64;
constexpr size_t kCorrectPixThreshByte = 65;

/// The firmware counts effect speed downwards: the byte it holds is 4 − speed.
constexpr uint8_t kSpeedComplement = 4;
/// Light modes from 9 on are the system's custom effects; the mouse plays mode 0 for them.
constexpr uint8_t kFirstCustomMode = 9;
} // namespace mouseblock

/// Fields of the device information block the mouse reads.
namespace mouseinfo {
constexpr size_t kKeyCountByte = 5;     ///< key slots of the key table, 3 bytes each
constexpr size_t kMacroUnitsByte = 6;   ///< macro memory in units of 128 bytes
constexpr size_t kDpiStepByte = 11;     ///< DPI of one slider step
constexpr size_t kHighestStepByte = 12; ///< 16-bit little-endian: highest slider step
constexpr size_t kLowestDpiByte = 14;   ///< 16-bit little-endian: lowest DPI typed into a stage
} // namespace mouseinfo

/// The settings block field by field; `speedByte` is the byte on the wire (already 4 − speed).
struct MouseSettingsBlock
{
    uint8_t value = 0;
    uint8_t lightCode = 0;
    uint8_t brightness = 0;
    uint8_t speedByte = 0;
    uint8_t direction = 0;
    uint8_t multiColor = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t reportRate = 0;
    uint8_t activeStage = 0;
    std::array<DpiStage, mouseblock::kStageCount> stages{}; ///< all zero beyond the profile's stages
    uint8_t flag = 0;
    uint16_t screenWidth = 0;
    uint16_t screenHeight = 0;
    uint8_t correctMinSq = 0;
    uint8_t correctPixThresh = 0;

    std::array<uint8_t, mouseblock::kSize> Serialise() const;
    /// Reads whatever of the block `bytes` holds; missing bytes read as 0.
    static MouseSettingsBlock Parse(std::span<const uint8_t> bytes);

    bool operator==(const MouseSettingsBlock&) const = default;
};

/// The state the mouse reports: byte 0 profile slot, 1 light mode index, 2 brightness, 3 speed,
/// 5 multicolour, 6–8 colour. The other bytes mean nothing for the mouse and stay 0.
struct MouseStateRecord
{
    uint8_t slot = 0;
    uint8_t mode = 0;
    uint8_t brightness = 0;
    uint8_t speed = 0;
    uint8_t multiColor = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const MouseStateRecord&) const = default;
};

} // namespace t47
