// The lighting panel through the real main window on the simulated devices: an effect chosen on
// the panel reaches the device's settings block and its picture, custom keys painted on the
// picture reach the keyboard's light mask, and "deng_same_mode" gives every device the effect.

#include "MainWindowFixture.h"

#include "app/MainWndMessages.h"
#include "recorder/RecorderProtocol.h"
#include "ui/LanguageText.h"
#include "devices/CBrevantoKeyboardDevice.h"
#include "editors/CDevicePageUI.h"
#include "editors/CLightControlUI.h"
#include "ui/CDeviceKeyButtonUI.h"
#include "ui/CSelectPanelUI.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSlider>
#include <QThread>
#include <QTest>

#include <set>
#include <tuple>

namespace t47::test {
namespace {

// These are the window's device rows in the demo set's order, and they are passed to Record, Page
// and Panel.
constexpr int kMouseRow = 0;
constexpr int kKeyboardRow = 1;
constexpr int kPadRow = 2;
constexpr int kHeadsetRow = 3;
constexpr size_t kModeCodeByte = 1; ///< every kind's settings block carries the effect's code here

// The fixture drives the real main window through MainWindowTest and reaches each device's page,
// lighting panel and simulated firmware by row.
class LightPanelWindowTest : public MainWindowTest
{
  protected:
    /// Runs the window and the tab timers until `done` holds.
    bool Run(const std::function<bool()>& done)
    {
        // On each round the dispatcher is advanced by 20 before the condition is checked, so the
        // window's timer-driven work can move forward while Pump waits.
        return Pump([&] {
            dispatcher.Advance(20);
            return done();
        });
    }

    // qobject_cast yields null if the row's page is not a CDevicePageUI, and Panel dereferences it
    // at once, so Panel is only used on rows that Ready has already accepted.
    CDevicePageUI* Page(int row) const { return qobject_cast<CDevicePageUI*>(Record(row)->page); }
    CLightControlUI* Panel(int row) const { return Page(row)->LightPanel(); }

    /// The device of `row` is attached and its panel shows its effects.
    bool Ready(int row) const
    {
        const DevicePageRecord* record = Record(row);
        // The checks stop at the first one that fails, because the record and its device can both
        // be missing before a device attaches.
        if (record == nullptr || record->device == nullptr || !record->device->Channel().IsConnected())
            return false;
        auto* modes = qobject_cast<QComboBox*>(Panel(row)->Control(QStringLiteral("light_combo_modeSelect")));
        // A filled combo with a selection means the panel has loaded the device's effects; an
        // empty or unselected combo still fails.
        return modes != nullptr && modes->count() > 0 && modes->currentIndex() >= 0;
    }

    static uint8_t SettingsByte(const sim::SimPeripheral& device, size_t at)
    {
        // at() throws std::out_of_range if the firmware's settings block is shorter than the index
        // asked for.
        return device.Firmware()->Memory().settings.at(at);
    }

    /// Replaces a field's text by typing, as the user does: the field then counts as edited.
    static void TypeInto(QLineEdit* edit, const QString& text)
    {
        // Select-all and Backspace clear the field first, so the typed keys replace the text; an
        // empty `text` just leaves the field empty.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    /// Types into a colour field and leaves it, as the user does.
    void TypeColour(CLightControlUI* panel, const char* field, const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(panel->Control(QLatin1String(field)));
        ASSERT_NE(edit, nullptr);
        TypeInto(edit, text);
        // The window is sent the "killfocus" notification directly, which makes it handle the
        // field being left without moving the focus.
        window->PaintManager().SendNotify(edit, QStringLiteral("killfocus"));
    }

    /// What every device of the demo set shows and holds.
    struct Lighting
    {
        // The lights are held in row order mouse, keyboard, pad, headset, while the settings are
        // only for the three firmware blocks of mouse, keyboard and pad.
        std::vector<LightSetting> lights;
        std::vector<std::vector<uint8_t>> settings;
        // The defaulted comparison checks both vectors element by element, so any change on any
        // device makes two snapshots unequal.
        bool operator==(const Lighting&) const = default;
    };
    Lighting LightingOf(const sim::DemoDevices& demo) const
    {
        Lighting now;
        for (int row : {kMouseRow, kKeyboardRow, kPadRow, kHeadsetRow})
            now.lights.push_back(Record(row)->device->CurrentLight());
        for (const sim::SimPeripheral* device : std::initializer_list<const sim::SimPeripheral*>{
                 demo.mouse.get(), demo.keyboard.get(), demo.pad.get()})
            now.settings.push_back(device->Firmware()->Memory().settings);
        return now;
    }

    static bool FieldHasFocus()
    {
        // This looks at the focus across the whole application, not only at the panel of the page
        // being shown.
        return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
    }
};

TEST_F(LightPanelWindowTest, AnEffectChosenOnThePanelReachesTheKeyboardAndItsPicture)
{
    // The keyboard is plugged in alone, so the panel has no other device to share its effect with.
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Run([this] { return Ready(kKeyboardRow); }));
    CBrevantoUSBDevice* device = Record(kKeyboardRow)->device;
    CLightControlUI* panel = Panel(kKeyboardRow);
    EXPECT_FALSE(panel->Control(QStringLiteral("deng_same_mode"))->isVisibleTo(panel)) << "only one device";

