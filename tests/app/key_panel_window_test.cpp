// The key panel through the real main window on the simulated devices: a key chosen on the picture,
// a function picked and saved, and what reaches the device; the guard on the mouse's last main
// button. Also grabs the key panel on the keyboard and the mouse page for the documentation.

#include "MainWindowFixture.h"

#include "app/MainWndMessages.h"

#include "devices/CBrevantoKeyboardDevice.h"
#include "devices/CBrevantoMouseDevice.h"
#include "editors/CDevicePageUI.h"
#include "editors/CDeviceProfileUI.h"
#include "editors/CKeySetControlUI.h"
#include "profiles/KeyCatalogue.h"
#include "profiles/AppFolders.h"
#include "profiles/MacroLibrary.h"
#include "transport/CommandPacket.h"
#include "ui/CDeviceKeyButtonUI.h"
#include "ui/CResourceManager.h"
#include "ui/LanguageText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>

#include <filesystem>

namespace t47::test {
namespace {

constexpr int kMouseRow = 0;
constexpr int kKeyboardRow = 1;
constexpr int kEnglish = 1; // the shipped language list: Chinese, English

class KeyPanelWindowTest : public MainWindowTest
{
  protected:
    CDevicePageUI* PageOf(int row) const { return qobject_cast<CDevicePageUI*>(Record(row)->page); }

    /// The user picks the key tab of the device's profile bar.
    void OpenKeyTab(int row)
    {
        auto* tab = qobject_cast<QAbstractButton*>(
            ui::CPaintManagerUI::FindSubControlByName(Record(row)->profileBar, QStringLiteral("key_Op_tab")));
        ASSERT_NE(tab, nullptr);
        tab->click();
        ASSERT_EQ(Record(row)->device->GetFunctionPage(), 2);
    }

    template <class T = QWidget> T* PanelControl(CKeySetControlUI* panel, const char* name) const
    {
        return qobject_cast<T*>(ui::CPaintManagerUI::FindSubControlByName(panel, QLatin1String(name)));
    }

