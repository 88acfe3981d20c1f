// The recoil panel through the real main window on the emulated mouse: a bullet edited with the
// panel's controls and sent with "shootdate_save_btn" reaches the shoot image the mouse holds; the
// file commands go through the file dialogs, and an import that fails changes nothing and says so.

#include "MainWindowFixture.h"

#include "app/MainWndMessages.h"

#include "app/FileDialogs.h"
#include "devices/CBrevantoMouseDevice.h"
#include "editors/CDeviceProfileUI.h"
#include "editors/CMousePageUI.h"
#include "editors/CShootControlUI.h"
#include "profiles/AtomicFile.h"
#include "profiles/JsonFileIO.h"
#include "ui/LanguageText.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QStackedWidget>

namespace t47::test {
namespace {

// Drives the mouse's recoil panel inside the real main window. SetUp plugs a simulated mouse, runs
// first contact until the device has a key list, takes the panel from the mouse page and opens it
// with the recoil tab in the profile bar. Tests click the panel's named controls and then compare
// the per-weapon recoil files in the device's profile folder with the shoot image the simulated
// mouse holds, or with files chosen through the file-dialog hook. AsPlayed converts a file's
// events into the form the mouse stores, so the two can be compared directly.
constexpr int kMouseRow = 0;
constexpr int kEnglish = 1;

class RecoilPanelWindowTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        mouse = sim::PlugMouse(backend);
        ASSERT_TRUE(Pump([this] { return TabShown(kMouseRow); }));
        device = dynamic_cast<CBrevantoMouseDevice*>(Record(kMouseRow)->device);
        ASSERT_NE(device, nullptr);
        dispatcher.Advance(600); // first contact
        // Waits until the key list is filled before the page and panel are looked up.
        ASSERT_TRUE(Pump([this] { return !device->GetKeyList().empty(); }));
        auto* page = qobject_cast<CMousePageUI*>(Record(kMouseRow)->page);
        ASSERT_NE(page, nullptr);
        panel = page->ShootPanel();
        ASSERT_NE(panel, nullptr) << "the recoil panel is built from its layout";
        ASSERT_TRUE(panel->AllFound());
        // The recoil tab belongs to the profile bar, not to the panel, so it is searched for
        // there.
        auto* tab = qobject_cast<QAbstractButton*>(ui::CPaintManagerUI::FindSubControlByName(
            Record(kMouseRow)->profileBar, QStringLiteral("cursor_Op_tab")));
        ASSERT_NE(tab, nullptr);
        tab->click();
        ASSERT_TRUE(panel->isVisible()) << "the recoil tab shows the panel";
    }

    void TearDown() override
    {
        // Removes any chooser a test installed, including the one in ImportAndExport whose lambda
        // captures that test's locals.
        SetFileChooser({});
        MainWindowTest::TearDown();
    }

    template <class T = QAbstractButton> T* In(const char* name) const
    {
        // qobject_cast yields null when the control is missing or is not a T, so a wrong type
        // shows up as a null pointer.
        return qobject_cast<T*>(ui::CPaintManagerUI::FindSubControlByName(panel, QLatin1String(name)));
    }

    std::filesystem::path Weapon(int weapon) const
    {
        return RecoilFile::PathIn(device->ProfileFolder(), weapon);
    }

    QString OpenMessageKey() const
    {
        ui::CMsgWnd* box = OpenMessageBox();
        return box != nullptr ? ui::GetControlTextKey(box->FindControl(QStringLiteral("MessageText")))
                              : QString();
    }

    /// What the mouse plays for a file's events, as the firmware reads them.
    static std::vector<sim::ShootEvent> AsPlayed(const std::vector<MacroEvent>& events)
    {
        std::vector<sim::ShootEvent> played;
        // Each event becomes its delay parsed to a number, its type, a press flag that is true
        // only for the action "down", and its button, in the order of sim::ShootEvent's fields.
        for (const MacroEvent& event : events)
            played.push_back({static_cast<uint16_t>(ParseMacroDelay(event.delay)),
                              static_cast<uint8_t>(event.type), event.action == "down",
                              static_cast<uint8_t>(event.button)});
        return played;
    }

    std::shared_ptr<sim::SimMouse> mouse;
    CBrevantoMouseDevice* device = nullptr;
    CShootControlUI* panel = nullptr;
};