    auto* modes = qobject_cast<QComboBox*>(panel->Control(QStringLiteral("light_combo_modeSelect")));
    // Choosing the index through setCurrentIndex emits the combo's change signal, just as a choice
    // made by the user does.
    modes->setCurrentIndex(5); // static: the user's choice reaches the window as "itemselect"
    // 300 goes above the byte range and arrives as 255, and the empty G and B fields arrive as 0.
    TypeColour(panel, "deng_edit_R", QStringLiteral("300"));
    TypeColour(panel, "deng_edit_G", QString());
    TypeColour(panel, "deng_edit_B", QString());

    EXPECT_EQ(SettingsByte(*keyboard, kModeCodeByte), 5);
    EXPECT_EQ(SettingsByte(*keyboard, kbblock::kRed), 255);
    EXPECT_EQ(SettingsByte(*keyboard, kbblock::kGreen), 0);
    EXPECT_EQ(device->CurrentLight().mode, 5);
    auto* keyboardDevice = dynamic_cast<CBrevantoKeyboardDevice*>(device);
    ASSERT_NE(keyboardDevice, nullptr);
    // The profile is reloaded from its file, so the red value is checked on disk and not only in
    // memory.
    keyboardDevice->Profile().LoadProfile(keyboardDevice->GetProfileFilePath());
    EXPECT_EQ(keyboardDevice->Profile().ReadLightInfo().red, 255) << "stored in the profile file";

