// Rows a combo keeps but does not offer: nothing the user does over the closed box selects them,
// while code can still show them.

#include "UiTestSupport.h"

#include "ui/ComboRows.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListView>
#include <QWheelEvent>

namespace t47::test {
namespace {

// Rows 0, 2, 3 and 5 are withheld; 1, 4 and 6 are offered.
const QStringList kItems = {QStringLiteral("Amber"), QStringLiteral("Blue"),  QStringLiteral("Cyan"),
                            QStringLiteral("Coral"), QStringLiteral("Green"), QStringLiteral("Grey"),
                            QStringLiteral("Indigo")};
constexpr bool kOffered[] = {false, true, false, false, true, false, true};

class ComboRowsTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        combo.addItems(kItems);
        for (int row = 0; row < combo.count(); ++row)
            ui::OfferComboRow(&combo, row, kOffered[row]);
        combo.show();
    }

  public: // the cases' steps call them
    void Wheel(int steps)
    {
        const QPointF at(5, 5);
        QWheelEvent event(at, combo.mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&combo, &event);
    }

    void Key(int key, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&combo, &press);
    }

  protected:
    QComboBox combo;
};

TEST_F(ComboRowsTest, WithheldRowsAreNotListedAndReportedAsNotOffered)
{
    auto* view = qobject_cast<QListView*>(combo.view());
    ASSERT_NE(view, nullptr);
    for (int row = 0; row < combo.count(); ++row) {
        EXPECT_EQ(view->isRowHidden(row), !kOffered[row]) << row;
        EXPECT_EQ(ui::ComboRowOffered(&combo, row), kOffered[row]) << row;
    }
    EXPECT_FALSE(ui::ComboRowOffered(&combo, -1));
    EXPECT_FALSE(ui::ComboRowOffered(&combo, combo.count()));
    // Offered again, a row is listed and selectable again.
    ui::OfferComboRow(&combo, 2, true);
    EXPECT_FALSE(view->isRowHidden(2));
    EXPECT_TRUE(ui::ComboRowOffered(&combo, 2));
}

TEST_F(ComboRowsTest, NoStepOverTheClosedBoxLandsOnAWithheldRow)
{
    struct Case {
        const char* what;
        int from;
        std::function<void(ComboRowsTest&)> step;
        int expected;
    };
    const std::vector<Case> cases = {
        {"wheel down passes two withheld rows", 1, [](ComboRowsTest& t) { t.Wheel(-1); }, 4},
        {"wheel up stops before a withheld first row", 1, [](ComboRowsTest& t) { t.Wheel(1); }, 1},
        {"wheel up from the last row", 6, [](ComboRowsTest& t) { t.Wheel(1); }, 4},
        {"down arrow", 1, [](ComboRowsTest& t) { t.Key(Qt::Key_Down); }, 4},
        {"up arrow", 4, [](ComboRowsTest& t) { t.Key(Qt::Key_Up); }, 1},
        {"up arrow at the first offered row", 1, [](ComboRowsTest& t) { t.Key(Qt::Key_Up); }, 1},
        {"page down", 4, [](ComboRowsTest& t) { t.Key(Qt::Key_PageDown); }, 6},
        {"home", 6, [](ComboRowsTest& t) { t.Key(Qt::Key_Home); }, 1},
        {"end", 1, [](ComboRowsTest& t) { t.Key(Qt::Key_End); }, 6},
        {"typed letter of withheld rows only", 1, [](ComboRowsTest& t) { t.Key(Qt::Key_C, QStringLiteral("c")); }, 1},
        {"typed letter of a withheld and an offered row", 1,
         [](ComboRowsTest& t) { t.Key(Qt::Key_G, QStringLiteral("g")); }, 4},
        {"typed letter of a withheld first row", 4, [](ComboRowsTest& t) { t.Key(Qt::Key_A, QStringLiteral("a")); }, 4},
        // A value that names a withheld row is shown; the user steps away from it, never back.
        {"down from a row shown by code", 3, [](ComboRowsTest& t) { t.Key(Qt::Key_Down); }, 4},
        {"up from a row shown by code", 5, [](ComboRowsTest& t) { t.Wheel(1); }, 4},
    };
    for (const Case& c : cases) {
        combo.setCurrentIndex(c.from);
        ASSERT_EQ(combo.currentIndex(), c.from) << c.what;
        combo.view()->keyboardSearch(QString()); // the letters of one case do not join the last's
        c.step(*this);
        EXPECT_EQ(combo.currentIndex(), c.expected) << c.what;
    }
}

} // namespace
} // namespace t47::test
