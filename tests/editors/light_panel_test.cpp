// The lighting panel from its layout, offscreen: colour fields, swatches and palette, the groups
// each effect enables and shows on every kind, the effect list and the audio section.

#include "EditorsTestSupport.h"

#include "editors/CLightControlUI.h"
#include "lighting/LightPanelRules.h"
#include "ui/CColorPaletteUI.h"
#include "ui/CDialogBuilder.h"
#include "ui/LanguageText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QWheelEvent>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

#include <memory>

namespace t47::test {
namespace {

// Every test builds a fresh panel from this layout in SetUp, so no control state carries over from
// one test to the next.
constexpr char kLayout[] = "XML\\CustomControlXML\\LightControl.xml";

// The panel goes into the host's page stack as the current page. The visibility checks compare
// against the panel itself, so they hold without the window ever being shown.
class LightPanelTest : public EditorsTest
{
  protected:
    void SetUp() override
    {
        EditorsTest::SetUp();
        // The builder returns the layout's root widget. If that root is not a CLightControlUI, the
        // cast yields null, and the fatal assertion ends SetUp so the test body does not run
        // against a null panel.
        QWidget* built = ui::CDialogBuilder::Create(QLatin1String(kLayout), &host_.window, host_.manager,
                                                    CreateEditorControl);
        panel_ = qobject_cast<CLightControlUI*>(built);
        ASSERT_NE(panel_, nullptr);
        // Making the panel the current page puts it inside the host window's widget tree, as it
        // would sit in the application.
        host_.pages->addWidget(panel_);
        host_.pages->setCurrentWidget(panel_);
    }

    /// A panel of `kind` showing the kind's effects from the shipped table.
    void ShowKind(int kind, int profileIndex)
    {
        panel_->SetLightDeviceKind(kind);
        // The shipped default table is read again on every call. The two 4s become the brightness
        // and speed slider maximums, as the effect-list test shows with 3 and 2.
        const DefaultLightTable table = DefaultLightTable::Load(DefaultLightTable::PathIn(DefaultDataFolder()));
        panel_->SetModeList(table.Effects(profileIndex), 4, 4);
    }

    // Control looks the name up in the panel. The cast gives null when the name is missing or the
    // control is of another type.
    template <class T = QWidget> T* Child(const char* name) const
    {
        return qobject_cast<T*>(panel_->Control(QLatin1String(name)));
    }
    // Both helpers read as false for a control that is not there, instead of dereferencing null.
    // Shown uses isVisibleTo(panel_), so it ignores whether the window itself is on screen.
    bool Shown(const char* name) const { return Child(name) != nullptr && Child(name)->isVisibleTo(panel_); }
    bool Enabled(const char* name) const { return Child(name) != nullptr && Child(name)->isEnabled(); }

