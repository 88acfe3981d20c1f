// The headset's host lighting: the twelve output reports of a known preview, as the emulated
// headset received them.

#include "PadHeadsetFakes.h"

namespace t47::test {
namespace {

using Report = std::vector<uint8_t>;

Report HostReport(uint8_t group, uint8_t command, std::vector<uint8_t> values)
{
    Report report(17, 0);
    report[0] = 0xFF;
    report[1] = group;
    report[2] = command;
    std::copy(values.begin(), values.end(), report.begin() + 4);
    return report;
}

TEST(HeadsetLighting, AFrameIsTwelveCappedReportsOfTheFirstThirteenLeds)
{
    DataHome home;
    sim::SimHidBackend backend;
    auto headset = sim::PlugHeadset(backend);
    CBrevantoHS6533Device device(backend);
    RecordingPadPage page;
    RecordingOwner owner;
    SetUpDevice(device, kHeadsetTabRow, page, owner, *headset, 13);
    device.SetLightZoneCount(15); // LEDs 13 and 14 exist on the picture only
    device.InitPage();

    device.SetLight({.mode = 3, .brightness = 4, .red = 255, .green = 128, .blue = 0});
    device.PreviewMode3(); // every LED (255, 128, 0) at alpha 255
    device.SetPreviewColour(6, {30, 60, 200, 255});
    device.SetPreviewColour(12, {100, 0, 0, 128});
    device.SetPreviewColour(13, {9, 9, 9, 255});
    device.SetPreviewColour(14, {9, 9, 9, 255});
    EXPECT_EQ(device.PaintPreview(), 0);
    EXPECT_EQ(headset->HostLightReportCount(), 0u) << "painting the picture sends nothing";
    EXPECT_EQ(device.StreamHostLight(), 0);

    // 255 × 255 ÷ 256 = 254 is capped at 247. A second-half report keeps LED 6 in byte 10.
    const Report redFirst = HostReport(0x22, 0xAA, {247, 247, 247, 247, 247, 247, 29});
    const Report redSecond = HostReport(0x22, 0xAD, {247, 247, 247, 247, 247, 50, 29});
    const Report greenFirst = HostReport(0x22, 0xAB, {127, 127, 127, 127, 127, 127, 59});
    const Report greenSecond = HostReport(0x22, 0xAE, {127, 127, 127, 127, 127, 0, 59});
    const Report blueFirst = HostReport(0x22, 0xAC, {0, 0, 0, 0, 0, 0, 199});
    const Report blueSecond = HostReport(0x22, 0xAF, {0, 0, 0, 0, 0, 0, 199});
    const auto inGroup44 = [](Report report) {
        report[1] = 0x44;
        return report;
    };
    const std::vector<Report> expected = {
        redFirst,   redSecond,   inGroup44(redFirst),   inGroup44(redSecond),
        greenFirst, greenSecond, inGroup44(greenFirst), inGroup44(greenSecond),
        blueFirst,  blueSecond,  inGroup44(blueFirst),  inGroup44(blueSecond),
    };
    EXPECT_EQ(headset->HostLightReports(), expected);
    EXPECT_EQ(headset->Led(0x44, 12), (sim::LedColour{50, 0, 0}));
    EXPECT_EQ(headset->Led(0x22, 6), (sim::LedColour{29, 59, 199}));
    EXPECT_EQ(page.picture.painted[6], (LightColor{30, 60, 200, 255}));

    // With host lighting off the picture still follows the preview, the headset hears nothing.
    device.SetHostLighting(false);
    device.SetPreviewColour(0, {1, 2, 3, 255});
    EXPECT_EQ(device.PaintPreview(), 0);
    EXPECT_EQ(device.StreamHostLight(), 0);
    EXPECT_EQ(headset->HostLightReportCount(), 12u);
    EXPECT_EQ(page.picture.painted[0], (LightColor{1, 2, 3, 255}));

    // Host lighting back on: the headset gets the frame again; an unchanged one it is not sent.
    device.SetHostLighting(true);
    EXPECT_EQ(device.StreamHostLight(), 0);
    EXPECT_EQ(headset->HostLightReportCount(), 24u);
    EXPECT_EQ(device.StreamHostLight(), 0);
    EXPECT_EQ(headset->HostLightReportCount(), 24u);

    // A headset that is gone costs a pause instead of twelve failures every frame.
    device.SetPreviewColour(0, {4, 5, 6, 255});
    headset->UnplugCable();
    EXPECT_EQ(device.StreamHostLight(), CBrevantoUSBDevice::kFailedStreamBackoffMs);
}

} // namespace
} // namespace t47::test
