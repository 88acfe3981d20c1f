// How preview colours reach the screen: a changed colour is on the key's pixels within two frames
// of the picture's frame clock, a frame redraws no key face, and the frame clock follows the
// picture on and off the screen.

#include "EditorsTestSupport.h"

#include "editors/CDevicePageUI.h"
#include "editors/PictureVisibilityWatcher.h"
#include "sim/SimHidBackend.h"
#include "ui/CDeviceKeyButtonUI.h"
#include "ui/CSelectPanelUI.h"
#include "ui/QtDispatcher.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <functional>

namespace t47::test {
namespace {

constexpr int kRowMouse = 0;
constexpr int kRowKeyboard = 1;
constexpr int kKey = 51; // a letter key in the middle of the keyboard

class PreviewFrames : public EditorsTest
{
  protected:
    DevicePageParts Build(int row)
    {
        DevicePageContext context;
        context.backend = &backend_;
        context.dispatcher = &dispatcher_;
        context.paintManager = host_.manager;
        std::optional<DevicePageParts> parts = BuildDevicePage(row, context);
        EXPECT_TRUE(parts.has_value());
        host_.Adopt(*parts);
        return *parts;
    }

    /// The keyboard's page, its tab selected, in a window on the screen.
    DevicePageParts ShowKeyboard(CDevicePageUI*& page)
    {
        const DevicePageParts keyboard = Build(kRowKeyboard);
        page = qobject_cast<CDevicePageUI*>(keyboard.page);
        keyboard.tab->setVisible(true);
        keyboard.tab->SetTabSelected(true);
        host_.window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host_.window));
        return keyboard;
    }

    /// The picture panel of a shown page, or null.
    static ui::CSelectPanelUI* PicturePanelOf(CDevicePageUI* page)
    {
        return page != nullptr ? qobject_cast<ui::CSelectPanelUI*>(page->PicturePanel()) : nullptr;
    }

    /// One frame as the frame clock runs it: the preview onto the picture, then the event loop
    /// draws what changed and hands it to the screen.
    static void Frame(const DevicePageParts& parts)
    {
        parts.device->PaintPreview();
        parts.tab->RepaintPicture();
        QApplication::processEvents();
    }

    /// A pixel of what the window last put on the screen (not a fresh rendering).
    QColor ScreenPixel(QPoint windowPoint)
    {
        const QImage screen =
            QGuiApplication::primaryScreen()->grabWindow(host_.window.winId()).toImage();
        return screen.pixelColor(windowPoint * screen.devicePixelRatio());
    }

    sim::SimHidBackend backend_;
    ui::QtDispatcher dispatcher_;
    PageHost host_;
};

TEST_F(PreviewFrames, AChangedColourReachesTheKeysPixelsWithinTwoFrames)
{
    CDevicePageUI* page = nullptr;
    const DevicePageParts keyboard = ShowKeyboard(page);
    ASSERT_NE(page, nullptr);
    QApplication::processEvents();

    ui::CDeviceKeyButtonUI* cap = page->PictureButton(QStringLiteral("key_%1").arg(kKey));
    ASSERT_NE(cap, nullptr);
    // Inside the cap, clear of its label and border.
    const QPoint probe = cap->mapTo(&host_.window, QPoint(4, cap->height() / 2));

    struct Case
    {
        LightColor colour;
        const char* name;
    };
    for (const Case& c : {Case{{255, 0, 0, 255}, "red"}, Case{{0, 255, 0, 255}, "green"},
                          Case{{0, 0, 255, 255}, "blue"}}) {
        SCOPED_TRACE(c.name);
        keyboard.device->SetPreviewColour(kKey, c.colour);
        const int faces = cap->FaceRenders();
        Frame(keyboard);
        Frame(keyboard);
        const QColor shown = ScreenPixel(probe);
        const int wanted = c.colour.red != 0 ? shown.red() : c.colour.green != 0 ? shown.green() : shown.blue();
        const int others = shown.red() + shown.green() + shown.blue() - wanted;
        EXPECT_GT(wanted, 60) << shown.name().toStdString();
        EXPECT_GT(wanted, others) << "the key cap is filled with its light: " << shown.name().toStdString();
        EXPECT_EQ(cap->FaceRenders(), faces) << "a colour change redraws no key face";
    }
}