    // The picture follows: the key lights turn red.
    ui::CDeviceKeyButtonUI* light = Page(kKeyboardRow)->PictureButton(QStringLiteral("light_1"));
    ASSERT_NE(light, nullptr);
    // The picture is refreshed by the window's timers, so Run waits until a lit key shows some red
    // and no green or blue.
    ASSERT_TRUE(Run([&] {
        const QColor colour = light->GetLightColor();
        return colour.red() > 0 && colour.green() == 0 && colour.blue() == 0;
    }));
}

TEST_F(LightPanelWindowTest, GoingFromPageToPageChangesNoLightingAndFocusesNoField)
{
    sim::DemoDevices demo = sim::PlugDemoDevices(backend);
    for (int row : {kMouseRow, kKeyboardRow, kPadRow, kHeadsetRow})
        ASSERT_TRUE(Run([&] { return Ready(row); })) << "row " << row;
    // The window has to be active before the focus checks below can tell anything.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The pad in a rainbow wave: the colour fields hold a colour the effect does not use.
    window->SelectDeviceTab(*Record(kPadRow)->device);
    auto* multi = qobject_cast<QAbstractButton*>(Panel(kPadRow)->Control(QStringLiteral("deng_7color_check")));
    ASSERT_NE(multi, nullptr);
    // The button is clicked only when it is unchecked, so the pad ends in the rainbow wave
    // whatever it started in, and the change goes through the user's path.
    if (!multi->isChecked())
        multi->click();
    ASSERT_EQ(Record(kPadRow)->device->CurrentLight().multiColor, 1);
    // This snapshot must survive every tab switch below, both on screen and in the firmware.
    const Lighting before = LightingOf(demo);

    // The route visits every page, with the pad and headset pages visited twice, so that no switch
    // in either direction focuses a field or writes lighting.
    for (int row : {kHeadsetRow, kPadRow, kKeyboardRow, kMouseRow, kPadRow, kHeadsetRow}) {
        window->SelectDeviceTab(*Record(row)->device);
        ASSERT_TRUE(Pump([] { return true; }));
        EXPECT_FALSE(FieldHasFocus()) << "row " << row;
    }
    EXPECT_TRUE(LightingOf(demo) == before);

    // A field focused by the program, as Qt does when the focused page goes, gives it back.
    window->SelectDeviceTab(*Record(kPadRow)->device);
    auto* red = qobject_cast<QLineEdit*>(Panel(kPadRow)->Control(QStringLiteral("deng_edit_R")));
    ASSERT_NE(red, nullptr);
    // Focus set by the program, and not by a click, is expected to be given back by the panel.
    red->setFocus();
    ASSERT_TRUE(Pump([] { return !FieldHasFocus(); }));

    // A field the user clicks keeps the focus; left without an edit it changes nothing.
    QTest::mouseClick(red, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), red);
    // Switching away takes the focus from the clicked field; because nothing was typed, leaving it
    // must not apply the unused colour to the wave.
    window->SelectDeviceTab(*Record(kHeadsetRow)->device);
    ASSERT_TRUE(Pump([] { return true; }));
    EXPECT_FALSE(FieldHasFocus());
    window->SelectDeviceTab(*Record(kPadRow)->device);
    ASSERT_TRUE(Pump([] { return true; }));
    EXPECT_TRUE(LightingOf(demo) == before);
    EXPECT_TRUE(multi->isChecked());
}

TEST_F(LightPanelWindowTest, EnterInANumberFieldAppliesItAndShowsWhatTheDeviceTook)
{
    sim::DemoDevices demo = sim::PlugDemoDevices(backend);
    for (int row : {kMouseRow, kKeyboardRow})
        ASSERT_TRUE(Run([&] { return Ready(row); })) << "row " << row;
    window->SelectDeviceTab(*Record(kKeyboardRow)->device);
    auto* modes = qobject_cast<QComboBox*>(Panel(kKeyboardRow)->Control(QStringLiteral("light_combo_modeSelect")));
    // Static mode is chosen so that the red field drives the light.
    modes->setCurrentIndex(5); // static
    auto* red = qobject_cast<QLineEdit*>(Panel(kKeyboardRow)->Control(QStringLiteral("deng_edit_R")));
    ASSERT_NE(red, nullptr);
    const struct
    {
        const char* typed;
        int applied;
    } colours[] = {{"200", 200}, {"999", 255}, {"", 0}};
    for (const auto& c : colours) {
        TypeInto(red, QLatin1String(c.typed));
        // Return applies the value while the focus stays in the field.
        QTest::keyClick(red, Qt::Key_Return);
        EXPECT_EQ(SettingsByte(*demo.keyboard, kbblock::kRed), c.applied) << c.typed;
        EXPECT_EQ(red->text(), QString::number(c.applied)) << c.typed;
    }

    // A DPI the mouse takes in steps shows the step it took at once.
    window->SelectDeviceTab(*Record(kMouseRow)->device);
    auto* dpi = window->FindControl<QLineEdit>(QStringLiteral("DPI_edit_1"));
    ASSERT_NE(dpi, nullptr);
    // The mouse takes 1234 as 1200, and the field shows 1200 as soon as Return is pressed.
    TypeInto(dpi, QStringLiteral("1234"));
    QTest::keyClick(dpi, Qt::Key_Return);
    EXPECT_EQ(dpi->text(), QStringLiteral("1200"));
}

TEST_F(LightPanelWindowTest, TheMusicModesSayWhenNoSoundCanBeCaptured)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Run([this] { return Ready(kKeyboardRow); }));
    CLightControlUI* panel = Panel(kKeyboardRow);
    QWidget* notice = panel->Control(QStringLiteral("light_audio_capture_notice"));
    ASSERT_NE(notice, nullptr);
    // The message imitates the recorder's report: a WM_COPYDATA message of the capture-state kind
    // whose first byte is kNotCapturing or kCapturing, followed by the reason text, handed
    // straight to OnBusMessage.
    const auto captureState = [this](const QByteArray& payload) {
        BusMessage message;
        message.name = QStringLiteral("WM_COPYDATA");
        message.dataKind = recorder::kCaptureStateKind;
        message.payload = payload;
        window->OnBusMessage(message);
    };
    auto* modes = qobject_cast<QComboBox*>(panel->Control(QStringLiteral("light_combo_modeSelect")));
    modes->setCurrentIndex(29); // a music mode
    captureState(QByteArray(1, recorder::kNotCapturing) + "Connection refused");
    EXPECT_TRUE(notice->isVisibleTo(panel));
    EXPECT_TRUE(ui::GetControlText(notice).contains(QStringLiteral("Connection refused")));
    // The notice depends on both the mode and the last capture state: it is hidden in static mode
    // and shown again on going back to mode 29, until a kCapturing report arrives.
    modes->setCurrentIndex(5); // static: no sound wanted, nothing to say
    EXPECT_FALSE(notice->isVisibleTo(panel));
    modes->setCurrentIndex(29);
    EXPECT_TRUE(notice->isVisibleTo(panel));
    captureState(QByteArray(1, recorder::kCapturing));
    EXPECT_FALSE(notice->isVisibleTo(panel));
}

