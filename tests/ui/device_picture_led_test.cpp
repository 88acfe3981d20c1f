// Lights of the device pictures stay legible: a lit light keeps a floor of brightness in its own
// hue (a breathing effect's low point is not a black dot), a dark one stays dark, and an LED's
// socket is drawn so that the zone can be found while it is dark.

#include "UiTestSupport.h"

#include "ui/CDeviceKeyButtonUI.h"

#include <QImage>

namespace t47::test {
namespace {

TEST(DevicePictureLights, ALitLightKeepsAFloorOfBrightnessInItsOwnHue)
{
    const struct
    {
        QColor in;
        bool lifted;
    } cases[] = {
        {QColor(0, 0, 0), false},     // off stays off
        {QColor(8, 0, 0), true},      // the low point of a red breathing effect
        {QColor(3, 6, 12), true},     // a dim blue
        {QColor(200, 40, 0), false},  // bright enough as it is
        {QColor(255, 255, 255), false},
    };
    for (const auto& c : cases) {
        const QColor out = ui::LegibleLedColour(c.in);
        if (!c.lifted) {
            EXPECT_EQ(out, c.in) << c.in.name().toStdString();
            continue;
        }
        EXPECT_GE(out.value(), 140) << c.in.name().toStdString();
        EXPECT_NEAR(out.hsvHue(), c.in.hsvHue(), 8) << c.in.name().toStdString();
    }
}

TEST(DevicePictureLights, ADarkLedStillShowsWhereItIs)
{
    UiTestApplication();
    ResetToolkit();
    ui::CDeviceKeyButtonUI led;
    led.setProperty("skinclass", QStringLiteral("led"));
    led.resize(30, 30);
    led.SetLightImage(QStringLiteral("common/device/led_dot.svg"));
    led.SetLightFlag(true);
    led.SetLightColor(QColor(0, 0, 0));
    const QImage dark = led.grab().toImage();
    EXPECT_GT(QColor(dark.pixel(15, 5)).value(), 40) << "the socket's ring";

    led.SetLightColor(QColor(10, 0, 0));
    const QImage dim = led.grab().toImage();
    const QColor centre = dim.pixelColor(15, 15);
    EXPECT_GE(centre.red(), 120) << "a dim red is still seen as red";
    EXPECT_LT(centre.green(), 30);
}

} // namespace
} // namespace t47::test
