// The headset's sound and voice changer panels in the running window on the emulated headset and
// its emulated audio library: the user's changes reach the library, the window's own do not.

#include "MainWindowFixture.h"

#include "app/MainWndMessages.h"
#include "devices/CBrevantoHS6533Device.h"
#include "devices/DeviceTabTimers.h"
#include "editors/CMagicControlUI.h"
#include "editors/CVirtualSetControlUI.h"
#include "editors/CVoice6533ControlUI.h"
#include "ui/LanguageText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>

namespace t47::test {
namespace {

// The row of the window's device list that holds the headset; Record and TabShown take it to find
// the headset's tab, page and device.
constexpr int kHeadsetRow = 3;

// Plugs an emulated headset and builds an emulated audio library on it. SetUp then waits for the
// headset's tab and its first contact, and gives each test the device and its three panels.
class HeadsetPanelsTest : public MainWindowTest
{
  protected:
    // The headset is plugged first because the audio library is built on it.
    void BeforeWindow() override
    {
        headset = sim::PlugHeadset(backend);
        audio = std::make_unique<sim::SimAudioLibrary>(headset);
    }

    void SetUp() override
    {
        // Each assertion below ends SetUp as soon as it fails, so a test never runs with a null
        // device or panel.
        MainWindowTest::SetUp();
        ASSERT_TRUE(Pump([this] { return TabShown(kHeadsetRow); }));
        // dynamic_cast gives null if the row holds another kind of device, and the assertion after
        // it catches that.
        device = dynamic_cast<CBrevantoHS6533Device*>(Record(kHeadsetRow)->device);
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(window->GetCurrentDevice(), device);
        QWidget* page = Record(kHeadsetRow)->page;
        voice = page->findChild<CVoice6533ControlUI*>();
        magic = page->findChild<CMagicControlUI*>();
        surround = page->findChild<CVirtualSetControlUI*>();
        ASSERT_NE(voice, nullptr) << "the sound panel is built from its layout";
        ASSERT_NE(magic, nullptr) << "the voice changer panel is built from its layout";
        ASSERT_NE(surround, nullptr) << "the 7.1 panel is built from its layout";
        // First contact (which fills the panels) follows the tab's attach timer.
        dispatcher.Advance(DeviceTabTimers::kAttachPeriodMs);
        // Against the emulated library the sound panel's audio notice ends up hidden. Waiting for
        // that, up to 5000, makes sure first contact has filled the panels before a test reads
        // them.
        ASSERT_TRUE(Pump([this] { return In<QWidget>(voice, "voice_audio_notice")->isHidden(); }, 5000));
    }

    // Finds a child control by its layout name. qobject_cast gives null when the control is of
    // another type, so callers assert on the result.
    template <class T> T* In(QWidget* panel, const char* name)
    {
        return qobject_cast<T*>(ui::CPaintManagerUI::FindSubControlByName(panel, QLatin1String(name)));
    }

    // Counts every call the emulated library has recorded. Tests compare the count before and
    // after an action to show that the action sent nothing.
    size_t SetCount() const { return audio->Calls().size(); }

    // Opens the named tab and restores the planned window size. Processing events lets the layout
    // settle before the screenshot is saved under page-grabs, and mkpath makes that folder if it
    // is missing.
    void Grab(const char* tab, const QString& name)
    {
        auto* button = qobject_cast<QAbstractButton*>(
            ui::CPaintManagerUI::FindSubControlByName(Record(kHeadsetRow)->page, QLatin1String(tab)));
        ASSERT_NE(button, nullptr) << tab;
        button->click();
        window->resize(kMainWidth, kMainHeight);
        QApplication::processEvents();
        const QDir out(QStringLiteral(T47_BIN_DIR "/page-grabs"));
        QDir().mkpath(out.path());
        EXPECT_TRUE(window->grab().save(out.filePath(name)));
    }