    void Grab(const QString& name)
    {
        window->resize(kMainWidth, kMainHeight);
        QApplication::processEvents();
        const QDir out(QStringLiteral(T47_BIN_DIR "/page-grabs"));
        QDir().mkpath(out.path());
        EXPECT_TRUE(window->grab().save(out.filePath(name)));
        // Whatever the panel shows, it fits the window's planned size.
        EXPECT_EQ(window->size(), QSize(kMainWidth, kMainHeight)) << name.toStdString();
    }
};

TEST_F(KeyPanelWindowTest, AMediaKeySavedOnAKeyboardKeyReachesTheKeyboardsKeyTable)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow); }));
    auto* device = dynamic_cast<CBrevantoKeyboardDevice*>(Record(kKeyboardRow)->device);
    ASSERT_NE(device, nullptr);
    dispatcher.Advance(600); // first contact: the keyboard's tables and profile are read
    ASSERT_TRUE(Pump([device] { return device->DeviceTablesRead() && !device->KeyList().empty(); }));
    CDevicePageUI* page = PageOf(kKeyboardRow);
    CKeySetControlUI* panel = page->KeyPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->PanelShown()); // until a key is chosen
    EXPECT_FALSE(panel->OfferedCategories().contains(assign::category::kDpi));
    OpenKeyTab(kKeyboardRow);
    window->ApplyLanguage(kEnglish);
    Grab(QStringLiteral("key_panel_keyboard_no_key.png"));
    window->ApplyLanguage(0);

    // A key of the picture that the keyboard keeps in its key table.
    int key = -1;
    int slot = -1;
    for (const auto& [catalogueKey, keySlot] : device->KeyMap()) {
        if (page->PictureButton(QStringLiteral("key_%1").arg(catalogueKey)) != nullptr) {
            key = catalogueKey;
            slot = keySlot;
            break;
        }
    }
    ASSERT_GE(key, 0);
    ui::CDeviceKeyButtonUI* button = page->PictureButton(QStringLiteral("key_%1").arg(key));
    Click(button);
    ASSERT_TRUE(panel->PanelShown());
    EXPECT_EQ(panel->StoredAssignment(), device->KeyList()[static_cast<size_t>(key)]);

    auto* function = PanelControl<QComboBox>(panel, "keyset_function_combo");
    function->setCurrentIndex(function->findData(assign::category::kMedia));
    PanelControl<QComboBox>(panel, "keyset_media_combo")->setCurrentIndex(6); // volume up
    Click(PanelControl(panel, "key_butt_keysave"));

    const KeyAssignment volumeUp{static_cast<uint16_t>(key), 0x30, 0xE9, 0x00};
    EXPECT_EQ(device->KeyList()[static_cast<size_t>(key)].current, volumeUp);
    const auto stored = [&] {
        const std::vector<uint8_t> table = keyboard->Firmware()->Memory().keyTable;
        const size_t at = static_cast<size_t>(slot) * 3;
        return table[at] == 0x30 && table[at + 1] == 0xE9 && table[at + 2] == 0x00;
    };
    ASSERT_TRUE(Pump(stored));
    // The picture names what the key does now, and the profile on disk holds it.
    EXPECT_EQ(button->toolTip(), ui::CResourceManager::Instance().GetText(QStringLiteral("media_vol_add")));
    window->ApplyLanguage(kEnglish); // and words it anew in another language
    EXPECT_EQ(button->toolTip(), QStringLiteral("Volume up"));
    EXPECT_TRUE(button->property("remapped").toBool());
    EXPECT_EQ(device->Profile().ReadKeyList()[static_cast<size_t>(key)].current.Encoded(),
              volumeUp.Encoded());
    EXPECT_EQ(panel->SelectedCategory(), assign::category::kMedia);

    Grab(QStringLiteral("key_panel_keyboard.png"));

    // Default shows the factory function; only a save makes it the key's.
    Click(PanelControl(panel, "key_butt_keydefalut"));
    EXPECT_EQ(panel->SelectedCategory(), assign::category::kDefault);
    Click(PanelControl(panel, "key_butt_keycancel"));
    EXPECT_EQ(panel->SelectedCategory(), assign::category::kMedia);
    EXPECT_EQ(device->KeyList()[static_cast<size_t>(key)].current, volumeUp);

    // A factory reset gives the key its default back, and the open panel shows it.
    device->ApplyProfile();
    EXPECT_EQ(panel->SelectedCategory(), assign::category::kDefault);

    // For the documentation: a key with a modifier, as the keyboard-key page shows it.
    panel->SetKeyAssignment({static_cast<uint16_t>(key), 0x20, 0x10, 0x06}, device->KeyList()[key].defaults);
    Grab(QStringLiteral("key_panel_keyboard_modifier.png"));
}

