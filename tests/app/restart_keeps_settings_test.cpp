// What the user set survives the end of the program: the demo's devices keep their memory (and
// the headset's chip its audio state) from one run to the next in the state folder, as real
// devices keep theirs, and a headset plugged in again gets the profile's audio settings back.
// Settings of every kind on every device are changed, the program and the devices go and come
// back, and the window, the devices and the profile files are compared with what was set.

#include "AppTestSupport.h"

#include "app/CMainWnd.h"
#include "app/FrontDevice.h"
#include "devices/CBrevantoHS6533Device.h"
#include "devices/DeviceTabTimers.h"
#include "devices/KeyboardSettingsBlock.h"
#include "editors/CDeviceOptionUI.h"
#include "editors/CDevicePageUI.h"
#include "editors/CLightControlUI.h"
#include "editors/EditorControls.h"
#include "profiles/AppFolders.h"
#include "profiles/JsonFileIO.h"
#include "sim/SimAudioLibrary.h"
#include "sim/SimDemoDevices.h"
#include "sim/SimKeptMemory.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <map>

namespace t47::test {
namespace {

constexpr int kMouseRow = 0;
constexpr int kKeyboardRow = 1;
constexpr int kPadRow = 2;
constexpr int kHeadsetRow = 3;
constexpr int kRows[] = {kMouseRow, kKeyboardRow, kPadRow, kHeadsetRow};

/// Everything the user could see or lose: what the window shows, what each device holds and
/// what the profile files say.
struct Remembered
{
    std::map<std::string, QString> shown;            ///< control → its text, check or value
    std::map<int, LightSetting> lights;              ///< tab row → the device's light setting
    std::map<std::string, std::string> memories;     ///< device → what its firmware keeps
    std::map<std::string, std::optional<double>> chip; ///< audio property → its value
    std::map<std::string, Json::Value> profiles;     ///< profile file → its document
    HeadsetSystemSettings headset;
    bool surround = false;
};

class RestartTest : public AppTest
{
  protected:
    static void SetUpTestSuite()
    {
        AppTest::SetUpTestSuite();
        RegisterEditorControls();
    }

    void TearDown() override { Stop(); }

    /// Plugs the devices from what they kept and starts the window on them.
    void Start()
    {
        backend = std::make_unique<sim::SimHidBackend>();
        demo = sim::PlugDemoDevices(*backend, kept.path().toStdString());
        audio = std::make_unique<sim::SimAudioLibrary>(demo.headset);
        audio->KeepStateIn(sim::DemoAudioStateFile(kept.path().toStdString()));
        window = std::make_unique<CMainWnd>(MainWndServices{*backend, dispatcher, nullptr, audio.get()});
        ASSERT_TRUE(window->Create());
        window->show();
        ASSERT_TRUE(PumpUntil(&dispatcher, [this] { return window->InitDone() && window->isVisible(); }, 20000));
        ASSERT_TRUE(Settle());
    }

    /// The program ends, then the devices lose their power.
    void Stop()
    {
        window.reset();
        audio.reset();
        demo = {};
        backend.reset();
    }

    /// Every device attached and its first contact made.
    bool Settle()
    {
        return PumpUntil(
            &dispatcher,
            [this] {
                dispatcher.Advance(DeviceTabTimers::kAttachPeriodMs);
                for (int row : kRows)
                    if (!Ready(row))
                        return false;
                return true;
            },
            20000);
    }

    const DevicePageRecord* Record(int row) const
    {
        for (const DevicePageRecord& record : window->DevicePages())
            if (record.tabRow == row)
                return &record;
        return nullptr;
    }
    CBrevantoUSBDevice* Device(int row) const { return Record(row)->device; }
    CLightControlUI* Panel(int row) const { return qobject_cast<CDevicePageUI*>(Record(row)->page)->LightPanel(); }
    CBrevantoHS6533Device* Headset() const { return dynamic_cast<CBrevantoHS6533Device*>(Device(kHeadsetRow)); }

