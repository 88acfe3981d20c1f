// A window off the screen gives up its backing store and is whole again when it comes back.

#include "UiTestSupport.h"

#include "ui/FreedMemory.h"

#include <QBackingStore>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <functional>

namespace t47::test {
namespace {

/// Paints itself in one colour and counts its paints.
class ColourWindow : public QWidget
{
  public:
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), QColor(0x20, 0x90, 0xD0));
    }
};

TEST(FreedMemoryTest, AWindowOffTheScreenDropsItsBackingStoreAndIsRepaintedWhole)
{
    UiTestApplication();
    ColourWindow window;
    window.resize(320, 200);
    ui::ReleaseBackingStoreWhileHidden(&window);

    struct Case
    {
        const char* name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"hidden (the tray)", [&] { window.hide(); }},
        {"minimised", [&] { window.showMinimized(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.showNormal();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        ASSERT_NE(window.backingStore(), nullptr);
        EXPECT_EQ(window.backingStore()->size(), window.size());

        c.leave();
        QApplication::processEvents();
        EXPECT_LE(window.backingStore()->size().width(), 1) << "the store is let go";

        const int paints = window.paints;
        window.showNormal();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.paints > paints; }, 2000));
        EXPECT_EQ(window.backingStore()->size(), window.size());
        // What the window last put on the screen, not a fresh rendering.
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
        ASSERT_FALSE(shown.isNull());
        const QSize pixels = shown.size();
        for (const QPoint at : {QPoint(1, 1), QPoint(pixels.width() - 2, pixels.height() - 2)})
            EXPECT_EQ(shown.pixelColor(at), QColor(0x20, 0x90, 0xD0)) << "the whole window is painted again";
    }
}

} // namespace
} // namespace t47::test