TEST_F(KeyPanelWindowTest, AChoiceInThePanelIsTheKeysAtOnce)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow); }));
    auto* device = dynamic_cast<CBrevantoKeyboardDevice*>(Record(kKeyboardRow)->device);
    ASSERT_NE(device, nullptr);
    dispatcher.Advance(600);
    ASSERT_TRUE(Pump([device] { return device->DeviceTablesRead() && !device->KeyList().empty(); }));
    CDevicePageUI* page = PageOf(kKeyboardRow);
    CKeySetControlUI* panel = page->KeyPanel();
    OpenKeyTab(kKeyboardRow);
    std::vector<std::pair<int, int>> keys; // picture keys the keyboard keeps, with their slots
    for (const auto& [catalogueKey, keySlot] : device->KeyMap())
        if (page->PictureButton(QStringLiteral("key_%1").arg(catalogueKey)) != nullptr && keys.size() < 2)
            keys.emplace_back(catalogueKey, keySlot);
    ASSERT_EQ(keys.size(), 2U);
    const int key = keys[0].first;
    const int slot = keys[0].second;
    const auto open = [&](int which) {
        Click(page->PictureButton(QStringLiteral("key_%1").arg(which)));
        ASSERT_TRUE(panel->PanelShown());
    };
    auto* function = PanelControl<QComboBox>(panel, "keyset_function_combo");
    const auto inFirmware = [&](KeyCode code) {
        return [&keyboard, slot, code] {
            const std::vector<uint8_t> table = keyboard->Firmware()->Memory().keyTable;
            const size_t at = static_cast<size_t>(slot) * 3;
            return table[at] == code.type && table[at + 1] == code.high && table[at + 2] == code.low;
        };
    };

    // A media key picked, no Apply; another key and back: the choice is the key's.
    open(key);
    function->setCurrentIndex(function->findData(assign::category::kMedia));
    PanelControl<QComboBox>(panel, "keyset_media_combo")->setCurrentIndex(6); // volume up
    const KeyCode volumeUp{0x30, 0xE9, 0x00};
    EXPECT_EQ(assign::CodeOf(device->KeyList()[static_cast<size_t>(key)].current), volumeUp);
    ASSERT_TRUE(Pump(inFirmware(volumeUp)));
    open(keys[1].first);
    open(key);
    EXPECT_EQ(panel->SelectedCategory(), assign::category::kMedia);
    EXPECT_EQ(PanelControl<QComboBox>(panel, "keyset_media_combo")->currentIndex(), 6);

    // The keyboard-key page waits for its key: until one is captured the key keeps volume up.
    function->setCurrentIndex(function->findData(assign::category::kKeyboard));
    EXPECT_EQ(assign::CodeOf(device->KeyList()[static_cast<size_t>(key)].current), volumeUp);

    // A number field counts when it is left.
    function->setCurrentIndex(function->findData(assign::category::kFire));
    QWidget* count = PanelControl(panel, "keyset_mousefire_num_edit");
    ui::SetControlPlainText(PanelControl(panel, "keyset_mousefire_interval_edit"), QStringLiteral("20"));
    ui::SetControlPlainText(count, QStringLiteral("4"));
    window->PaintManager().SendNotify(count, QStringLiteral("killfocus"));
    const KeyCode fire{0x14, 20, 4};
    EXPECT_EQ(assign::CodeOf(device->KeyList()[static_cast<size_t>(key)].current), fire);
    ASSERT_TRUE(Pump(inFirmware(fire)));
    EXPECT_EQ(device->Profile().ReadKeyList()[static_cast<size_t>(key)].current.Encoded(),
              assign::WithCode(static_cast<uint16_t>(key), fire).Encoded());
}

TEST_F(KeyPanelWindowTest, SaveToDeviceWritesTheSettingsFirst)
{
    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow); }));
    auto* device = dynamic_cast<CBrevantoKeyboardDevice*>(Record(kKeyboardRow)->device);
    ASSERT_NE(device, nullptr);
    dispatcher.Advance(600);
    ASSERT_TRUE(Pump([device] { return device->DeviceTablesRead() && !device->KeyList().empty(); }));
    CKeySetControlUI* panel = PageOf(kKeyboardRow)->KeyPanel();
    OpenKeyTab(kKeyboardRow);
    keyboard->Firmware()->ClearRequests();

    Click(PanelControl(panel, "key_butt_prosave"));
    const auto firstOf = [&keyboard](Command command) {
        const std::vector<CommandPacket> requests = keyboard->Firmware()->Requests();
        for (size_t at = 0; at < requests.size(); ++at)
            if (requests[at].CommandCode() == static_cast<uint8_t>(command))
                return static_cast<int>(at);
        return -1;
    };
    ASSERT_TRUE(Pump([&] { return firstOf(Command::WriteKeyTable) >= 0; }));
    const int settings = firstOf(Command::WriteSettings);
    ASSERT_GE(settings, 0) << "the settings belong to the profile written";
    EXPECT_LT(settings, firstOf(Command::WriteKeyTable));
}

