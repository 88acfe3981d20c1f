// The custom controls' behaviour: rectangle selection of key buttons, the delete corner of picture
// buttons, the record button's pulse, the ring of the circle progress, key buttons' double click and
// light, the level display, clipped pictures, hosted windows and the colour palette.

#include "UiTestSupport.h"

#include "ui/CAudioRecordUI.h"
#include "ui/CChartViewUI.h"
#include "ui/CCircleProgressUI.h"
#include "ui/CColorPaletteUI.h"
#include "ui/CDeviceKeyButtonUI.h"
#include "ui/CHandImgButtonUI.h"
#include "ui/CHandImgSelectButtonUI.h"
#include "ui/CRedioMacroButtonUI.h"
#include "ui/CSelectPanelUI.h"
#include "ui/CWndUI.h"

#include <QImage>
#include <QTest>
#include <QtMath>

namespace t47::test {
namespace {

using namespace t47::ui;

// Fixture for the control tests. Each test gets its own LayoutHost built from controls_test.ui and
// shown, with the recorder emptied, so every Count below starts from zero.
class CustomControlsTest : public UiTest
{
  protected:
    // The base SetUp runs first. A fatal ASSERT here stops the test before its body runs. Clearing
    // the recorder after Show drops whatever was logged while the layout was built or shown.
    void SetUp() override
    {
        UiTest::SetUp();
        host = std::make_unique<LayoutHost>(TestLayout("controls_test.ui"));
        ASSERT_NE(host->root, nullptr);
        host->Show();
        host->recorder.Clear();
    }

    // Shortcut to the host's recorder, where the tests look up notifications by type and sender
    // name.
    NotifyRecorder& Log() { return host->recorder; }

