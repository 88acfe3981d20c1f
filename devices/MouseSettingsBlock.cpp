/*
 * Turns the mouse settings block into its 66 wire bytes and back. Serialise and Parse walk the
 * same mouseblock offsets, write 16-bit values low byte first, and lay out five 9-byte DPI stages
 * from byte 14. Parse reads 0 for every byte the input lacks, so a 71-byte read or a truncated one
 * still yields a block.
 */
#include "devices/MouseSettingsBlock.h"

namespace t47 {
namespace {

using namespace mouseblock;

// Low byte first: 1600 (0x0640) is stored as 0x40, 0x06. There is no bounds check, so `at + 1`
// must lie inside `bytes`.
void PutLe16(std::span<uint8_t> bytes, size_t at, uint16_t value)
{
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

/// Byte `at` of `bytes`, 0 beyond its end.
uint8_t ByteAt(std::span<const uint8_t> bytes, size_t at)
{
    return at < bytes.size() ? bytes[at] : 0;
}

uint16_t Le16At(std::span<const uint8_t> bytes, size_t at)
{
    // Each half goes through ByteAt, so a value cut off at the end of the input reads its missing
    // high byte as 0.
    return static_cast<uint16_t>(ByteAt(bytes, at) | ByteAt(bytes, at + 1) << 8);
}

// A stage in its wire order: enabled, separate X/Y, X, Y, colour.
constexpr size_t kStageEnabled = 0;
// Each stage takes 9 bytes: X at 2–3, Y at 4–5, and the colour at 6–8. Stage 4 starts at 14 + 4 ×
// 9 = 50 and ends at 58, just before the flag byte at 59.
constexpr size_t kStageSeparate = 1;
constexpr size_t kStageX = 2;
constexpr size_t kStageY = 4;
constexpr size_t kStageRed = 6;
constexpr size_t kStageGreen = 7;
constexpr size_t kStageBlue = 8;

} // namespace

std::array<uint8_t, kSize> MouseSettingsBlock::Serialise() const
{
    // Zero-filled, so bytes 9, 10 and 13, which are never written below, go out as 0.
    std::array<uint8_t, kSize> bytes{};
    bytes[kValueByte] = value;
    bytes[kLightCodeByte] = lightCode;
    bytes[kBrightnessByte] = brightness;
    bytes[kSpeedByte] = speedByte;
    bytes[kDirectionByte] = direction;
    bytes[kMultiColorByte] = multiColor;
    bytes[kRedByte] = red;
    bytes[kGreenByte] = green;
    bytes[kBlueByte] = blue;
    bytes[kReportRateByte] = reportRate;
    bytes[kActiveStageByte] = activeStage;
    for (size_t i = 0; i < stages.size(); ++i) {
        const DpiStage& stage = stages[i];
        const size_t at = kFirstStageByte + i * kStageSize;
        bytes[at + kStageEnabled] = stage.active;
        bytes[at + kStageSeparate] = stage.separateXY;
        PutLe16(bytes, at + kStageX, stage.dpiX);
        PutLe16(bytes, at + kStageY, stage.dpiY);
        bytes[at + kStageRed] = stage.red;
        bytes[at + kStageGreen] = stage.green;
        bytes[at + kStageBlue] = stage.blue;
    }
    bytes[kFlagByte] = flag;
    PutLe16(bytes, kScreenWidthByte, screenWidth);
    PutLe16(bytes, kScreenHeightByte, screenHeight);
    bytes[kCorrectMinSqByte] = correctMinSq;
    bytes[kCorrectPixThreshByte] = correctPixThresh;
    return bytes;
}

MouseSettingsBlock MouseSettingsBlock::Parse(std::span<const uint8_t> bytes)
{
    // Fields start at their defaults; bytes 9, 10, 13 and anything past 65 are not read.
    MouseSettingsBlock block;
    block.value = ByteAt(bytes, kValueByte);
    block.lightCode = ByteAt(bytes, kLightCodeByte);
    block.brightness = ByteAt(bytes, kBrightnessByte);
    block.speedByte = ByteAt(bytes, kSpeedByte);
    block.direction = ByteAt(bytes, kDirectionByte);
    block.multiColor = ByteAt(bytes, kMultiColorByte);
    block.red = ByteAt(bytes, kRedByte);
    block.green = ByteAt(bytes, kGreenByte);
    block.blue = ByteAt(bytes, kBlueByte);
    block.reportRate = ByteAt(bytes, kReportRateByte);
    block.activeStage = ByteAt(bytes, kActiveStageByte);
    for (size_t i = 0; i < block.stages.size(); ++i) {
        DpiStage& stage = block.stages[i];
        const size_t at = kFirstStageByte + i * kStageSize;
        stage.active = ByteAt(bytes, at + kStageEnabled);
        stage.separateXY = ByteAt(bytes, at + kStageSeparate);
        stage.dpiX = Le16At(bytes, at + kStageX);
        stage.dpiY = Le16At(bytes, at + kStageY);
        stage.red = ByteAt(bytes, at + kStageRed);
        stage.green = ByteAt(bytes, at + kStageGreen);
        stage.blue = ByteAt(bytes, at + kStageBlue);
    }
    block.flag = ByteAt(bytes, kFlagByte);
    block.screenWidth = Le16At(bytes, kScreenWidthByte);
    block.screenHeight = Le16At(bytes, kScreenHeightByte);
    block.correctMinSq = ByteAt(bytes, kCorrectMinSqByte);
    block.correctPixThresh = ByteAt(bytes, kCorrectPixThreshByte);
    return block;
}

} // namespace t47
