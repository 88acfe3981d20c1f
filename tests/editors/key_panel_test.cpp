// The key assignment panel built from its layout, offscreen: assignments shown in the controls and
// read back from them, the categories a kind is offered, and a key captured in the key-name field.

#include "EditorsTestSupport.h"

#include "editors/CKeySetControlUI.h"
#include "profiles/KeyCatalogue.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QWheelEvent>

namespace t47::test {
namespace {

namespace category = assign::category;

constexpr KeyAssignment kKeyA{7, 0x20, 0x00, 0x04};

class KeyPanelTest : public EditorsTest
{
  protected:
    void SetUp() override
    {
        EditorsTest::SetUp();
        host_ = std::make_unique<LayoutHost>(QStringLiteral("XML\\CustomControlXML\\KeySetControl.xml"),
                                             CreateEditorControl);
        panel_ = qobject_cast<CKeySetControlUI*>(host_->root);
        ASSERT_NE(panel_, nullptr) << host_->error.toStdString();
        panel_->SetKeyDeviceKind(2);
        panel_->SetMacroNames({"burst", "reload"});
    }

    template <class T = QWidget> T* Find(const char* name) const
    {
        return host_->Find<T>(QLatin1String(name));
    }
    QString Text(const char* edit) const { return Find<QLineEdit>(edit)->text(); }
    void Type(const char* edit, const QString& text) const { Find<QLineEdit>(edit)->setText(text); }
    /// The user picks a category in the function combo.
    void Choose(int categoryNumber) const
    {
        auto* combo = Find<QComboBox>("keyset_function_combo");
        combo->setCurrentIndex(combo->findData(categoryNumber));
    }
    int Page() const { return Find<QStackedWidget>("function_switch_tablayout")->currentIndex(); }
    bool ModifierChecked(int button) const
    {
        return Find<QAbstractButton>(qPrintable(QStringLiteral("key_ComBox_check_%1").arg(button)))
            ->isChecked();
    }