    // Owned by the fixture and rebuilt for every test, so state such as hidden keys or a disabled
    // panel never carries over.
    std::unique_ptr<LayoutHost> host;
};

// ---- selection panel

QStringList SelectedNames(const CSelectPanelUI* panel)
{
    // Names are sorted so the comparison does not depend on the order GetSelectedKeys returns.
    QStringList names;
    for (const CDeviceKeyButtonUI* key : panel->GetSelectedKeys())
        names.append(key->objectName());
    names.sort();
    return names;
}

TEST_F(CustomControlsTest, DraggingOverThreeOfFiveKeysSelectsExactlyThoseAndSendsOneSelectEnd)
{
    auto* panel = host->Find<CSelectPanelUI>(QStringLiteral("device_key_light"));
    // Keys sit at x = 10 + 70 i (50 wide), y 20…60; the drag starts on the panel's background.
    DragMouse(panel, QPoint(75, 5), QPoint(225, 70));
    // Keys lie at x = 10 + 70 i, so key_1 spans 10…60, key_2 80…130, key_3 150…200 and key_4
    // 220…270. The drag covers 75…225, which leaves key_1 out and takes key_4 in. Touching a key
    // is therefore enough; it need not be fully covered.
    EXPECT_EQ(SelectedNames(panel),
              (QStringList{QStringLiteral("key_2"), QStringLiteral("key_3"), QStringLiteral("key_4")}));
    // One drag sends exactly one select end, on release, and it carries the panel's name.
    EXPECT_EQ(Log().Count(QStringLiteral("click_select_end")), 1);
    EXPECT_EQ(Log().Count(QStringLiteral("click_select_end"), QStringLiteral("device_key_light")), 1);
    // The selection rectangle is the one spanned by the press and release points, as given.
    EXPECT_EQ(panel->GetSelectionRect(), QRect(QPoint(75, 5), QPoint(225, 70)));

    // A new drag replaces the selection, dragging right to left as well.
    DragMouse(panel, QPoint(395, 75), QPoint(290, 2));
    // The drag covers 290…395, which meets key_5 (290…340) only, and the earlier three keys are no
    // longer selected.
    EXPECT_EQ(SelectedNames(panel), QStringList{QStringLiteral("key_5")});
    // Each completed drag adds one select end, so the count is now two.
    EXPECT_EQ(Log().Count(QStringLiteral("click_select_end")), 2);
}

TEST_F(CustomControlsTest, ClickWithoutDragAndHiddenKeysSelectNothing)
{
    auto* panel = host->Find<CSelectPanelUI>(QStringLiteral("device_key_light"));
    // A press and release at one point is not a drag, so nothing is selected and no select end is
    // sent.
    ClickMouse(panel, QPoint(5, 5));
    EXPECT_TRUE(SelectedNames(panel).isEmpty());
    EXPECT_EQ(Log().Count(QStringLiteral("click_select_end")), 0);

    // A hidden key is skipped even inside the rectangle. The drag below covers 0…130, which would
    // otherwise take key_1 (10…60) as well as key_2.
    host->Find(QStringLiteral("key_1"))->hide();
    DragMouse(panel, QPoint(0, 0), QPoint(130, 79));
    EXPECT_EQ(SelectedNames(panel), QStringList{QStringLiteral("key_2")});

    // The count of one comes from the drag over the hidden key. A drag on the disabled panel must
    // not raise it, even though it covers every key.
    panel->setEnabled(false);
    DragMouse(panel, QPoint(0, 0), QPoint(399, 79));
    EXPECT_EQ(Log().Count(QStringLiteral("click_select_end")), 1) << "a disabled panel does not select";
}

TEST_F(CustomControlsTest, ADragThatStartsOnAKeySelectsWithoutClickingIt)
{
    auto* panel = host->Find<CSelectPanelUI>(QStringLiteral("device_key_light"));
    auto* key = host->Find<CDeviceKeyButtonUI>(QStringLiteral("key_2"));
    // The pressed key receives the whole drag, in its own coordinates (key_2 starts at x = 80).
    DragMouse(key, QPoint(25, 20), QPoint(165, 20));
    // key_2 starts at x = 80, so the key's 25…165 is 105…245 on the panel. That meets key_2, key_3
    // and key_4, the same keys as the background drag.
    EXPECT_EQ(SelectedNames(panel),
              (QStringList{QStringLiteral("key_2"), QStringLiteral("key_3"), QStringLiteral("key_4")}));
    EXPECT_EQ(Log().Count(QStringLiteral("click_select_end"), QStringLiteral("device_key_light")), 1);
    // Turning a press on a key into a drag must also leave it unpressed; otherwise the release
    // would click it.
    EXPECT_EQ(Log().Count(QStringLiteral("click")), 0) << "the key was not clicked";
    EXPECT_FALSE(key->isDown());

    // A press and release on a key stays a click of that key.
    ClickMouse(key, QPoint(25, 20));
    // Without movement the key handles the press itself, and no select end is added.
    EXPECT_EQ(Log().Count(QStringLiteral("click"), QStringLiteral("key_2")), 1);
    EXPECT_EQ(Log().Count(QStringLiteral("click_select_end")), 1);
}

// ---- picture button with delete corner

TEST_F(CustomControlsTest, ReleaseOnTheDeleteCornerSendsHandDeleteAndNoClick)
{
    auto* button = host->Find<CHandImgButtonUI>(QStringLiteral("hand_btn"));
    // The expected corner is a 20 by 20 square at (90, 51), written as offsets from 120 and 80.
    EXPECT_EQ(button->DeleteRect(), QRect(120 - 30, 80 - 29, 20, 20));
    int clicked = 0;
    // Counts Qt's own clicked signal, apart from the recorder, so that both routes are checked.
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicked; });

    // A release inside the corner sends only the delete notification. Neither click route fires,
    // and the button is not left down.
    ClickMouse(button, button->DeleteRect().center());
    EXPECT_EQ(Log().Count(QStringLiteral("click_handdelete"), QStringLiteral("hand_btn")), 1);
    EXPECT_EQ(Log().Count(QStringLiteral("click")), 0);
    EXPECT_EQ(clicked, 0);
    EXPECT_FALSE(button->isDown());

    // A click outside the corner is an ordinary click, and the delete count stays at one.
    ClickMouse(button, QPoint(10, 10));
    EXPECT_EQ(Log().Count(QStringLiteral("click"), QStringLiteral("hand_btn")), 1);
    EXPECT_EQ(Log().Count(QStringLiteral("click_handdelete")), 1);
    EXPECT_EQ(clicked, 1);
}