    bool Ready(int row) const
    {
        const DevicePageRecord* record = Record(row);
        if (record == nullptr || record->device == nullptr || !record->device->Channel().IsConnected())
            return false;
        auto* modes = qobject_cast<QComboBox*>(Panel(row)->Control(QStringLiteral("light_combo_modeSelect")));
        return modes != nullptr && modes->count() > 0 && modes->currentIndex() >= 0;
    }

    template <class T> T* Control(int row, const char* name) const
    {
        return qobject_cast<T*>(ui::CPaintManagerUI::FindSubControlByName(Record(row)->page, QLatin1String(name)));
    }

    void Show(int row) { window->SelectDeviceTab(*Device(row)); }

    static void Type(QLineEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    void ChooseEffect(int row, int mode)
    {
        Show(row);
        auto* modes = qobject_cast<QComboBox*>(Panel(row)->Control(QStringLiteral("light_combo_modeSelect")));
        ASSERT_NE(modes, nullptr);
        modes->setCurrentIndex(mode);
    }

    static void Tick(QAbstractButton* button, bool on)
    {
        ASSERT_NE(button, nullptr);
        if (button->isChecked() != on)
            button->click();
    }

    /// A setting of every kind on every device, none of them the factory's.
    void ChangeEverything()
    {
        // Keyboard: static red, the Windows keys locked.
        ChooseEffect(kKeyboardRow, 5);
        Type(qobject_cast<QLineEdit*>(Panel(kKeyboardRow)->Control(QStringLiteral("deng_edit_R"))), "255");
        Type(qobject_cast<QLineEdit*>(Panel(kKeyboardRow)->Control(QStringLiteral("deng_edit_G"))), "0");
        Type(qobject_cast<QLineEdit*>(Panel(kKeyboardRow)->Control(QStringLiteral("deng_edit_B"))), "0");
        Tick(Control<QAbstractButton>(kKeyboardRow, "winlockflag_option"), true);
        // Mouse: breathing, a DPI stage of its own.
        ChooseEffect(kMouseRow, 2);
        Type(Control<QLineEdit>(kMouseRow, "DPI_edit_1"), "1250");
        // Mouse pad: another effect.
        ChooseEffect(kPadRow, 1);
        // Headset: an effect, microphone level, monitoring, voice changer and its effect, 7.1.
        ChooseEffect(kHeadsetRow, 1);
        auto* micLevel = Control<QSlider>(kHeadsetRow, "6533_MicIn_slider");
        ASSERT_NE(micLevel, nullptr);
        micLevel->triggerAction(QAbstractSlider::SliderToMinimum);
        micLevel->triggerAction(QAbstractSlider::SliderPageStepAdd);
        Control<QAbstractButton>(kHeadsetRow, "6533_MicMoniter_option")->click();
        Tick(Control<QAbstractButton>(kHeadsetRow, "magic_enable_option"), true);
        Control<QAbstractButton>(kHeadsetRow, "magic_option_3")->click();
        Tick(Control<QAbstractButton>(kHeadsetRow, "6533_virtual_option"), true);
        ASSERT_TRUE(Headset()->SurroundOn());
    }

    QString Shown(int row, const char* name) const
    {
        QWidget* control = ui::CPaintManagerUI::FindSubControlByName(Record(row)->page, QLatin1String(name));
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            return button->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            return edit->text();
        if (auto* slider = qobject_cast<QAbstractSlider*>(control))
            return QString::number(slider->value());
        if (auto* combo = qobject_cast<QComboBox*>(control))
            return QString::number(combo->currentIndex());
        return QStringLiteral("(missing)");
    }

    Remembered Now() const
    {
        Remembered now;
        const std::pair<int, const char*> shown[] = {
            {kKeyboardRow, "light_combo_modeSelect"}, {kKeyboardRow, "deng_edit_R"},
            {kKeyboardRow, "deng_edit_G"},            {kKeyboardRow, "winlockflag_option"},
            {kMouseRow, "light_combo_modeSelect"},    {kMouseRow, "DPI_edit_1"},
            {kPadRow, "light_combo_modeSelect"},      {kHeadsetRow, "light_combo_modeSelect"},
            {kHeadsetRow, "6533_MicIn_slider"},       {kHeadsetRow, "6533_MicIn_option"},
            {kHeadsetRow, "6533_MicMoniter_option"},  {kHeadsetRow, "magic_enable_option"},
            {kHeadsetRow, "magic_option_3"},          {kHeadsetRow, "6533_virtual_option"},
        };
        for (const auto& [row, name] : shown)
            now.shown[std::to_string(row) + ":" + name] = Shown(row, name);
        for (int row : kRows)
            now.lights[row] = Device(row)->CurrentLight();
        const std::pair<const char*, const sim::SimPeripheral*> devices[] = {
            {"keyboard", demo.keyboard.get()}, {"mouse", demo.mouse.get()},
            {"pad", demo.pad.get()},           {"headset", demo.headset.get()}};
        for (const auto& [name, device] : devices)
            now.memories[name] = sim::KeptMemoryText(device->Firmware()->Memory());
        for (const char* property : {"MuteControl", "VolumeScalarControl", "AAMuteControl", "AAVolumeScalarControl",
                                     "Enable_MAGICVOICE", "MagicVoice_Selection", "VirtualSurroundEffectControl"})
            now.chip[property] = audio->Value(property, property == std::string("VolumeScalarControl") ? -1 : 0);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(UserDataFolder()))
            if (entry.path().extension() == ".Json")
                now.profiles[entry.path().string()] = readjsonFile(entry.path());
        now.headset = Headset()->HeadsetSettings();
        now.surround = Headset()->SurroundOn();
        return now;
    }