TEST_F(RecoilPanelWindowTest, ABulletSavedInThePanelReachesTheMousesShootImage)
{
    In("shoot_gun_op_1")->click();
    EXPECT_EQ(panel->CurrentWeapon(), 1);
    In("bullet_op_3")->click();
    EXPECT_EQ(panel->CurrentBullet(), 3);
    In("bullet_op_3")->click(); // the chosen bullet stays chosen
    EXPECT_TRUE(In("bullet_op_3")->isChecked());

    // The values typed are x 12 with its check on, y 7 with its check off, and delay 40.
    In<QLineEdit>("bullet_x_eidt")->setText(QStringLiteral("12"));
    In("bullet_x_check")->setChecked(true);
    EXPECT_EQ(ui::GetControlTextKey(In("bullet_x_check")), QStringLiteral("shoot_left_check_text"));
    In("bullet_y_check")->setChecked(false);
    In<QLineEdit>("bullet_y_eidt")->setText(QStringLiteral("7"));
    In<QLineEdit>("bullet_delay_eidt")->setText(QStringLiteral("40"));
    // The save button takes no focus: the edits are committed by the save itself.
    In("shootdate_save_btn")->click();
    ASSERT_TRUE(Pump([this] { return DeviceWritesDone(); })); // the image goes on the mouse's strand

    const auto weapons = mouse->ShootWeapons();
    ASSERT_TRUE(weapons) << "the mouse holds a shoot image";
    ASSERT_EQ(weapons->size(), 4u);
    // Each bullet takes six events and weapon 1 starts at bullet 0, so bullet 3 spans events 18 to
    // 23, which is begin()+18 up to begin()+24.
    const std::vector<sim::ShootEvent> bullet3((*weapons)[1].begin() + 18, (*weapons)[1].begin() + 24);
    // The third event carries x 12, and the fourth carries delay 40 with y 7, matching what was
    // typed.
    EXPECT_EQ(bullet3, (std::vector<sim::ShootEvent>{{10, 1, true, 1},
                                                     {0, 1, false, 1},
                                                     {5, 4, true, 12},
                                                     {40, 5, false, 7},
                                                     {0, 4, true, 0},
                                                     {0, 5, false, 0}}));
    // Every weapon's file must match what the mouse plays, not only the edited weapon, so the save
    // sends the whole image.
    for (int weapon = 0; weapon < 4; ++weapon)
        EXPECT_EQ((*weapons)[static_cast<size_t>(weapon)],
                  AsPlayed(RecoilFile::Load(Weapon(weapon))->Events()))
            << "weapon " << weapon;
    // No transfer may be left open on the mouse once the send is done.
    EXPECT_EQ(mouse->Firmware()->Memory().openTransfers, 0);
    EXPECT_EQ(OpenMessageBox(), nullptr);

    // Focus leaving an edit commits it; the next bullet shows its own values.
    In<QLineEdit>("bullet_delay_eidt")->setText(QStringLiteral("55"));
    // The killfocus notification is sent through the paint manager, so the edit is committed
    // without the save button and the file shows 55 at once.
    window->PaintManager().SendNotify(In<QLineEdit>("bullet_delay_eidt"), QStringLiteral("killfocus"));
    EXPECT_EQ(RecoilFile::Load(Weapon(1))->Bullet(3).delay, 55);
    In("bullet_selected_next")->click();
    EXPECT_EQ(panel->CurrentBullet(), 4);
    EXPECT_EQ(panel->ShownBullet(), RecoilFile::Load(Weapon(1))->Bullet(4));

    window->ApplyLanguage(kEnglish);
    window->resize(kMainWidth, kMainHeight);
    QApplication::processEvents();
    // The grab is saved under T47_BIN_DIR/page-grabs, and mkpath creates that folder if it is
    // missing.
    const QDir out(QStringLiteral(T47_BIN_DIR "/page-grabs"));
    QDir().mkpath(out.path());
    EXPECT_TRUE(window->grab().save(out.filePath(QStringLiteral("mouse_recoil_panel.png"))));
}

TEST_F(RecoilPanelWindowTest, ImportAndExportGoThroughTheFileDialogs)
{
    std::vector<FileDialogRequest> asked;
    QString chosen;
    // Records each dialog request in order, so asked.size() counts the dialogs the clicks have
    // opened.
    SetFileChooser([&](const FileDialogRequest& request) {
        asked.push_back(request);
        return chosen;
    });
    QTemporaryDir files;
    const std::filesystem::path exported = std::filesystem::path(files.path().toStdString()) / "two.shoot";
    In("shoot_gun_op_2")->click();
    // The 99 is typed but not committed; the Bullet(0) check below shows that the export commits
    // it first.
    In<QLineEdit>("bullet_x_eidt")->setText(QStringLiteral("99"));

    chosen = QString::fromStdString(exported.string());
    In("shootdate_export_btn")->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].filter, QStringLiteral("Shoot Files(*.shoot)"));
    EXPECT_EQ(RecoilFile::Load(Weapon(2))->Bullet(0).horizontal, 99) << "the shown bullet went along";
    EXPECT_EQ(ReadFileBytes(exported), ReadFileBytes(Weapon(2)));

    // Imported into weapon 0, byte for byte.
    In("shoot_gun_op_0")->click();
    // The import opens the file dialog with an empty save flag and copies the exported file's
    // bytes into the weapon now selected.
    In("shootdate_import_btn")->click();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[1].save);
    EXPECT_EQ(ReadFileBytes(Weapon(0)), ReadFileBytes(exported));
    EXPECT_EQ(panel->ShownBullet().horizontal, 99);

    // A file that is no recoil file: weapon 0 stays as it was, and the user is told.
    const std::filesystem::path broken = std::filesystem::path(files.path().toStdString()) / "broken.shoot";
    ASSERT_TRUE(WriteFileAtomically(broken, "not a recoil file"));
    // before is checked both after the failed import and after the cancelled one.
    const std::optional<std::string> before = ReadFileBytes(Weapon(0));
    chosen = QString::fromStdString(broken.string());
    In("shootdate_import_btn")->click();
    EXPECT_EQ(ReadFileBytes(Weapon(0)), before);
    ASSERT_TRUE(Pump([] { return OpenMessageBox() != nullptr; }, 5000));
    EXPECT_EQ(OpenMessageKey(), QStringLiteral("message_shoot_import_invalid"));
    CloseMessageBoxes();

    // A cancelled dialog does nothing.
    chosen.clear();
    In("shootdate_import_btn")->click();
    EXPECT_EQ(ReadFileBytes(Weapon(0)), before);
    EXPECT_EQ(OpenMessageBox(), nullptr);
}

TEST_F(RecoilPanelWindowTest, ASendThatDoesNotReachTheMouseSaysSo)
{
    // The mouse refuses the first packet of the send.
    mouse->ConfigNode(sim::SimLink::Cable)->InjectFault(sim::Fault::StatusRefused);
    In("shootdate_save_btn")->click();
    ASSERT_TRUE(Pump([] { return OpenMessageBox() != nullptr; }, 5000));
    EXPECT_EQ(OpenMessageKey(), QStringLiteral("message_shoot_save_failed"));
}

} // namespace
} // namespace t47::test