TEST_F(KeyPanelWindowTest, AKeyThatStartsPlayingAMacroBringsTheMacroImageAlong)
{
    // A macro in the keyboard's list before the keyboard comes.
    const std::filesystem::path folder = DeviceFolder("keyboard");
    std::filesystem::create_directories(folder);
    MacroLibrary library;
    library.Add("burst");
    ASSERT_TRUE(library.Save(MacroLibrary::PathIn(folder)));

    auto keyboard = sim::PlugKeyboard(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kKeyboardRow); }));
    auto* device = dynamic_cast<CBrevantoKeyboardDevice*>(Record(kKeyboardRow)->device);
    ASSERT_NE(device, nullptr);
    dispatcher.Advance(600);
    ASSERT_TRUE(Pump([device] { return device->DeviceTablesRead() && !device->KeyList().empty(); }));
    ASSERT_TRUE(keyboard->Firmware()->Memory().macroImage.empty());
    CDevicePageUI* page = PageOf(kKeyboardRow);
    CKeySetControlUI* panel = page->KeyPanel();
    ASSERT_EQ(panel->MacroCount(), 1);
    OpenKeyTab(kKeyboardRow);
    const int key = device->KeyMap().begin()->first;
    device->SelectKey(key);
    ASSERT_TRUE(panel->PanelShown());

    auto* function = PanelControl<QComboBox>(panel, "keyset_function_combo");
    function->setCurrentIndex(function->findData(assign::category::kMacro));
    PanelControl<QComboBox>(panel, "keyset_macro_combo")->setCurrentIndex(0);
    PanelControl<QComboBox>(panel, "keyset_macro_over_combo")->setCurrentIndex(1);
    Click(PanelControl(panel, "key_butt_keysave"));

    EXPECT_EQ(assign::CodeOf(device->KeyList()[static_cast<size_t>(key)].current), (KeyCode{0x70, 0, 1}));
    // The table names the macro by its place in the image, and the image is there to match.
    ASSERT_TRUE(Pump([&] { return !keyboard->Firmware()->Memory().macroImage.empty(); }));
    const std::vector<uint8_t> image = keyboard->Firmware()->Memory().macroImage;
    EXPECT_EQ(image[4] | (image[5] << 8), 1); // one macro
    const size_t at = static_cast<size_t>(device->KeyMap().begin()->second) * 3;
    const std::vector<uint8_t> table = keyboard->Firmware()->Memory().keyTable;
    EXPECT_EQ(table[at], 0x70);
    EXPECT_EQ(table[at + 1], 0x00);
    EXPECT_EQ(OpenMessageBox(), nullptr);

    std::filesystem::remove(MacroLibrary::PathIn(folder));
}