    std::unique_ptr<LayoutHost> host_;
    CKeySetControlUI* panel_ = nullptr;
};

TEST_F(KeyPanelTest, WheelDownThreeIsStoredAsMinusThree)
{
    panel_->SetKeyAssignment({3, 0x12, 0x25, 0xFD}, {3, 0x10, 0x04, 0});
    EXPECT_TRUE(panel_->PanelShown());
    EXPECT_EQ(panel_->SelectedCategory(), category::kWheel);
    EXPECT_EQ(Page(), category::kWheel);
    EXPECT_EQ(Find<QComboBox>("keyset_mousewheel_combo")->currentIndex(), 1); // down
    EXPECT_EQ(Text("keyset_mousewheel_num_edit"), QStringLiteral("3"));
    EXPECT_EQ(Text("keyset_mousewheel_delay_edit"), QStringLiteral("2"));
    EXPECT_EQ(Text("keyset_mousewheel_speed_edit"), QStringLiteral("5"));
    EXPECT_EQ(panel_->ReadAssignment().current, (KeyAssignment{3, 0x12, 0x25, 0xFD}));

    Find<QComboBox>("keyset_mousewheel_combo")->setCurrentIndex(0); // up, still 3
    EXPECT_EQ(panel_->ReadAssignment().current, (KeyAssignment{3, 0x12, 0x25, 0x03}));
}

TEST_F(KeyPanelTest, HorizontalScrollRightFiveSetsTheDirectionBit)
{
    panel_->SetKeyAssignment(kKeyA, {7, 0x10, 0x04, 0});
    Choose(category::kHorizontalScroll);
    EXPECT_EQ(Page(), category::kHorizontalScroll);
    Find<QComboBox>("keyset_mouseswing_combo")->setCurrentIndex(1);
    Type("keyset_mouseswing_num_edit", QStringLiteral("5"));
    Type("keyset_mouseswing_delay_edit", QStringLiteral("1"));
    Type("keyset_mouseswing_speed_edit", QStringLiteral("abc")); // reads as 0
    EXPECT_EQ(panel_->ReadAssignment().current, (KeyAssignment{7, 0x11, 0x10, 0x85}));
    // What was read is the stored current assignment now.
    EXPECT_EQ(panel_->StoredAssignment().current, (KeyAssignment{7, 0x11, 0x10, 0x85}));
}

TEST_F(KeyPanelTest, RightHandModifiersShowAsLeftAndAreSavedAsLeft)
{
    panel_->SetKeyAssignment({7, 0x20, 0x10, 0x04}, kKeyA); // RCtrl+A
    EXPECT_EQ(panel_->SelectedCategory(), category::kKeyboard);
    EXPECT_EQ(panel_->GetModifier(), 1);
    EXPECT_TRUE(ModifierChecked(1));
    EXPECT_EQ(Text("keyset_keyboard_text_edit"), QStringLiteral("A"));
    EXPECT_EQ(panel_->ReadAssignment().current, (KeyAssignment{7, 0x20, 0x01, 0x04}));

    // RWin alone: the Win option and no key name, read back as LWin.
    panel_->SetKeyAssignment({7, 0x20, 0x80, 0x00}, kKeyA);
    EXPECT_EQ(panel_->GetModifier(), 4);
    EXPECT_TRUE(Text("keyset_keyboard_text_edit").isEmpty());
    EXPECT_EQ(panel_->ReadAssignment().current, (KeyAssignment{7, 0x20, 0x08, 0x00}));

    // A usage the table lacks: no modifier, no name, and the edit starts from nothing.
    panel_->SetKeyAssignment({7, 0x20, 0x00, 0xEE}, kKeyA);
    EXPECT_EQ(panel_->GetModifier(), -1);
    EXPECT_EQ(panel_->ReadAssignment().current, (KeyAssignment{7, 0x20, 0x00, 0x00}));
}

TEST_F(KeyPanelTest, AnAssignmentEqualToTheDefaultShowsAsTheDefault)
{
    const KeyAssignment volumeUp{9, 0x30, 0xE9, 0x00};
    panel_->SetKeyAssignment(volumeUp, volumeUp);
    EXPECT_EQ(panel_->SelectedCategory(), category::kDefault);
    EXPECT_EQ(Page(), category::kDefault);
    // Reading the default category gives the default back.
    EXPECT_EQ(panel_->ReadAssignment().current, volumeUp);

    // The default button's view, then the current one again; neither stores.
    panel_->SetKeyAssignment({9, 0x30, 0xE2, 0x00}, volumeUp);
    EXPECT_EQ(panel_->SelectedCategory(), category::kMedia);
    EXPECT_EQ(Find<QComboBox>("keyset_media_combo")->currentIndex(), 7); // mute
    panel_->ShowDefault();
    EXPECT_EQ(panel_->SelectedCategory(), category::kDefault);
    panel_->ShowCurrent();
    EXPECT_EQ(panel_->SelectedCategory(), category::kMedia);
    EXPECT_EQ(panel_->StoredAssignment().current, (KeyAssignment{9, 0x30, 0xE2, 0x00}));
}

TEST_F(KeyPanelTest, MacrosBeyondTheListShowNothingAndStayAsTheyAre)
{
    const KeyAssignment gone{4, 0x70, 5, 1};
    panel_->SetKeyAssignment(gone, kKeyA);
    EXPECT_EQ(panel_->SelectedCategory(), category::kMacro);
    EXPECT_EQ(Find<QComboBox>("keyset_macro_combo")->currentIndex(), -1);
    EXPECT_EQ(Find<QComboBox>("keyset_macro_over_combo")->currentIndex(), -1);
    EXPECT_EQ(panel_->ReadAssignment().current, gone);
    // Position 2 of a list of two is beyond it as well.
    panel_->SetKeyAssignment({4, 0x71, 2, 9}, kKeyA);
    EXPECT_EQ(Find<QComboBox>("keyset_macro_combo")->currentIndex(), -1);
    EXPECT_TRUE(Find("keyset_macro_cycle_layout")->isHidden());

    // A macro that exists, played a fixed number of times.
    panel_->SetKeyAssignment({4, 0x71, 1, 9}, kKeyA);
    EXPECT_EQ(Find<QComboBox>("keyset_macro_combo")->currentIndex(), 1);
    EXPECT_EQ(Find<QComboBox>("keyset_macro_over_combo")->currentIndex(), 4);
    EXPECT_FALSE(Find("keyset_macro_cycle_layout")->isHidden());
    EXPECT_EQ(Text("keyset_macro_cycle_edit"), QStringLiteral("9"));
    // Play mode 2 instead: the repeat count goes away.
    Find<QComboBox>("keyset_macro_over_combo")->setCurrentIndex(2);
    EXPECT_TRUE(Find("keyset_macro_cycle_layout")->isHidden());
    EXPECT_EQ(panel_->ReadAssignment().current, (KeyAssignment{4, 0x70, 1, 2}));
}

TEST_F(KeyPanelTest, AKeyboardIsNotOfferedDpiOrRecoilProfiles)
{
    QList<int> mouse = panel_->OfferedCategories();
    EXPECT_TRUE(mouse.contains(category::kDpi));
    EXPECT_TRUE(mouse.contains(category::kRecoil));
    EXPECT_EQ(mouse.size(), category::kCount);

    panel_->SetKeyDeviceKind(1);
    const QList<int> keyboard = panel_->OfferedCategories();
    EXPECT_FALSE(keyboard.contains(category::kDpi));
    EXPECT_FALSE(keyboard.contains(category::kRecoil));
    EXPECT_EQ(keyboard.size(), category::kCount - 2);

    // Nor can they be reached over the closed combo: a wheel step or an arrow key from the fire
    // key, which sits before DPI, passes DPI by.
    auto* function = Find<QComboBox>("keyset_function_combo");
    ASSERT_EQ(function->itemData(function->findData(category::kFire) + 1).toInt(), category::kDpi);
    const auto stepDown = [function](QEvent* event) {
        function->setCurrentIndex(function->findData(category::kFire));
        QApplication::sendEvent(function, event);
        return function->currentData().toInt();
    };
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    EXPECT_NE(stepDown(&wheel), category::kDpi);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    EXPECT_NE(stepDown(&down), category::kDpi);
    EXPECT_TRUE(keyboard.contains(function->currentData().toInt()));
}

TEST_F(KeyPanelTest, CarriedAndRowlessAssignmentsSurviveAReadBack)
{
    // 0xB0 shows as a combination without a row; reading keeps it.
    panel_->SetKeyAssignment({5, 0xB0, 0x12, 0x34}, kKeyA);
    EXPECT_EQ(panel_->SelectedCategory(), category::kCombination);
    EXPECT_EQ(Find<QComboBox>("keyset_combokey_combo")->currentIndex(), -1);
    EXPECT_EQ(panel_->ReadAssignment().current, (KeyAssignment{5, 0xB0, 0x12, 0x34}));
    // A type no category shows hides the editing controls.
    panel_->SetKeyAssignment({5, 0x22, 0, 2}, kKeyA);
    EXPECT_FALSE(panel_->PanelShown());
    EXPECT_FALSE(Find("keyset_hint_layout")->isHidden());
}

TEST_F(KeyPanelTest, ChoosingKeyboardKeyStartsFromAnEmptyKey)
{
    panel_->SetKeyAssignment({7, 0x20, 0x02, 0x05}, kKeyA); // Shift+B
    EXPECT_TRUE(ModifierChecked(2));
    Choose(category::kMedia);
    Choose(category::kKeyboard);
    EXPECT_TRUE(Text("keyset_keyboard_text_edit").isEmpty());
    EXPECT_EQ(panel_->GetModifier(), -1);
    EXPECT_EQ(panel_->ReadAssignment().current, (KeyAssignment{7, 0x20, 0x00, 0x00}));
}

TEST_F(KeyPanelTest, AKeyPressedInTheKeyFieldIsCapturedNotTyped)
{
    host_->Show();
    panel_->SetKeyAssignment(kKeyA, kKeyA);
    Choose(category::kKeyboard);
    auto* field = Find<QLineEdit>("keyset_keyboard_text_edit");
    field->setFocus();
    host_->recorder.Clear();

    QTest::keyClick(field, Qt::Key_Q);
    EXPECT_EQ(field->text(), QStringLiteral("Q"));
    EXPECT_EQ(panel_->GetModifier(), 0);
    EXPECT_EQ(panel_->StoredAssignment().current, (KeyAssignment{7, 0x20, 0x00, 0x14}));
    ASSERT_EQ(
        host_->recorder.Count(QStringLiteral("keycapture"), QStringLiteral("keyset_keyboard_text_edit")), 1);

    // A modifier selects its option and clears the name; the next key keeps the modifier.
    QTest::keyClick(field, Qt::Key_Alt);
    EXPECT_EQ(panel_->GetModifier(), 3);
    EXPECT_TRUE(field->text().isEmpty());
    QTest::keyClick(field, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(field->text(), QStringLiteral("Num 5"));
    EXPECT_EQ(panel_->StoredAssignment().current, (KeyAssignment{7, 0x20, 0x04, 0x5D}));
    // A key the table does not name is swallowed and changes nothing.
    QTest::keyClick(field, Qt::Key_LaunchMail);
    EXPECT_EQ(field->text(), QStringLiteral("Num 5"));
    EXPECT_EQ(host_->recorder.Count(QStringLiteral("keycapture")), 3);
}

} // namespace
} // namespace t47::test