TEST_F(LightPanelWindowTest, CustomKeysPaintedOnThePictureReachTheKeyboardsMask)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Run([this] { return Ready(kKeyboardRow); }));
    auto* device = dynamic_cast<CBrevantoKeyboardDevice*>(Record(kKeyboardRow)->device);
    CLightControlUI* panel = Panel(kKeyboardRow);
    auto* modes = qobject_cast<QComboBox*>(panel->Control(QStringLiteral("light_combo_modeSelect")));
    // The custom mode brings up the custom layout that holds the off-colour button and the group
    // combo.
    modes->setCurrentIndex(CBrevantoKeyboardDevice::kCustomLightMode);
    ASSERT_TRUE(panel->Control(QStringLiteral("lightcustom_layout"))->isVisibleTo(panel));
    Click(panel->Control(QStringLiteral("custom_off_color_btn")));
    // The profile's custom group is read here, and it chooses which slice of the mask the test
    // watches.
    const size_t group = static_cast<size_t>(device->Profile().ReadCustomLightGroupIndex());
    // The mask holds 21 bytes per group, so group g covers bytes 21*g up to 21*g+20; group 2, for
    // example, covers bytes 42 to 62. The firmware memory is copied afresh on each call.
    const auto mask = [&] {
        const std::vector<uint8_t> all = keyboard->Firmware()->Memory().keyLightMask;
        return std::vector<uint8_t>(all.begin() + 21 * group, all.begin() + 21 * (group + 1));
    };
    // The off-colour button was clicked just before, so this group's slice is expected to be all
    // zeros.
    EXPECT_EQ(mask(), std::vector<uint8_t>(21, 0));

    // A click on a key paints it; a drag that starts on a key paints every key it spans.
    TypeColour(panel, "deng_edit_R", QStringLiteral("255"));
    auto* picture = qobject_cast<ui::CSelectPanelUI*>(Page(kKeyboardRow)->PicturePanel());
    ASSERT_NE(picture, nullptr);
    ui::CDeviceKeyButtonUI* first = Page(kKeyboardRow)->PictureButton(QStringLiteral("key_1"));
    ui::CDeviceKeyButtonUI* last = Page(kKeyboardRow)->PictureButton(QStringLiteral("key_4"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(device->CustomKeyColours().at(1).red, 255);
    EXPECT_NE(mask(), std::vector<uint8_t>(21, 0));

    const QPoint from = first->rect().center();
    // Every event of the drag goes to `first`, where the press began, so the centre of `last` is
    // mapped through the picture into `first`'s coordinates.
    const QPoint to = first->mapFrom(picture, last->mapTo(picture, last->rect().center()));
    QTest::mousePress(first, Qt::LeftButton, {}, from);
    // The move event is built by hand with the left button held, so it counts as a drag and not as
    // a bare hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), first->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(first, &move);
    QTest::mouseRelease(first, Qt::LeftButton, {}, to);
    // The drag from key_1 to key_4 paints keys 1 to 4, and key 5 stays unpainted.
    for (int key = 1; key <= 4; ++key)
        EXPECT_EQ(device->CustomKeyColours().at(static_cast<size_t>(key)).red, 255) << "key " << key;
    EXPECT_EQ(device->CustomKeyColours().at(5).red, 0);
    EXPECT_TRUE(picture->GetSelectedKeys().isEmpty()) << "the frame only marks the keys to paint";
    device->Profile().LoadProfile(device->GetProfileFilePath());
    // The reloaded profile keeps the drag's colour for key 4 in the watched group.
    EXPECT_EQ(device->Profile().ReadCustomLightColors(static_cast<int>(group), 170).at(4).red, 255);

    // Another group: its own keys come onto the picture and the profile keeps the choice.
    auto* groups = qobject_cast<QComboBox*>(panel->Control(QStringLiteral("light_combo_custommodeSelect")));
    // Whichever of groups 1 and 2 is not current is chosen, so the switch is always a real change.
    const int other = groups->currentIndex() == 1 ? 2 : 1;
    groups->setCurrentIndex(other);
    EXPECT_EQ(SettingsByte(*keyboard, kbblock::kCustomGroup), other);
    device->Profile().LoadProfile(device->GetProfileFilePath());
    EXPECT_EQ(device->Profile().ReadCustomLightGroupIndex(), other);
    EXPECT_EQ(device->Profile().ReadLightInfo().customGroup, other);
    // The device's colours now come from the other group, and key 5's colour differs between the
    // two groups.
    EXPECT_EQ(device->CustomKeyColours(), device->Profile().ReadCustomLightColors(other, 170));
    EXPECT_NE(device->CustomKeyColours().at(5), device->Profile().ReadCustomLightColors(static_cast<int>(group), 170).at(5))
        << "the first group's keys are not the other's";
}

TEST_F(LightPanelWindowTest, SameModeGivesEveryConnectedDeviceTheEffect)
{
    sim::DemoDevices demo = sim::PlugDemoDevices(backend);
    for (int row : {kMouseRow, kKeyboardRow, kPadRow, kHeadsetRow})
        ASSERT_TRUE(Run([&] { return Ready(row); })) << "row " << row;
    const DevicePageRecord* keyboardRecord = Record(kKeyboardRow);
    window->SelectDeviceTab(*keyboardRecord->device);
    // The same-mode button copies the effect of the current device, so the keyboard must be the
    // current device when it is clicked.
    ASSERT_EQ(window->GetCurrentDevice(), keyboardRecord->device);

    CLightControlUI* panel = Panel(kKeyboardRow);
    auto* modes = qobject_cast<QComboBox*>(panel->Control(QStringLiteral("light_combo_modeSelect")));
    modes->setCurrentIndex(6); // breathing
    TypeColour(panel, "deng_edit_R", QStringLiteral("12"));
    TypeColour(panel, "deng_edit_G", QStringLiteral("34"));
    TypeColour(panel, "deng_edit_B", QStringLiteral("56"));
    // The keyboard's own light is read as the source, so every other device is compared with what
    // the keyboard actually holds.
    const LightSetting source = keyboardRecord->device->CurrentLight();
    ASSERT_EQ(source.red, 12);
    QWidget* same = panel->Control(QStringLiteral("deng_same_mode"));
    ASSERT_TRUE(same->isVisibleTo(panel));
    Click(same);

    // The keyboard keeps its mode 6, while each other device shows mode 2 with the keyboard's
    // colour, brightness, speed and multicolour.
    const std::pair<int, int> expected[] = {{kKeyboardRow, 6}, {kMouseRow, 2}, {kPadRow, 2}, {kHeadsetRow, 2}};
    for (const auto& [row, mode] : expected) {
        EXPECT_EQ(Record(row)->device->CurrentLight().mode, mode) << "row " << row;
        EXPECT_EQ(Panel(row)->GetMode(), mode) << "row " << row << " shows it";
        const LightSetting light = Record(row)->device->CurrentLight();
        EXPECT_EQ(std::tie(light.red, light.green, light.blue, light.brightness, light.speed, light.multiColor),
                  std::tie(source.red, source.green, source.blue, source.brightness, source.speed, source.multiColor))
            << "row " << row << " takes the whole effect";
        EXPECT_EQ(Panel(row)->GetColorText('G'), QStringLiteral("34")) << "row " << row << " shows its colour";
    }
    // The firmware blocks have to agree with the pages, so each device's mode code byte is checked
    // directly.
    EXPECT_EQ(SettingsByte(*demo.keyboard, kModeCodeByte), 6);
    EXPECT_EQ(SettingsByte(*demo.mouse, kModeCodeByte), 2);
    EXPECT_EQ(SettingsByte(*demo.pad, kModeCodeByte), 2);
    EXPECT_TRUE(keyboardRecord->device->Channel().PreviewHold()) << "synchronised lighting holds the preview";

    // With the others gone the button is no longer offered, and the keyboard's preview is its own again.
    demo.mouse->UnplugAll();
    demo.pad->UnplugAll();
    demo.headset->UnplugAll();
    // Unplugging the other three hides the button, and the keyboard's preview hold is released
    // once it is hidden.
    ASSERT_TRUE(Run([&] { return !same->isVisibleTo(panel); }));
    EXPECT_FALSE(keyboardRecord->device->Channel().PreviewHold());
}

TEST_F(LightPanelWindowTest, EveryKindShowsItsLightingPanelInTheDarkSkin)
{
    sim::DemoDevices demo = sim::PlugDemoDevices(backend);
    struct Shot
    {
        int row;
        int mode;
        const char* file;
    };
    // Each shot pairs a row and a mode with a file name, and the keyboard is shot in three modes,
    // custom and music among them.
    const Shot shots[] = {{kKeyboardRow, 1, "light_panel_keyboard"},
                          {kKeyboardRow, CBrevantoKeyboardDevice::kCustomLightMode, "light_panel_keyboard_custom"},
                          {kKeyboardRow, 29, "light_panel_keyboard_music"},
                          {kMouseRow, 2, "light_panel_mouse"},
                          {kPadRow, 0, "light_panel_mousepad"},
                          {kHeadsetRow, 3, "light_panel_headset"}};
    const QDir out(QStringLiteral(T47_BIN_DIR "/light-panel-grabs"));
    // mkpath creates the output folder if it is missing; whether the folder or the saved images
    // were created is never checked.
    QDir().mkpath(out.path());
    window->ApplyLanguage(1); // English
    window->resize(kMainWidth, kMainHeight);
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.file);
        ASSERT_TRUE(Run([&] { return Ready(shot.row); }));
        window->SelectDeviceTab(*Record(shot.row)->device);
        CLightControlUI* panel = Panel(shot.row);
        auto* modes = qobject_cast<QComboBox*>(panel->Control(QStringLiteral("light_combo_modeSelect")));
        modes->setCurrentIndex(shot.mode);
        ASSERT_EQ(Record(shot.row)->device->CurrentLight().mode, shot.mode);
        // Bright enough to be seen, as the user would set it.
        auto* brightness = qobject_cast<QSlider*>(panel->Control(QStringLiteral("deng_light_slider")));
        // Maximum brightness on the slider becomes brightness level 4 on the device.
        brightness->triggerAction(QAbstractSlider::SliderToMaximum);
        ASSERT_EQ(Record(shot.row)->device->CurrentLight().brightness, 4);
        // Each of the 40 rounds advances the dispatcher by 20, runs pending work, processes events
        // and sleeps 10, so the light thread gets time to draw.
        for (int frame = 0; frame < 40; ++frame) { // the light thread draws a few frames
            dispatcher.Advance(20);
            dispatcher.RunPending();
            QApplication::processEvents();
            QThread::msleep(10);
        }
        EXPECT_TRUE(panel->isVisibleTo(window.get()));
        EXPECT_GE(panel->width(), 400);
        // The palette draws its colours: the colour card is far from a bare form.
        const QImage card = panel->Control(QStringLiteral("light_color_layout"))->grab().toImage();
        // Every third pixel in each direction is sampled, and more than 100 distinct colours means
        // the palette was really drawn.
        std::set<QRgb> colours;
        for (int y = 0; y < card.height(); y += 3)
            for (int x = 0; x < card.width(); x += 3)
                colours.insert(card.pixel(x, y));
        EXPECT_GT(colours.size(), 100u);
        // Every kind's page with its panel fits the window's planned size.
        EXPECT_LE(window->minimumSizeHint().width(), kMainWidth);
        EXPECT_LE(window->minimumSizeHint().height(), kMainHeight);
        // And no choice the panel shows is cut: each combo has the room its longest item needs.
        for (QComboBox* combo : panel->findChildren<QComboBox*>()) {
            if (!combo->isVisibleTo(window.get()))
                continue;
            EXPECT_GE(combo->width(), combo->minimumSizeHint().width()) << combo->objectName().toStdString();
        }
        QApplication::processEvents();
        // Each shot is saved as a PNG named after its file field.
        window->grab().save(out.filePath(QLatin1String(shot.file) + QStringLiteral(".png")));
    }
}

} // namespace
} // namespace t47::test