/// Counts the paint events its watched widgets receive.
class PaintCounter : public QObject
{
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(PreviewFrames, TheKeyboardPictureIsOnePaintEventThatRedrawsOnlyChangedKeys)
{
    CDevicePageUI* page = nullptr;
    const DevicePageParts keyboard = ShowKeyboard(page);
    ui::CSelectPanelUI* panel = PicturePanelOf(page);
    ASSERT_NE(panel, nullptr);
    PaintCounter keyPaints;
    const QList<ui::CDeviceKeyButtonUI*> keys = page->PictureButtons();
    ASSERT_GT(keys.size(), 100);
    for (ui::CDeviceKeyButtonUI* key : keys)
        key->installEventFilter(&keyPaints);
    Frame(keyboard); // every light takes its first colour
    Frame(keyboard);

    ui::CDeviceKeyButtonUI* cap = page->PictureButton(QStringLiteral("key_%1").arg(kKey));
    ui::CDeviceKeyButtonUI* far = page->PictureButton(QStringLiteral("key_%1").arg(kKey + 20));
    ASSERT_NE(cap, nullptr);
    ASSERT_NE(far, nullptr);
    ASSERT_TRUE(cap->isVisible()) << "a key stays a shown button (clicks, tool tips, hit tests)";
    const int passes = panel->PaintPasses();
    keyboard.device->SetPreviewColour(kKey, {255, 0, 0, 255});
    Frame(keyboard);
    EXPECT_EQ(panel->PaintPasses(), passes + 1) << "one paint event for the frame";
    // Only the changed key's rectangle (the repaint manager may round it out by a few pixels).
    EXPECT_TRUE(panel->LastPaintRegion().boundingRect().contains(cap->geometry()));
    EXPECT_TRUE(cap->geometry().adjusted(-4, -4, 4, 4).contains(panel->LastPaintRegion().boundingRect()));
    EXPECT_FALSE(panel->LastPaintRegion().intersects(far->geometry()));
    // A frame with no change paints nothing at all.
    Frame(keyboard);
    EXPECT_EQ(panel->PaintPasses(), passes + 1);
    EXPECT_EQ(keyPaints.paints, 0) << "keys never paint themselves";

    // The key's own states still show: a selection repaints it (through the panel).
    cap->SetSelected(true);
    QApplication::processEvents();
    EXPECT_EQ(panel->PaintPasses(), passes + 2);
    EXPECT_TRUE(panel->LastPaintRegion().contains(cap->geometry().center()));
    EXPECT_EQ(keyPaints.paints, 0);

    // Every key changes (an animated effect): one rectangle around them, not one per key, which
    // would make each drawing of the paint clip against a hundred rectangles.
    for (int zone = 0; zone < 130; ++zone)
        keyboard.device->SetPreviewColour(zone, {0, 0, static_cast<uint8_t>(zone), 255});
    Frame(keyboard);
    EXPECT_EQ(panel->PaintPasses(), passes + 3);
    EXPECT_EQ(panel->LastPaintRegion().rectCount(), 1);
    EXPECT_TRUE(panel->LastPaintRegion().contains(cap->geometry()));
    EXPECT_TRUE(panel->LastPaintRegion().contains(far->geometry()));
}

TEST_F(PreviewFrames, FramesRepaintNothingUnderThePictureAndFaceChangesStillShow)
{
    CDevicePageUI* page = nullptr;
    const DevicePageParts keyboard = ShowKeyboard(page);
    ui::CSelectPanelUI* panel = PicturePanelOf(page);
    ASSERT_NE(panel, nullptr);
    Frame(keyboard);
    Frame(keyboard);
    PaintCounter underPaints;
    for (QWidget* w = panel->parentWidget(); w != nullptr; w = w->parentWidget())
        w->installEventFilter(&underPaints);
    const int backdrops = panel->BackdropRenders();

    ui::CDeviceKeyButtonUI* cap = page->PictureButton(QStringLiteral("key_%1").arg(kKey));
    ASSERT_NE(cap, nullptr);
    for (const LightColor colour : {LightColor{255, 0, 0, 255}, LightColor{0, 0, 255, 255}}) {
        keyboard.device->SetPreviewColour(kKey, colour);
        Frame(keyboard);
    }
    EXPECT_EQ(underPaints.paints, 0) << "the picture covers what lies under it";
    EXPECT_EQ(panel->BackdropRenders(), backdrops) << "what lies under it is drawn once";

    // A face that changes (selection) still reaches the screen, light and all.
    const QRect capOnWindow(cap->mapTo(&host_.window, QPoint(0, 0)), cap->size());
    const QImage before = QGuiApplication::primaryScreen()->grabWindow(host_.window.winId()).toImage();
    cap->SetSelected(true);
    QApplication::processEvents();
    const QImage after = QGuiApplication::primaryScreen()->grabWindow(host_.window.winId()).toImage();
    const qreal ratio = after.devicePixelRatio();
    const QRect pixels(capOnWindow.topLeft() * ratio, capOnWindow.size() * ratio);
    EXPECT_NE(before.copy(pixels), after.copy(pixels)) << "the selected key looks selected";
    EXPECT_EQ(panel->BackdropRenders(), backdrops);

    // The window grows: the backdrop follows the window's background.
    host_.window.resize(host_.window.size() + QSize(40, 30));
    QApplication::processEvents();
    Frame(keyboard);
    EXPECT_GT(panel->BackdropRenders(), backdrops);
}

TEST_F(PreviewFrames, AHiddenPictureDropsItsPicturesAndShowsTheLightsAgainWhenBack)
{
    CDevicePageUI* page = nullptr;
    const DevicePageParts keyboard = ShowKeyboard(page);
    ui::CSelectPanelUI* panel = PicturePanelOf(page);
    ASSERT_NE(panel, nullptr);
    ui::CDeviceKeyButtonUI* cap = page->PictureButton(QStringLiteral("key_%1").arg(kKey));
    ASSERT_NE(cap, nullptr);
    keyboard.device->SetPreviewColour(kKey, LightColor{255, 0, 0, 255});
    Frame(keyboard);
    Frame(keyboard);
    EXPECT_TRUE(panel->HoldsPictures());
    const int backdrops = panel->BackdropRenders();

    struct Case
    {
        const char* name;
        std::function<void()> hide;
    };
    const Case cases[] = {
        {"closed to the tray", [this] { host_.window.hide(); }},
        {"minimised", [this] { host_.window.showMinimized(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.hide();
        QApplication::processEvents();
        EXPECT_FALSE(panel->HoldsPictures());
        // The light changes while nobody looks; back on the screen the key shows the new one.
        keyboard.device->SetPreviewColour(kKey, LightColor{0, 0, 255, 255});
        host_.window.showNormal();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_.window));
        Frame(keyboard);
        Frame(keyboard);
        EXPECT_TRUE(panel->HoldsPictures());
        const QColor shown = ScreenPixel(cap->mapTo(&host_.window, QPoint(4, cap->height() / 2)));
        EXPECT_GT(shown.blue(), 60) << shown.name().toStdString();
        EXPECT_GT(shown.blue(), shown.red() + shown.green()) << shown.name().toStdString();
        keyboard.device->SetPreviewColour(kKey, LightColor{255, 0, 0, 255});
        Frame(keyboard);
    }
    EXPECT_GT(panel->BackdropRenders(), backdrops) << "made again after each return";
}

TEST_F(PreviewFrames, FramesRunOnlyWhileThePictureIsOnScreen)
{
    const DevicePageParts keyboard = Build(kRowKeyboard);
    const DevicePageParts mouse = Build(kRowMouse);
    keyboard.tab->setVisible(true);
    mouse.tab->setVisible(true);
    keyboard.tab->SetTabSelected(true);
    host_.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_.window));
    QApplication::processEvents();
    EXPECT_TRUE(keyboard.tab->IsPictureOnScreen());
    EXPECT_FALSE(mouse.tab->IsPictureOnScreen()) << "its page is not the one shown";
    EXPECT_TRUE(keyboard.device->PreviewShown());
    EXPECT_FALSE(mouse.device->PreviewShown());

    mouse.tab->SetTabSelected(true);
    QApplication::processEvents();
    EXPECT_FALSE(keyboard.device->PreviewShown());
    EXPECT_TRUE(mouse.device->PreviewShown());

    host_.window.showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(mouse.device->PreviewShown()) << "minimised";
    EXPECT_FALSE(keyboard.device->PreviewShown());
    host_.window.showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_.window));
    QApplication::processEvents();
    EXPECT_TRUE(mouse.device->PreviewShown()) << "restored";

    host_.window.hide(); // closed to the tray
    QApplication::processEvents();
    EXPECT_FALSE(mouse.device->PreviewShown());
    EXPECT_FALSE(keyboard.device->PreviewShown());
    EXPECT_FALSE(PictureVisibilityWatcher::OnScreen(qobject_cast<CDevicePageUI*>(mouse.page)->PicturePanel()));

    host_.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_.window));
    QApplication::processEvents();
    EXPECT_TRUE(mouse.device->PreviewShown());
}

} // namespace
} // namespace t47::test