TEST_F(CustomControlsTest, DeleteMarkTurnsHotOverTheCornerAndEnterLeaveAreReported)
{
    auto* button = host->Find<CHandImgButtonUI>(QStringLiteral("hand_btn"));
    // Moves are sent with no button held. Hover alone decides whether the delete mark is hot.
    SendMouse(button, QEvent::MouseMove, button->DeleteRect().center(), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(button->IsDeleteHot());
    SendMouse(button, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(button->IsDeleteHot());

    // Enter and leave are sent directly, without moving a real pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(button->mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(button, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    // Exactly these two, in order. The moves above logged nothing from this button.
    EXPECT_EQ(Log().TypesFrom(QStringLiteral("hand_btn")),
              (QStringList{QStringLiteral("msenter"), QStringLiteral("msleave")}));
}

// ---- record button pulse

TEST_F(CustomControlsTest, PulseFadesBetween80And255InStepsOf20OnTimer100Every50Ms)
{
    auto* button = host->Find<CRedioMacroButtonUI>(QStringLiteral("macro_btn_starredio"));
    button->SetPulse(true);
    // Timer id 100 runs every 50 ms while the pulse is on.
    EXPECT_EQ(ControlTimers::Interval(button, 100), 50);

    // The first entry is the fade before any tick, 80.
    std::vector<int> fades{button->GetFade()};
    for (int tick = 0; tick < 20; ++tick) {
        ControlTimers::Fire(button, 100);
        fades.push_back(button->GetFade());
    }
    // Twenty ticks go up by 20 from 80 to 240, and the next step is held at 255. The fade then
    // goes down by 20 to 95, the next step is held at 80, and it climbs again to 100 and 120.
    const std::vector<int> expected{80,  100, 120, 140, 160, 180, 200, 220, 240, 255, 235,
                                    215, 195, 175, 155, 135, 115, 95,  80,  100, 120};
    EXPECT_EQ(fades, expected);

    button->SetPulse(false);
    // An interval of -1 means no timer with id 100 is running.
    EXPECT_EQ(ControlTimers::Interval(button, 100), -1);
    ControlTimers::Fire(button, 100);
    // The fade was 120 after the last tick, so the expected 80 also requires that stopping puts
    // the fade back at its low point.
    EXPECT_EQ(button->GetFade(), 80) << "a stopped pulse does not step";
    // Pulse ticks are not passed on as timer notifications.
    EXPECT_EQ(Log().Count(QStringLiteral("timer")), 0) << "the button handles its own timer";
}

// ---- circle progress

QImage Grab(QWidget* widget)
{
    // Converted to RGB32 so that pixels compare equal to opaque qRgb values.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Colour at `degrees` clockwise from three o'clock, halfway across the ring.
QRgb RingPixel(const QImage& image, qreal degrees)
{
    // The centre is taken from the width alone for both x and y, so the image must be square.
    const qreal radius = image.width() / 2.0;
    // Half the inset in from the edge, which is halfway across the ring. For a width of 100 and an
    // inset of 20 this gives 40, so 90 degrees reads pixel (50, 90).
    const qreal distance = radius - CCircleProgressUI::kInnerInset / 2.0;
    const qreal angle = qDegreesToRadians(degrees);
    // Screen y grows downwards, so positive angles turn clockwise and 90 degrees is six o'clock.
    return image.pixel(int(radius + distance * std::cos(angle)), int(radius + distance * std::sin(angle)));
}

TEST_F(CustomControlsTest, CircleProgressFillsTheValuesShareClockwiseFromSixOClock)
{
    auto* ring = host->Find<CCircleProgressUI>(QStringLiteral("ring_progress"));
    const QRgb fore = qRgb(255, 0, 0);
    const QRgb back = qRgb(0, 0, 128);
    const QRgb inner = qRgb(255, 255, 255);
    // For 50 of 0…100, the fill runs from 90 degrees (six o'clock) clockwise to 270 (twelve). So
    // 100, 180 and 260 are filled, and 280, 0 and 80 are not. A quarter ends at 180, between the
    // probes at 170 and 190.
    const struct
    {
        int minimum, maximum, value;
        std::vector<std::pair<qreal, QRgb>> probes; // angle clockwise from three o'clock -> colour
    } cases[] = {
        // Half ring: six o'clock through nine to twelve is filled, the right half is not.
        {0, 100, 50, {{100, fore}, {180, fore}, {260, fore}, {280, back}, {0, back}, {80, back}}},
        {0, 100, 25, {{100, fore}, {170, fore}, {190, back}, {0, back}}},
        {0, 100, 0, {{100, back}, {180, back}, {0, back}}},
        {0, 100, 100, {{100, fore}, {0, fore}, {80, fore}}},
        // The share is taken over the range, from its minimum.
        {100, 300, 200, {{180, fore}, {0, back}}},
        // An empty range shows no share instead of dividing by zero.
        {5, 5, 5, {{180, back}, {0, back}}},
    };
    for (const auto& c : cases) {
        // The range is set before the value, so a value such as 200 already lies inside the range
        // when it is set.
        ring->setRange(c.minimum, c.maximum);
        ring->setValue(c.value);
        const QImage image = Grab(ring);
        for (const auto& [angle, colour] : c.probes)
            EXPECT_EQ(RingPixel(image, angle), colour)
                << c.minimum << "…" << c.maximum << " = " << c.value << " at " << angle;
        // In every case, including an empty range, the centre shows the inner colour.
        EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), inner);
    }
}

// ---- device key button

TEST_F(CustomControlsTest, KeyButtonDoubleClickSendsDbClickOnlyWhileEnabled)
{
    auto* key = host->Find<CDeviceKeyButtonUI>(QStringLiteral("solo_key"));
    // The double click lands inside the key and is logged once under its name.
    QTest::mouseDClick(key, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Log().Count(QStringLiteral("dbclick"), QStringLiteral("solo_key")), 1);
    key->setEnabled(false);
    QTest::mouseDClick(key, Qt::LeftButton, {}, QPoint(10, 10));
    // The count stays at one: a disabled key sends no double click.
    EXPECT_EQ(Log().Count(QStringLiteral("dbclick")), 1);
}

TEST_F(CustomControlsTest, KeyButtonShowsItsLightColourOnlyWhileTheLightFlagIsSet)
{
    auto* key = host->Find<CDeviceKeyButtonUI>(QStringLiteral("solo_key"));
    // The text is cleared so that the middle pixel shows the fill and not a glyph.
    key->setText(QString());
    key->SetLightColor(QColor(0, 255, 0));
    const QPoint middle(key->width() / 2, key->height() / 2);
    // A colour that is set does not show until the light flag is on.
    EXPECT_NE(Grab(key).pixel(middle), qRgb(0, 255, 0));
    key->SetLightFlag(true);
    EXPECT_EQ(Grab(key).pixel(middle), qRgb(0, 255, 0));
    // Changing the colour while the key is lit repaints it in the new colour.
    key->SetLightColor(QColor(255, 0, 255));
    EXPECT_EQ(Grab(key).pixel(middle), qRgb(255, 0, 255));
    key->SetLightFlag(false);
    EXPECT_NE(Grab(key).pixel(middle), qRgb(255, 0, 255));
}

// ---- level display

TEST_F(CustomControlsTest, AudioRecordDrawsOneLinePerLevelEveryTwoPixels)
{
    CAudioRecordUI levels;
    levels.resize(9, 100);
    // A white background keeps the black lines apart from the empty pixels.
    levels.SetBkColor(Qt::white);
    levels.SetLevels(std::vector<int>{8192, 4096, 0, 20000, -5});
    const QImage image = Grab(&levels);
    // Counts black pixels upwards from the bottom row until the first one that is not black.
    auto lineHeight = [&](int x) {
        int height = 0;
        while (height < image.height() && image.pixel(x, image.height() - 1 - height) == qRgb(0, 0, 0))
            ++height;
        return height;
    };
    // 8192 fills all 100 pixels and 4096 fills 50, so 8192 is full scale and a line's height is
    // level × 100 / 8192.
    EXPECT_EQ(lineHeight(0), 100);
    EXPECT_EQ(lineHeight(1), 0) << "odd columns stay background";
    EXPECT_EQ(lineHeight(2), 50);
    EXPECT_EQ(lineHeight(4), 0);
    EXPECT_EQ(lineHeight(6), 100) << "levels above full scale stop at the top";
    EXPECT_EQ(lineHeight(8), 0) << "negative levels draw nothing";
}

// ---- chart

TEST_F(CustomControlsTest, BarChartDrawsBarsInProportionToTheHighestValue)
{
    CChartViewUI chart;
    // This view name, as it stands, gives a chart that is not a pie, as the IsPie check below
    // shows.
    chart.SetView(QStringLiteral("histpgram"));
    chart.resize(200, 100);
    chart.Add(QStringLiteral("low"), 1);
    chart.Add(QStringLiteral("high"), 2);
    const QImage image = Grab(&chart);
    // The background colour is read from a corner of a fresh grab.
    const QRgb empty = Grab(&chart).pixel(0, 0);
    // Slot centres at x 50 and 150; the low bar reaches half way up, the high one to the top.
    EXPECT_NE(image.pixel(50, 75), empty);
    EXPECT_EQ(image.pixel(50, 25), empty);
    EXPECT_NE(image.pixel(150, 25), empty);
    EXPECT_FALSE(chart.IsPie());
    chart.SetView(QStringLiteral("pie"));
    EXPECT_TRUE(chart.IsPie());
}

// ---- clipped picture button

TEST(HandImgSelectButtonTest, PictureLargerThanTheControlShowsItsTopLeftPart)
{
    const struct
    {
        QSizeF picture;
        QSize control;
        // Source is the part of the picture that is drawn; target is where it is drawn in the
        // control.
        QRectF source, target;
    } cases[] = {
        {{200, 100}, {80, 60}, {0, 0, 80, 60}, {0, 0, 80, 60}},
        {{200, 40}, {80, 60}, {0, 0, 80, 40}, {0, 0, 80, 40}},
        {{40, 30}, {80, 60}, {0, 0, 40, 30}, {0, 0, 80, 60}},
    };
    for (const auto& c : cases) {
        QRectF source;
        QRectF target;
        // A static helper that writes both rectangles through its reference arguments.
        CHandImgSelectButtonUI::PictureParts(c.picture, c.control, source, target);
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(target, c.target);
    }
}

// ---- hosted window

TEST_F(CustomControlsTest, HostedWindowFollowsTheControlsRectangleAndVisibility)
{
    CWndUI frame(host->root);
    frame.setGeometry(20, 30, 160, 90);
    frame.show();
    // Created without a parent; Attach makes the frame its parent, as the next check confirms.
    auto* hosted = new QWidget;
    frame.Attach(hosted);
    EXPECT_EQ(hosted->parentWidget(), &frame);
    // The hosted widget fills the frame from its own origin, and it follows the resize below.
    EXPECT_EQ(hosted->geometry(), QRect(0, 0, 160, 90));
    EXPECT_TRUE(hosted->isVisible());
    frame.resize(200, 100);
    EXPECT_EQ(hosted->geometry(), QRect(0, 0, 200, 100));
    frame.hide();
    // isVisibleTo the frame is false only when the hosted widget itself is hidden, so hiding the
    // frame hides it explicitly.
    EXPECT_FALSE(hosted->isVisibleTo(&frame));

    // A separate top-level window. AttachWindow keeps it a window and places it over the frame in
    // global coordinates.
    QWidget topLevel(nullptr, Qt::Tool);
    frame.show();
    frame.AttachWindow(&topLevel);
    EXPECT_TRUE(topLevel.isWindow());
    EXPECT_EQ(topLevel.geometry(), QRect(frame.mapToGlobal(QPoint(0, 0)), frame.size()));
    frame.hide();
    EXPECT_FALSE(topLevel.isVisible());
    // topLevel is declared after frame and is destroyed first, so it is detached here while both
    // still exist.
    frame.Detach();
}

// ---- colour palette

TEST_F(CustomControlsTest, PaletteSendsColorChangedWhenTheChoiceIsReleased)
{
    // Created outside the layout. Its object name is the sender name the recorder reports.
    CColorPaletteUI palette(host->root);
    palette.setObjectName(QStringLiteral("deng_Color_Pallet"));
    palette.resize(200, 120);
    palette.show();
    // Hooking it into the manager is what brings its notifications into the log.
    host->manager->HookTree(&palette);
    // A colour chosen by code sends no colorchanged.
    palette.SetSelectColor(Qt::blue);
    EXPECT_EQ(Log().Count(QStringLiteral("colorchanged")), 0);

    const QRect field = palette.FieldRect();
    // The drag moves before it is released, yet only one colorchanged must arrive.
    DragMouse(&palette, field.center(), field.topRight()); // full saturation and brightness
    ASSERT_EQ(Log().Count(QStringLiteral("colorchanged"), QStringLiteral("deng_Color_Pallet")), 1);
    const QColor chosen = palette.GetSelectColor();
    EXPECT_EQ(chosen.hsvSaturation(), 255);
    EXPECT_EQ(chosen.value(), 255);
    // The last notification's wParam carries the chosen colour as ARGB.
    EXPECT_EQ(quint32(Log().log.back().wParam), palette.GetSelectArgb());
}

} // namespace
} // namespace t47::test