    // The device, as the emulated library sees it; the library is built on this same pointer.
    std::shared_ptr<sim::SimHeadset> headset;
    CBrevantoHS6533Device* device = nullptr;
    // These three panels are found in SetUp on the headset's page and are never null once SetUp
    // passes.
    CVoice6533ControlUI* voice = nullptr;
    CMagicControlUI* magic = nullptr;
    CVirtualSetControlUI* surround = nullptr;
};

TEST_F(HeadsetPanelsTest, AnEqualiserPresetChosenInThePanelReachesTheAudioLibrary)
{
    QAbstractButton* flat = In<QAbstractButton>(voice, "6533_eq_option_5");
    QAbstractButton* first = In<QAbstractButton>(voice, "6533_eq_option_1");
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(first, nullptr);
    first->click();
    // Preset 1 sends per-band gains: 7 for the first band and 5 for the tenth.
    EXPECT_EQ(audio->Value("EQ_Slider1"), 7);
    EXPECT_EQ(audio->Value("EQ_Slider10"), 5);
    // Every band shows its gain, and a preset says what it does.
    EXPECT_EQ(ui::GetControlText(In<QWidget>(voice, "eq_band_value_0")), QStringLiteral("+7"));
    EXPECT_EQ(ui::GetControlText(In<QWidget>(voice, "eq_band_value_3")), QStringLiteral("\u22123"));
    EXPECT_FALSE(first->toolTip().isEmpty());
    // Moving band 3 to its minimum makes its label read −20, so the label follows the slider and
    // not only presets.
    In<QSlider>(voice, "6533_eq_hz_slider_3")->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(ui::GetControlText(In<QWidget>(voice, "eq_band_value_3")), QStringLiteral("\u221220"))
        << "the label follows a slider the user moves";
    // Choosing preset 5 brings the first band back to 0, in the library and on slider 0, and
    // records eqType 5 in the device.
    flat->click();
    EXPECT_EQ(audio->Value("EQ_Slider1"), 0);
    EXPECT_EQ(device->HeadsetSettings().eqType, 5);
    EXPECT_TRUE(flat->isChecked());
    EXPECT_FALSE(first->isChecked());
    EXPECT_EQ(In<QSlider>(voice, "6533_eq_hz_slider_0")->value(), 0);
    EXPECT_TRUE(In<QWidget>(voice, "voice_audio_notice")->isHidden()) << "the emulated library has an equaliser";
    Grab("6533_voice_Op_tab", QStringLiteral("headset_sound_panel.png"));

    // Clicking the chosen preset again keeps it chosen and sends nothing.
    const size_t before = SetCount();
    // A second click on a checked option must neither uncheck it nor send anything.
    flat->click();
    EXPECT_TRUE(flat->isChecked());
    EXPECT_EQ(SetCount(), before);
}

// RefreshPanel redraws the panels from the device's state. None of that may come back as a user
// change, so nothing is sent and the settings compare equal.
TEST_F(HeadsetPanelsTest, TheWindowsOwnUpdatesRaiseNoEvents)
{
    const size_t before = SetCount();
    const HeadsetSystemSettings settings = device->HeadsetSettings();
    for (int round = 0; round < 2; ++round)
        device->RefreshPanel();
    // This lets any queued signals fire before the calls are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(SetCount(), before);
    EXPECT_EQ(device->HeadsetSettings(), settings);
}

TEST_F(HeadsetPanelsTest, MicrophoneAndVoiceChangerReachTheHeadset)
{
    QAbstractButton* mic = In<QAbstractButton>(voice, "6533_MicIn_option");
    ASSERT_NE(mic, nullptr);
    const bool wasMuted = device->MicMuted();
    mic->click();
    // The test compares with the earlier state, so it holds whether the microphone started muted
    // or not.
    EXPECT_NE(device->MicMuted(), wasMuted);

    QAbstractButton* enable = In<QAbstractButton>(magic, "magic_enable_option");
    QAbstractButton* effect = In<QAbstractButton>(magic, "magic_option_3");
    ASSERT_NE(enable, nullptr);
    ASSERT_NE(effect, nullptr);
    // The click only goes ahead when the box is unchecked, because a click toggles it and would
    // turn the changer off.
    if (!enable->isChecked())
        enable->click();
    EXPECT_EQ(device->HeadsetSettings().magicEnable, 1);
    effect->click();
    EXPECT_EQ(device->HeadsetSettings().magicType, 3);
    // The panel's option 3 reaches the library as the value 2.
    EXPECT_EQ(audio->Value("MagicVoice_Selection"), 2);
    EXPECT_TRUE(In<QWidget>(magic, "magic_audio_notice")->isHidden());
    Grab("magic_Op_tab", QStringLiteral("headset_voice_changer_panel.png"));
}

TEST_F(HeadsetPanelsTest, SavingATakenNameShowsTheMessageAndAddsNothing)
{
    auto* name = In<QLineEdit>(voice, "custom_eq_name_edit");
    auto* save = In<QAbstractButton>(voice, "hs_EQ_btn_save");
    auto* names = In<QComboBox>(voice, "custom_eq_name_combo");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(save, nullptr);
    ASSERT_NE(names, nullptr);
    In<QAbstractButton>(voice, "6533_eq_option_13")->click();
    name->setText(QStringLiteral("Mine"));
    save->click();
    // The first save adds the name to the list.
    ASSERT_EQ(names->count(), 1);
    // "MINE" differs from "Mine" only in case, so the taken-name check ignores case.
    name->setText(QStringLiteral("MINE"));
    save->click();
    // The message box may appear after the click returns, so the test waits for it.
    ASSERT_TRUE(Pump([] { return OpenMessageBox() != nullptr; }, 5000));
    EXPECT_EQ(ui::GetControlTextKey(OpenMessageBox()->FindControl(QStringLiteral("MessageText"))),
              QStringLiteral("message_text_5"));
    EXPECT_EQ(names->count(), 1);
}

TEST_F(HeadsetPanelsTest, TheSurroundSwitchReachesTheChipAndShowsOnlyWhatItTook)
{
    auto* option = In<QAbstractButton>(surround, "6533_virtual_option");
    ASSERT_NE(option, nullptr);
    EXPECT_TRUE(In<QWidget>(surround, "virtual_audio_notice")->isHidden()) << "the emulated chip has surround";
    EXPECT_TRUE(option->isVisibleTo(surround));
    EXPECT_FALSE(option->isChecked());
    option->click();
    EXPECT_EQ(audio->Value("VirtualSurroundEffectControl"), 1);
    const std::vector<sim::AudioCall> sets = audio->Sets("VirtualSurroundEffectControl");
    ASSERT_FALSE(sets.empty());
    // Each set also carries three further values; the last one sent here carries {4, -1, 0}.
    EXPECT_EQ(sets.back().extra, (std::array<int32_t, 3>{4, -1, 0}));
    EXPECT_TRUE(device->SurroundOn());
    window->ApplyLanguage(1); // English, for the documentation
    Grab("Virtual7.1_Op_tab", QStringLiteral("headset_surround_panel.png"));

    // A chip that refuses the change: the switch goes back to what the chip keeps.
    audio->FailSets("VirtualSurroundEffectControl");
    option->click();
    // With sets failing, the switch stays on and the library still reads 1.
    EXPECT_TRUE(option->isChecked());
    EXPECT_TRUE(device->SurroundOn());
    EXPECT_EQ(audio->Value("VirtualSurroundEffectControl"), 1);
    // Passing false stops the failures, so this click turns surround off.
    audio->FailSets("VirtualSurroundEffectControl", false);
    option->click();
    EXPECT_FALSE(option->isChecked());
    EXPECT_EQ(audio->Value("VirtualSurroundEffectControl"), 0);
}

/// A chip without virtual surround, as the system's own mixer is.
class HeadsetWithoutSurroundTest : public HeadsetPanelsTest
{
  protected:
    void BeforeWindow() override
    {
        HeadsetPanelsTest::BeforeWindow();
        // The property is removed before the window exists, so the device never sees a chip with
        // surround.
        audio->RemoveProperty("VirtualSurroundEffectControl");
    }
};

TEST_F(HeadsetWithoutSurroundTest, ThePanelSaysSoAndOffersNoSwitch)
{
    EXPECT_FALSE(device->SurroundAvailable());
    EXPECT_FALSE(In<QWidget>(surround, "virtual_audio_notice")->isHidden());
    EXPECT_FALSE(In<QWidget>(surround, "6533_virtual_option")->isVisibleTo(surround));
    window->ApplyLanguage(1); // English, for the documentation
    Grab("Virtual7.1_Op_tab", QStringLiteral("headset_surround_panel_unavailable.png"));
}

} // namespace
} // namespace t47::test