TEST_F(KeyPanelWindowTest, TheMouseKeepsALeftClickWhateverWayTheEditComes)
{
    window->ApplyLanguage(kEnglish);
    auto mouse = sim::PlugMouse(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kMouseRow); }));
    auto* device = dynamic_cast<CBrevantoMouseDevice*>(Record(kMouseRow)->device);
    ASSERT_NE(device, nullptr);
    dispatcher.Advance(600); // first contact
    ASSERT_TRUE(Pump([device] { return !device->GetKeyList().empty(); }));
    ASSERT_EQ(assign::CodeOf(device->GetKeyList()[0].current), assign::kMouseLeft);
    CDevicePageUI* page = PageOf(kMouseRow);
    CKeySetControlUI* panel = page->KeyPanel();
    ASSERT_NE(panel, nullptr);
    OpenKeyTab(kMouseRow);
    auto* function = PanelControl<QComboBox>(panel, "keyset_function_combo");
    auto* buttons = PanelControl<QComboBox>(panel, "keyset_mousekey_combo");
    constexpr int kLeftRow = 0;
    constexpr int kRightRow = 2;
    const auto choose = [&](int key, int buttonRow) {
        Click(page->PictureButton(QStringLiteral("key_%1").arg(key)));
        ASSERT_TRUE(panel->PanelShown());
        function->setCurrentIndex(function->findData(assign::category::kMouseButton));
        buttons->setCurrentIndex(buttonRow);
        Click(PanelControl(panel, "key_butt_keysave"));
    };
    const auto leftClicks = [device] {
        int count = 0;
        for (const KeyAssignmentEntry& entry : device->GetKeyList())
            count += assign::CodeOf(entry.current) == assign::kMouseLeft ? 1 : 0;
        return count;
    };

    // The only left button opens and shows what it does (its own, factory function); nothing is said.
    Click(page->PictureButton(QStringLiteral("key_0")));
    EXPECT_TRUE(panel->PanelShown());
    EXPECT_EQ(panel->SelectedCategory(), assign::category::kDefault);
    EXPECT_EQ(assign::CodeOf(panel->StoredAssignment().current), assign::kMouseLeft);
    EXPECT_EQ(OpenMessageBox(), nullptr);

    // Taking its left click away is refused, and the panel shows the left click again.
    choose(0, kRightRow);
    ASSERT_TRUE(Pump([] { return OpenMessageBox() != nullptr; }));
    EXPECT_EQ(ui::GetControlTextKey(OpenMessageBox()->FindControl(QStringLiteral("MessageText"))),
              QStringLiteral("message_text_6"));
    CloseMessageBoxes();
    EXPECT_EQ(assign::CodeOf(device->GetKeyList()[0].current), assign::kMouseLeft);
    EXPECT_EQ(panel->SelectedCategory(), assign::category::kDefault);

    // With a second left button, the first may change; then the second is the only one.
    choose(2, kLeftRow);
    EXPECT_EQ(leftClicks(), 2);
    choose(0, kRightRow);
    EXPECT_EQ(OpenMessageBox(), nullptr);
    EXPECT_EQ(leftClicks(), 1);
    choose(2, kRightRow);
    ASSERT_TRUE(Pump([] { return OpenMessageBox() != nullptr; }));
    CloseMessageBoxes();
    EXPECT_EQ(leftClicks(), 1);

    // The way the review found: two left buttons, button 0 open, the profile reset. The panel
    // leaves its key; applying "right" afterwards cannot reach button 0 unseen.
    choose(0, kLeftRow);
    ASSERT_EQ(leftClicks(), 2);
    Click(page->PictureButton(QStringLiteral("key_0")));
    ASSERT_TRUE(panel->PanelShown());
    Click(ui::CPaintManagerUI::FindSubControlByName(Record(kMouseRow)->profileBar,
                                                     QStringLiteral("device_reset_btn")));
    ASSERT_TRUE(Pump([] { return OpenMessageBox() != nullptr; }));
    OpenMessageBox()->Close(1); // confirmed
    QCoreApplication::processEvents();
    ASSERT_TRUE(Pump([&] { return leftClicks() == 1; }));
    EXPECT_FALSE(panel->PanelShown());
    EXPECT_EQ(device->CurrentKey(), -1);
    CloseMessageBoxes();
    choose(0, kRightRow);
    ASSERT_TRUE(Pump([] { return OpenMessageBox() != nullptr; }));
    CloseMessageBoxes();
    EXPECT_EQ(leftClicks(), 1);
    EXPECT_EQ(assign::CodeOf(device->GetKeyList()[0].current), assign::kMouseLeft);

    // Another button opens; the wheel down three steps is what the mouse gets.
    Click(page->PictureButton(QStringLiteral("key_2")));
    ASSERT_TRUE(panel->PanelShown());
    function->setCurrentIndex(function->findData(assign::category::kWheel));
    PanelControl<QComboBox>(panel, "keyset_mousewheel_combo")->setCurrentIndex(1);
    ui::SetControlPlainText(PanelControl(panel, "keyset_mousewheel_num_edit"), QStringLiteral("3"));
    Click(PanelControl(panel, "key_butt_keysave"));
    EXPECT_EQ(assign::CodeOf(device->GetKeyList()[2].current), (KeyCode{0x12, 0x00, 0xFD}));
    EXPECT_EQ(OpenMessageBox(), nullptr);
    // The key summary names what the button does now.
    auto* summary = qobject_cast<QListWidget*>(
        ui::CPaintManagerUI::FindSubControlByName(page, QStringLiteral("device_setkeyinfo_list")));
    ASSERT_NE(summary, nullptr);
    ASSERT_GT(summary->count(), 2);
    // Two columns: the button, and what it does now.
    const QList<QLabel*> columns = summary->itemWidget(summary->item(2))->findChildren<QLabel*>();
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[1]->text(), QStringLiteral("Wheel down"));

    Grab(QStringLiteral("key_panel_mouse.png"));

    // Beside the picture the panel has the least room: every function's page fits the planned
    // window, in both languages.
    for (int language : {kEnglish, 0}) {
        window->ApplyLanguage(language);
        for (int index = 0; index < function->count(); ++index) {
            function->setCurrentIndex(index);
            for (int pass = 0; pass < 20; ++pass) // layout requests travel up one level a pass
                QApplication::processEvents();
            EXPECT_LE(window->minimumSizeHint().width(), kMainWidth)
                << "language " << language << ", " << function->itemText(index).toStdString();
            EXPECT_LE(window->minimumSizeHint().height(), kMainHeight)
                << "language " << language << ", " << function->itemText(index).toStdString();
        }
    }
}