    PageHost host_;
    CLightControlUI* panel_ = nullptr;
};

TEST_F(LightPanelTest, ColourFieldsClampToAByteAndAnEmptyFieldIsZero)
{
    ShowKind(1, 0);
    LightSetting light;
    light.mode = 5;
    light.red = 10;
    light.green = 20;
    light.blue = 30;
    light.multiColor = 1;
    // Palette colour 0xFF0A141E is opaque alpha, then red 10 (0x0A), green 20 (0x14) and blue 30
    // (0x1E), taken from the fields just filled.
    panel_->ShowLightSetting(light);
    EXPECT_EQ(panel_->GetColorText('G'), QStringLiteral("20"));
    EXPECT_EQ(panel_->GetPaletteColor(), 0xFF0A141Eu);

    auto* green = Child<QLineEdit>("deng_edit_G");
    ASSERT_NE(green, nullptr);
    // setText bypasses the field's key filtering. The 300 gets in and is clamped only when
    // CommitColourField runs.
    green->setText(QStringLiteral("300"));
    panel_->CommitColourField(green);
    EXPECT_EQ(green->text(), QStringLiteral("255"));
    // ReadLightSetting starts from the setting passed in and overwrites it from the controls. That
    // is why multiColor comes back 0 here although light had 1.
    LightSetting read = panel_->ReadLightSetting(light);
    EXPECT_EQ(read.green, 255);
    EXPECT_EQ(read.red, 10);
    EXPECT_EQ(read.multiColor, 0) << "a colour of one's own ends the rainbow";
    // Only the green byte changes: 0x14 becomes 0xFF, giving 0xFF0AFF1E.
    EXPECT_EQ(panel_->GetPaletteColor(), 0xFF0AFF1Eu);

    green->clear();
    // Committing an empty field writes 0 into it rather than leaving it blank.
    panel_->CommitColourField(green);
    EXPECT_EQ(green->text(), QStringLiteral("0"));
    EXPECT_EQ(panel_->ReadLightSetting(light).green, 0);

    // Letters never get into a field.
    green->setText(QStringLiteral("12"));
    // keyClicks sends real key events, so the field's input filtering applies. The text stays
    // "12".
    QTest::keyClicks(green, QStringLiteral("x"));
    EXPECT_EQ(green->text(), QStringLiteral("12"));
}

TEST_F(LightPanelTest, SwatchesAndPaletteFillTheFields)
{
    ShowKind(1, 0);
    // The swatch queries run after an effect is selected.
    panel_->SelectMode(5);
    EXPECT_EQ(panel_->GetColorOption(3), 0x00FF00u);
    // An index past the swatches returns 0 rather than failing.
    EXPECT_EQ(panel_->GetColorOption(99), 0u) << "no such swatch";
    // Multicolour is turned on first, so the test can see that taking a swatch turns it off.
    panel_->SetMultiColor(true);
    ASSERT_TRUE(panel_->TakeColorOption(0));
    // An empty base setting means red, green and blue come only from the fields. Swatch 0 put red
    // 255 and green 0 there.
    EXPECT_EQ(panel_->ReadLightSetting({}).red, 255);
    EXPECT_EQ(panel_->GetColorText('G'), QStringLiteral("0"));
    EXPECT_FALSE(panel_->GetMultiColor());
    EXPECT_FALSE(panel_->TakeColorOption(99));

    // The palette's selection is set directly. TakePaletteColour then copies it into the three
    // fields, which read back as 1, 2, 3.
    Child<ui::CColorPaletteUI>("deng_Color_Pallet")->SetSelectColor(QColor(1, 2, 3));
    panel_->TakePaletteColour();
    const LightSetting read = panel_->ReadLightSetting({});
    EXPECT_EQ((std::array<int, 3>{read.red, read.green, read.blue}), (std::array<int, 3>{1, 2, 3}));
}

TEST_F(LightPanelTest, EachEffectEnablesAndShowsItsGroups)
{
    // One row per kind, effect and same-mode capability, with the expected state of each control
    // group after SelectMode.
    struct Case
    {
        int kind;
        int mode;
        bool capable;
        // The speed group counts as shown only when it is also enabled, so the check compares
        // Shown against speedShown && speedEnabled.
        bool speedShown;
        bool speedEnabled;
        bool customShown;
        bool multiEnabled;
        bool sameShown;
        const char* firstLabel;
        // Expected index of the page in the colour stack.
        int colourPage;
    };
    // clang-format off
    const Case cases[] = {
        // kind mode cap  speed  speedOn custom multi  same   first direction label                  page
        {1,  21, true,  false, false, true,  false, false, "light_set_right_to_left_text",     0},
        {1,  3,  true,  true,  false, false, false, false, "light_set_outside_to_inside_text", 0},
        {1,  4,  true,  true,  true,  false, true,  false, "light_set_clockwise_text",         0},
        {1,  7,  true,  true,  false, false, true,  true,  "light_set_right_to_left_text",     0},
        {1,  7,  false, true,  false, false, true,  false, "light_set_right_to_left_text",     0},
        {1,  29, true,  false, false, false, true,  false, "light_set_right_to_left_text",     1},
        {1,  36, true,  true,  true,  false, true,  false, "light_set_down_to_up_text",        0},
        {1,  60, true,  true,  false, false, false, false, "light_set_right_to_left_text",     0},
        {2,  1,  true,  true,  true,  false, false, true,  "light_set_right_to_left_text",     0},
        {2,  6,  true,  true,  true,  false, false, false, "light_set_right_to_left_text",     0},
        {3,  2,  true,  true,  true,  false, true,  true,  "light_set_right_to_left_text",     0},
        {7,  5,  true,  true,  false, false, false, false, "light_set_right_to_left_text",     0},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Tags every failure inside the loop with the case it came from.
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mode " << c.mode << " capable " << c.capable);
        // Kind 1 takes effect list 0 of the table and every other kind list 1. The panel is
        // reloaded per case, so nothing from the previous row leaks in.
        ShowKind(c.kind, c.kind == 1 ? 0 : 1);
        // Capability is set before the effect is selected. The two mode 7 rows differ only in it,
        // and the same-mode control shows only when capable.
        panel_->SetSameModeCapable(c.capable);
        panel_->SelectMode(c.mode);
        EXPECT_EQ(Shown("deng_speed_layout"), c.speedShown && c.speedEnabled);
        EXPECT_EQ(Enabled("deng_speed_layout"), c.speedEnabled);
        EXPECT_EQ(Shown("lightcustom_layout"), c.customShown);
        EXPECT_EQ(Enabled("deng_7color_check"), c.multiEnabled);
        EXPECT_EQ(Shown("deng_same_mode"), c.sameShown);
        // The label is compared by its language key, so the check does not depend on the loaded
        // language.
        EXPECT_EQ(ui::GetControlTextKey(Child("deng_FXL_check")), QLatin1String(c.firstLabel));
        EXPECT_EQ(Child<QStackedWidget>("light_color_tablayout")->currentIndex(), c.colourPage);
    }
    // What an effect does not use is left out, not greyed; a card with nothing left goes with it.
    struct Use
    {
        int mode;
        // Whether the direction group, the multicolour check, the parameters card and the colour
        // group are each shown.
        bool direction, multiColour, parameters, colours;
    };
    // Mode 28 uses none of them, so all four are hidden, the parameters card included.
    for (const Use& use : {Use{3, true, false, true, false}, Use{7, false, true, true, true},
                           Use{28, false, false, false, false}, Use{21, false, false, true, true}}) {
        SCOPED_TRACE(testing::Message() << "keyboard mode " << use.mode);
        ShowKind(1, 0);
        panel_->SelectMode(use.mode);
        EXPECT_EQ(Shown("deng_fx_layout"), use.direction);
        EXPECT_EQ(Shown("deng_7color_check"), use.multiColour);
        EXPECT_EQ(Shown("light_params_card"), use.parameters);
        EXPECT_EQ(Shown("light_color_layout"), use.colours);
    }
    // Mode 46 shows the second zone's selector and nothing of the audio section.
    ShowKind(1, 0);
    // Here the speed group is hidden yet stays enabled. In the table above, a hidden speed group
    // always went with a disabled one.
    panel_->SelectMode(46);
    EXPECT_TRUE(Shown("light_combo_ZZCCmodeSelectLayout"));
    EXPECT_FALSE(Shown("light_combo_AudiomodeSelectLayout"));
    EXPECT_FALSE(Shown("deng_speed_layout"));
    EXPECT_TRUE(Enabled("deng_speed_layout"));
}

TEST_F(LightPanelTest, EveryModeOfEveryKindHasExactlyOneRow)
{
    for (int kind : {1, 2, 3, 7}) {
        // Each rule carries a 64-bit mode mask in which bit n stands for mode n.
        const std::span<const lightpanel::ModeRule> rules = lightpanel::RulesOfKind(kind);
        ASSERT_FALSE(rules.empty());
        // The last rule's empty mask makes it the fallback for modes no other rule names.
        EXPECT_EQ(rules.back().modes, 0u) << "the fallback names no mode";
        // All 64 bit positions are checked. A mode may appear in no rule and fall to the fallback,
        // but never in two.
        for (int mode = 0; mode < 64; ++mode) {
            int rows = 0;
            for (const lightpanel::ModeRule& rule : rules)
                rows += static_cast<int>((rule.modes >> mode) & 1U);
            EXPECT_LE(rows, 1) << "kind " << kind << " mode " << mode;
        }
    }
    // A kind with no rules gives an empty span, and RuleFor returns null instead of a fallback
    // rule.
    EXPECT_TRUE(lightpanel::RulesOfKind(5).empty());
    EXPECT_EQ(lightpanel::RuleFor(5, 1), nullptr);
}

TEST_F(LightPanelTest, EffectListHidesWhatIsNotOfferedAndKeepsPositions)
{
    // The middle entry is not offered. Its row is still created, so combo positions stay aligned
    // with the list.
    std::vector<LightEffectName> effects = {{"light_effect_wave", true, 0},
                                            {"light_effect_reserved", false, 9},
                                            {"light_effect_static", true, 3}};
    panel_->SetLightDeviceKind(2);
    // Besides the effects, the two numbers set the brightness and speed slider maximums checked
    // below.
    panel_->SetModeList(effects, 3, 2);
    auto* modes = Child<QComboBox>("light_combo_modeSelect");
    ASSERT_EQ(modes->count(), 3);
    // The item shows the translated text of the effect's key, and the tooltip carries the same
    // text.
    EXPECT_EQ(modes->itemText(2), QStringLiteral("Static"));
    EXPECT_EQ(modes->itemData(2, Qt::ToolTipRole).toString(), QStringLiteral("Static"));
    EXPECT_TRUE(qobject_cast<QListView*>(modes->view())->isRowHidden(1));
    // Nor does a wheel step or an arrow key over the closed combo select it.
    modes->setCurrentIndex(0);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // A wheel step down from row 0 skips the hidden row 1 and lands on 2. The up key from 2 skips
    // it again back to 0.
    QApplication::sendEvent(modes, &wheel);
    EXPECT_EQ(modes->currentIndex(), 2);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(modes, &up);
    EXPECT_EQ(modes->currentIndex(), 0);
    EXPECT_EQ(Child<QSlider>("deng_light_slider")->maximum(), 3);
    EXPECT_EQ(Child<QSlider>("deng_speed_slider")->maximum(), 2);
    panel_->SelectMode(2);
    EXPECT_EQ(panel_->GetMode(), 2);
    // An effect number that names no entry of this list leaves GetMode at -1.
    panel_->SelectMode(7);
    EXPECT_EQ(panel_->GetMode(), -1);

    // Setters raise no notifications: only the user's changes reach the main window.
    host_.recorder.log.clear();
    LightSetting light;
    light.mode = 2;
    light.direction = 1;
    light.multiColor = 1;
    // Direction 1 shows as the first direction button checked and the second unchecked.
    panel_->ShowLightSetting(light);
    EXPECT_TRUE(host_.recorder.log.empty());
    EXPECT_EQ(panel_->GetDirection(), 1);
    EXPECT_TRUE(Child<QAbstractButton>("deng_FXL_check")->isChecked());
    EXPECT_FALSE(Child<QAbstractButton>("deng_FXR_check")->isChecked());
}

TEST_F(LightPanelTest, AudioSectionEditsTheChosenColour)
{
    ShowKind(1, 0);
    // Audio mode 1 with colour type 0 means the background colour is the one being edited.
    AudioLightSetting audio;
    audio.audioMode = 1;
    audio.bkRed = 1;
    audio.bkGreen = 2;
    audio.bkBlue = 3;
    audio.fgRed = 200;
    audio.sevenColor = 1;
    audio.colorType = 0;
    // SetAudioLightInfo returns false only when the panel lacks its audio controls, as the
    // bare-panel test shows.
    ASSERT_TRUE(panel_->SetAudioLightInfo(audio));
    EXPECT_TRUE(Child<QAbstractButton>("audio_BkColor_check")->isChecked());
    EXPECT_FALSE(Child<QAbstractButton>("audio_FgColor_check")->isChecked());
    EXPECT_FALSE(Enabled("deng_7audiocolor_check")) << "the background has no rainbow";
    EXPECT_EQ(Child<QLineEdit>("deng_audioedit_B")->text(), QStringLiteral("3"));

    // The user switches to the foreground: its colour is shown and the rainbow offered.
    Child<QAbstractButton>("audio_FgColor_check")->setChecked(true);
    std::optional<AudioLightSetting> read = panel_->GetAudioLightInfo(false);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->colorType, 1);
    // Feeding the read setting back shows the foreground red of 200 in the field.
    ASSERT_TRUE(panel_->SetAudioLightInfo(*read));
    EXPECT_EQ(Child<QLineEdit>("deng_audioedit_R")->text(), QStringLiteral("200"));
    EXPECT_TRUE(Enabled("deng_7audiocolor_check"));
    // The seven-colour flag was kept while the background was edited, and shows now.
    EXPECT_EQ(read->sevenColor, 1);
    EXPECT_TRUE(Child<QAbstractButton>("deng_7audiocolor_check")->isChecked());