    static void ExpectSame(const Remembered& was, const Remembered& is)
    {
        for (const auto& [name, value] : was.shown)
            EXPECT_EQ(is.shown.at(name), value) << name;
        for (const auto& [row, light] : was.lights)
            EXPECT_EQ(is.lights.at(row).ToBytes(), light.ToBytes()) << "row " << row;
        for (const auto& [name, memory] : was.memories)
            EXPECT_EQ(is.memories.at(name), memory) << name;
        for (const auto& [name, value] : was.chip)
            EXPECT_EQ(is.chip.at(name), value) << name;
        EXPECT_EQ(is.profiles.size(), was.profiles.size());
        for (const auto& [file, document] : was.profiles)
            EXPECT_EQ((is.profiles.count(file) ? is.profiles.at(file) : Json::Value()).toStyledString(),
                      document.toStyledString())
                << file;
        EXPECT_EQ(is.headset, was.headset);
        EXPECT_EQ(is.surround, was.surround);
    }

    QTemporaryDir kept; ///< the user's state folder
    sim::ManualDispatcher dispatcher;
    std::unique_ptr<sim::SimHidBackend> backend;
    sim::DemoDevices demo;
    std::unique_ptr<sim::SimAudioLibrary> audio;
    std::unique_ptr<CMainWnd> window;
};

TEST_F(RestartTest, WhatWasSetIsThereAfterARestartAndAReplug)
{
    ASSERT_TRUE(kept.isValid());
    SaveFrontDeviceRow(kNoFrontDevice);
    Start();
    // A first start opens on the first tab of the devices that arrived (a mouse behind its
    // receiver does not come to the front by arriving), not on the last to arrive.
    EXPECT_EQ(window->GetCurrentDevice(), Device(kKeyboardRow));
    const Remembered factory = Now();
    ChangeEverything();
    // The user goes to the pad's tab last.
    auto* padTab = qobject_cast<QAbstractButton*>(
        ui::CPaintManagerUI::FindSubControlByName(Record(kPadRow)->tab, QStringLiteral("device_select")));
    ASSERT_NE(padTab, nullptr);
    padTab->click();
    ASSERT_EQ(window->GetCurrentDevice(), Device(kPadRow));
    ASSERT_TRUE(Settle());
    const Remembered set = Now();
    // Every kind of setting really changed.
    EXPECT_EQ(set.shown.at("1:winlockflag_option"), QStringLiteral("on"));
    EXPECT_EQ(set.shown.at("0:DPI_edit_1"), QStringLiteral("1250"));
    const size_t block = static_cast<size_t>(demo.keyboard->ActiveSlot()) * 25;
    EXPECT_NE(demo.keyboard->Firmware()->Memory().settings.at(block + kbblock::kWinKeyFlag), 0);
    for (const char* name : {"1:light_combo_modeSelect", "1:deng_edit_G", "0:light_combo_modeSelect",
                             "2:light_combo_modeSelect", "3:light_combo_modeSelect", "3:6533_MicIn_slider",
                             "3:6533_MicMoniter_option", "3:magic_enable_option", "3:6533_virtual_option"})
        EXPECT_NE(set.shown.at(name), factory.shown.at(name)) << name;
    for (const auto& [name, memory] : set.memories)
        EXPECT_NE(memory, factory.memories.at(name)) << name;

    Stop();
    Start();
    {
        SCOPED_TRACE("after a restart");
        ExpectSame(set, Now());
        EXPECT_EQ(window->GetCurrentDevice(), Device(kPadRow)) << "it opens where the user left it";
    }

    // The headset's card forgets its processing when it is pulled out; plugged in again it gets
    // the profile's settings (surround, which only the chip keeps, is left out).
    demo.headset->UnplugAll();
    ASSERT_TRUE(PumpUntil(&dispatcher, [this] {
        dispatcher.Advance(20);
        return !Device(kHeadsetRow)->Channel().IsConnected();
    }, 20000));
    for (const char* property : {"MuteControl", "AAMuteControl", "Enable_MAGICVOICE", "MagicVoice_Selection"})
        audio->SetValue(property, 0);
    audio->SetValue("VolumeScalarControl", 1.0, -1);
    demo.headset->Plug(sim::PlugWith::Cable);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(PumpUntil(&dispatcher, [this] {
        dispatcher.Advance(DeviceTabTimers::kAttachPeriodMs);
        return audio->Value("MagicVoice_Selection") == 2;
    }, 20000));
    {
        SCOPED_TRACE("after a re-plug");
        ExpectSame(set, Now());
    }

    // "--demo-reset": a folder without what was kept gives factory devices.
    Stop();
    std::filesystem::remove_all(kept.path().toStdString());
    backend = std::make_unique<sim::SimHidBackend>();
    demo = sim::PlugDemoDevices(*backend, kept.path().toStdString());
    sim::SimHidBackend elsewhere;
    const auto fresh = sim::PlugKeyboard(elsewhere);
    EXPECT_EQ(sim::KeptMemoryText(demo.keyboard->Firmware()->Memory()),
              sim::KeptMemoryText(fresh->Firmware()->Memory()));
}

TEST(KeptMemory, AFileThatDoesNotFitLeavesTheFactoryState)
{
    sim::SimHidBackend backend;
    auto keyboard = sim::PlugKeyboard(backend);
    const sim::FirmwareMemory factory = keyboard->Firmware()->Memory();
    const std::string good = sim::KeptMemoryText(factory);
    ASSERT_TRUE(sim::WithKeptMemory(factory, good).has_value());
    std::string shortSettings = good;
    shortSettings.replace(shortSettings.find("settings ") + 9, 2, "");
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not hex", std::string(good).replace(good.find("keytable ") + 9, 1, "x")},
        {"a memory of another size", shortSettings},
        {"an unknown memory", good + "eeprom 00\n"},
        {"a memory missing", good.substr(0, good.find("keytable"))},
        {"odd digits", std::string(good).insert(good.find("keytable ") + 9, "0")},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(sim::WithKeptMemory(factory, c.text).has_value()) << c.name;
}

} // namespace
} // namespace t47::test