TEST_F(KeyPanelWindowTest, ARowOfTheMousesButtonListOpensThatButtonInTheKeyPanel)
{
    auto mouse = sim::PlugMouse(backend);
    ASSERT_TRUE(Pump([this] { return TabShown(kMouseRow); }));
    auto* device = dynamic_cast<CBrevantoMouseDevice*>(Record(kMouseRow)->device);
    ASSERT_NE(device, nullptr);
    dispatcher.Advance(600); // first contact
    ASSERT_TRUE(Pump([device] { return device->GetKeyList().size() > 3; }));
    CDevicePageUI* page = PageOf(kMouseRow);
    auto* list = qobject_cast<QListWidget*>(
        ui::CPaintManagerUI::FindSubControlByName(page, QStringLiteral("device_setkeyinfo_list")));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count(), 3);

    // From the lighting page too: the row brings the key page with it.
    auto* lightTab = qobject_cast<QAbstractButton*>(
        ui::CPaintManagerUI::FindSubControlByName(Record(kMouseRow)->profileBar, QStringLiteral("deng_Op_tab")));
    ASSERT_NE(lightTab, nullptr);
    lightTab->click();
    ASSERT_EQ(device->GetFunctionPage(), 1);
    for (int row : {3, 0, 1}) {
        emit list->itemClicked(list->item(row));
        EXPECT_EQ(device->GetFunctionPage(), 2) << row;
        EXPECT_EQ(device->CurrentKey(), row);
        ASSERT_NE(page->BuiltKeyPanel(), nullptr);
        EXPECT_TRUE(page->BuiltKeyPanel()->PanelShown()) << row;
        EXPECT_EQ(page->BuiltKeyPanel()->StoredAssignment(), device->GetKeyList()[static_cast<size_t>(row)]);
        EXPECT_EQ(OpenMessageBox(), nullptr) << row; // the left button too
    }
    auto* keyTab = qobject_cast<QAbstractButton*>(
        ui::CPaintManagerUI::FindSubControlByName(Record(kMouseRow)->profileBar, QStringLiteral("key_Op_tab")));
    EXPECT_TRUE(keyTab->isChecked());
}

} // namespace
} // namespace t47::test