    // Back to the background and to the foreground again: the flag is only disabled meanwhile.
    for (const char* option : {"audio_BkColor_check", "audio_FgColor_check"}) {
        Child<QAbstractButton>(option)->setChecked(true);
        read = panel_->GetAudioLightInfo(false);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->sevenColor, 1) << option;
        ASSERT_TRUE(panel_->SetAudioLightInfo(*read));
    }
    EXPECT_EQ(read->colorType, 1);
    EXPECT_TRUE(Child<QAbstractButton>("deng_7audiocolor_check")->isChecked());

    // A swatch becomes the foreground colour; the background keeps its own.
    ASSERT_TRUE(panel_->TakeAudioColorOption(5)); // blue
    read = panel_->GetAudioLightInfo(true);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ((std::array<int, 3>{read->fgRed, read->fgGreen, read->fgBlue}), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(read->bkBlue, 3);

    auto* red = Child<QLineEdit>("deng_audioedit_R");
    // 999 clamps to 255 on commit. Together with the blue swatch's 0 green and 255 blue, the
    // colour reads 0xFF00FF.
    red->setText(QStringLiteral("999"));
    panel_->CommitAudioColourField(red);
    EXPECT_EQ(panel_->GetLightAudioColor(), std::optional<quint32>(0xFF00FFu));

    // The rainbow bars take no colours from the panel.
    audio.audioMode = 3;
    // With mode 3, both the colour fields and the palette group are disabled.
    ASSERT_TRUE(panel_->SetAudioLightInfo(audio));
    EXPECT_FALSE(Enabled("light_audiocolor_layout"));
    EXPECT_FALSE(Enabled("audiocolorpallet_layout"));
}

TEST_F(LightPanelTest, APanelWithoutItsControlsSaysWhichOperationFailed)
{
    // A default-constructed panel is never built from the layout, so none of its child controls
    // exist.
    CLightControlUI bare;
    QString error;
    // The optional error string receives a message naming the operation that could not find its
    // controls.
    EXPECT_FALSE(bare.SetAudioLightInfo({}, &error));
    EXPECT_EQ(error, QStringLiteral(" SetAudioLightInfo control is NULL"));
    EXPECT_FALSE(bare.GetAudioLightInfo(true, &error).has_value());
    EXPECT_EQ(error, QStringLiteral("GetAudioLightInfo control is NULL"));
    EXPECT_FALSE(bare.GetLightAudioColor(&error).has_value());
    EXPECT_EQ(error, QStringLiteral("GetLightAudioColor control is NULL"));
    // Without controls, the getters fall back to fixed values: mode -1, brightness 0, opaque
    // black, empty text.
    EXPECT_EQ(bare.GetMode(), -1);
    EXPECT_EQ(bare.GetBrightness(), 0);
    EXPECT_EQ(bare.GetPaletteColor(), 0xFF000000u);
    EXPECT_EQ(bare.GetColorText('R'), QString());
}

} // namespace
} // namespace t47::test
