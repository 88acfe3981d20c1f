// The recoil panel from its layout, offscreen, over a profile folder of its own: bullet navigation,
// the bullet's six events, the checks' texts, numbers held to what the mouse takes, restoring from
// the factory folder, and the byte-for-byte import and export.

#include "EditorsTestSupport.h"

#include "editors/CRecoilPatternUI.h"
#include "editors/CShootControlUI.h"
#include "profiles/AtomicFile.h"
#include "profiles/JsonFileIO.h"
#include "ui/CDialogBuilder.h"
#include "ui/LanguageText.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

#include <fstream>

namespace t47::test {
namespace {

// Layout from which CDialogBuilder builds the panel in SetUp; the path is passed exactly as
// written here.
constexpr char kLayout[] = "XML\\CustomControlXML\\ShootControl.xml";

// Each test gets a fresh temporary folder with a "mouse" subfolder as its profile. It also gets a
// panel built from the layout and hosted in the page stack, with its profile and factory folders
// set before Init.
class ShootPanelTest : public EditorsTest
{
  protected:
    void SetUp() override
    {
        EditorsTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        profile_ = std::filesystem::path(folder_.path().toStdString()) / "mouse";
        std::filesystem::create_directories(profile_);
        // CreateEditorControl is handed to the builder so that the layout's custom controls become
        // the editor widgets; without it the cast below has nothing to find.
        QWidget* built = ui::CDialogBuilder::Create(QLatin1String(kLayout), &host_.window, host_.manager,
                                                    CreateEditorControl);
        // qobject_cast yields null when the built root is not a CShootControlUI, so the assert
        // stops the test before any call on a null panel.
        panel_ = qobject_cast<CShootControlUI*>(built);
        ASSERT_NE(panel_, nullptr);
        host_.pages->addWidget(panel_);
        panel_->SetProfileFolder(profile_);
        panel_->SetFactoryFolder(DefaultDataFolder());
        // Init comes last because it reads both folders: the first test shows it filling the empty
        // profile with the factory files and selecting weapon 0, bullet 0.
        panel_->Init();
    }

    // Looks a control up by name under the panel; a control of another type casts to null, so a
    // wrong name or type fails at the first use.
    template <class T = QWidget> T* Child(const QString& name) const
    {
        return qobject_cast<T*>(ui::CPaintManagerUI::FindSubControlByName(panel_, name));
    }
    QLineEdit* EditOf(const char* name) const { return Child<QLineEdit>(QLatin1String(name)); }
    QAbstractButton* CheckOf(const char* name) const { return Child<QAbstractButton>(QLatin1String(name)); }

    // Fills the bullet's edits and checks as a user would, without saving; the tests call
    // SaveBullet afterwards to write the values.
    void Type(int x, bool left, int y, bool up, int delay)
    {
        EditOf("bullet_x_eidt")->setText(QString::number(x));
        CheckOf("bullet_x_check")->setChecked(left);
        EditOf("bullet_y_eidt")->setText(QString::number(y));
        CheckOf("bullet_y_check")->setChecked(up);
        EditOf("bullet_delay_eidt")->setText(QString::number(delay));
    }

    // Path of one weapon's recoil file inside this test's profile folder.
    std::filesystem::path Weapon(int weapon) const { return RecoilFile::PathIn(profile_, weapon); }

    // Removed with all its files when the fixture is destroyed, so no test sees another's profile.
    QTemporaryDir folder_;
    std::filesystem::path profile_;
    PageHost host_;
    CShootControlUI* panel_ = nullptr;
};

TEST_F(ShootPanelTest, InitRestoresTheFourFilesFromTheFactoryFolderAndShowsTheFirstBullet)
{
    EXPECT_TRUE(panel_->AllFound());
    // Every weapon file must match its factory file byte for byte, not just in content.
    for (int weapon = 0; weapon < RecoilFile::kWeaponCount; ++weapon)
        EXPECT_EQ(ReadFileBytes(Weapon(weapon)),
                  ReadFileBytes(RecoilFile::PathIn(DefaultDataFolder(), weapon)));
    EXPECT_EQ(panel_->CurrentWeapon(), 0);
    EXPECT_EQ(panel_->CurrentBullet(), 0);
    EXPECT_EQ(Child<QLabel>(QStringLiteral("bullet_select_index"))->text(), QStringLiteral("1"));
    EXPECT_TRUE(Child<QAbstractButton>(QStringLiteral("bullet_op_0"))->isChecked());
    // Bullet buttons are numbered from zero by name but show one-based text: bullet_op_29 reads
    // "30".
    EXPECT_EQ(Child<QAbstractButton>(QStringLiteral("bullet_op_29"))->text(), QStringLiteral("30"));
    EXPECT_EQ(panel_->ShownBullet(), RecoilFile::Load(Weapon(0))->Bullet(0));

    // A deleted file and a broken one come back from the factory folder at the next init; a good
    // file of the user's stays as it is.
    std::filesystem::remove(Weapon(2));
    {
        // The temporary stream is closed at the end of this statement, so the broken text is on
        // disk before Init runs.
        std::ofstream(Weapon(3)) << "{ not json";
    }
    // Uniform gives every bullet the same values, so checking any one bullet (7 below) shows the
    // whole file was kept.
    RecoilFile mine = RecoilFile::Uniform({true, 9, false, 9, 9});
    ASSERT_TRUE(mine.Save(Weapon(1)));
    panel_->Init();
    EXPECT_EQ(ReadFileBytes(Weapon(2)), ReadFileBytes(RecoilFile::PathIn(DefaultDataFolder(), 2)));
    EXPECT_EQ(ReadFileBytes(Weapon(3)), ReadFileBytes(RecoilFile::PathIn(DefaultDataFolder(), 3)));
    EXPECT_EQ(RecoilFile::Load(Weapon(1))->Bullet(7), (RecoilBullet{true, 9, false, 9, 9}));
}

TEST_F(ShootPanelTest, BulletNavigationStaysWithinTheThirtyBullets)
{
    const struct
    {
        int from;
        int step; ///< −1 previous, +1 next, 0: select `from` directly
        int expected;
    } cases[] = {{0, -1, 0}, {29, +1, 29}, {5, -1, 4}, {5, +1, 6}, {-3, 0, 0}, {40, 0, 29}};
    for (const auto& c : cases) {
        panel_->SelectBullet(c.from);
        if (c.step < 0)
            panel_->PreviousBullet();
        else if (c.step > 0)
            panel_->NextBullet();
        EXPECT_EQ(panel_->CurrentBullet(), c.expected) << c.from << " " << c.step;
        EXPECT_EQ(Child<QLabel>(QStringLiteral("bullet_select_index"))->text(),
                  QString::number(c.expected + 1));
        // Exactly one bullet button is checked, the selected one.
        for (int bullet = 0; bullet < RecoilFile::kBulletCount; ++bullet)
            EXPECT_EQ(Child<QAbstractButton>(QStringLiteral("bullet_op_%1").arg(bullet))->isChecked(),
                      bullet == c.expected);
    }
    // Weapon 7 is past the last index and clamps to 3. The image page and the gun button follow
    // the clamped index.
    panel_->SelectWeapon(7);
    EXPECT_EQ(panel_->CurrentWeapon(), 3);
    EXPECT_EQ(Child<QStackedWidget>(QStringLiteral("shoot_image_display_switch"))->currentIndex(), 3);
    EXPECT_TRUE(Child<QAbstractButton>(QStringLiteral("shoot_gun_op_3"))->isChecked());
    EXPECT_FALSE(Child<QAbstractButton>(QStringLiteral("shoot_gun_op_0"))->isChecked());
}

TEST_F(ShootPanelTest, SavingABulletWritesItsSixEventsAndOnlyThose)
{
    panel_->SelectWeapon(1);
    const std::vector<MacroEvent> before = RecoilFile::Load(Weapon(1))->Events();
    panel_->SelectBullet(3);
    Type(12, true, 7, false, 40);
    ASSERT_TRUE(panel_->SaveBullet());

    const std::vector<MacroEvent> events = RecoilFile::Load(Weapon(1))->Events();
    // 30 bullets of six events each give 180 events.
    ASSERT_EQ(events.size(), 180u);
    const std::vector<MacroEvent> expected = {
        {"down", 1, 1, "10"}, {"up", 1, 1, "0"},   {"down", 12, 4, "5"},
        {"up", 7, 5, "40"},   {"down", 0, 4, "0"}, {"up", 0, 5, "0"},
    };
    for (size_t i = 0; i < events.size(); ++i) {
        // Bullet 3 owns events 3×6 = 18 through 23. Every event outside that range must equal what
        // the file held before the save.
        const MacroEvent& want = i >= 18 && i < 24 ? expected[i - 18] : before[i];
        EXPECT_EQ(events[i].action, want.action) << "event " << i;
        EXPECT_EQ(events[i].button, want.button) << "event " << i;
        EXPECT_EQ(events[i].type, want.type) << "event " << i;
        EXPECT_EQ(events[i].delay, want.delay) << "event " << i;
    }
    // Another weapon's file is not touched.
    EXPECT_EQ(ReadFileBytes(Weapon(0)), ReadFileBytes(RecoilFile::PathIn(DefaultDataFolder(), 0)));

    // Shown again from the file, with the texts of the directions.
    panel_->SelectBullet(4);
    // Selecting away and back makes the panel read bullet 3 again from the saved file rather than
    // keep the typed values.
    panel_->SelectBullet(3);
    EXPECT_EQ(panel_->ShownBullet(), (RecoilBullet{true, 12, false, 7, 40}));
    // Each check box keeps the label that says what its tick means, ticked or not.
    for (bool ticked : {true, false}) {
        CheckOf("bullet_x_check")->setChecked(ticked);
        CheckOf("bullet_y_check")->setChecked(ticked);
        // Each check keeps the same text key whether ticked or not.
        panel_->UpdateCheckTexts();
        EXPECT_EQ(ui::GetControlTextKey(CheckOf("bullet_x_check")), QStringLiteral("shoot_left_check_text"));
        EXPECT_EQ(ui::GetControlTextKey(CheckOf("bullet_y_check")), QStringLiteral("shoot_up_check_text"));
    }
}

TEST_F(ShootPanelTest, EditsThatHoldNoNumberCountAsZeroAndNumbersAreHeldToWhatTheMouseTakes)
{
    const struct
    {
        const char* x;
        const char* y;
        const char* delay;
        RecoilBullet expected;
    } cases[] = {
        {"", "abc", " 15 ", {false, 0, false, 0, 15}},
        {"300", "-4", "70000", {false, 255, false, 0, 65535}},
        {"007", "1e3", "0", {false, 7, false, 0, 0}},
    };
    for (const auto& c : cases) {
        panel_->SelectBullet(2);
        // Set as a paste would, past the edits' validators.
        EditOf("bullet_x_eidt")->setValidator(nullptr);
        EditOf("bullet_y_eidt")->setValidator(nullptr);
        EditOf("bullet_delay_eidt")->setValidator(nullptr);
        EditOf("bullet_x_eidt")->setText(QLatin1String(c.x));
        EditOf("bullet_y_eidt")->setText(QLatin1String(c.y));
        EditOf("bullet_delay_eidt")->setText(QLatin1String(c.delay));
        CheckOf("bullet_x_check")->setChecked(false);
        CheckOf("bullet_y_check")->setChecked(false);
        ASSERT_TRUE(panel_->SaveBullet());
        EXPECT_EQ(RecoilFile::Load(Weapon(0))->Bullet(2), c.expected) << c.x << "|" << c.y << "|" << c.delay;
        // After saving, the edit shows the number actually stored, e.g. "300" comes back as "255".
        EXPECT_EQ(EditOf("bullet_x_eidt")->text(), QString::number(c.expected.horizontal));
    }
}

TEST_F(ShootPanelTest, AnUnchangedBulletLeavesTheFileAsItCame)
{
    const std::string imported =
        "{\"Events\":" + StyledJsonText(RecoilFile::Uniform({false, 3, false, 4, 50}).Document()["Events"]) +
        ",\"Note\":\"compact\"}";
    const std::filesystem::path source = profile_.parent_path() / "mine.shoot";
    ASSERT_TRUE(WriteFileAtomically(source, imported));
    ASSERT_EQ(panel_->Import(source), RecoilImport::kImported);
    ASSERT_TRUE(panel_->SaveBullet());
    panel_->NextBullet();
    // Saving bullets 0 and 1 without changes must not rewrite the file; its bytes still equal the
    // imported text.
    ASSERT_TRUE(panel_->SaveBullet());
    EXPECT_EQ(ReadFileBytes(Weapon(0)), imported);
}

TEST_F(ShootPanelTest, ExportThenImportIsByteIdenticalAndAFailingSourceLeavesTheTargetIntact)
{
    panel_->SelectWeapon(2);
    panel_->SelectBullet(0);
    Type(21, false, 6, true, 33);
    ASSERT_TRUE(panel_->SaveBullet());
    // Weapon 2's exact bytes after the save are the reference for export and import.
    const std::optional<std::string> weapon2 = ReadFileBytes(Weapon(2));
    ASSERT_TRUE(weapon2);

    const std::filesystem::path exported = profile_.parent_path() / "weapon.shoot";
    ASSERT_TRUE(panel_->Export(exported));
    EXPECT_EQ(ReadFileBytes(exported), weapon2);

    panel_->SelectWeapon(0);
    // Import writes into the current weapon, here 0, and shows its bullet again.
    ASSERT_EQ(panel_->Import(exported), RecoilImport::kImported);
    EXPECT_EQ(ReadFileBytes(Weapon(0)), weapon2);
    EXPECT_EQ(panel_->ShownBullet(), (RecoilBullet{false, 21, true, 6, 33})) << "the bullet is shown again";

    // Sources that fail: missing, not JSON, JSON but no object. Nothing changes.
    const std::filesystem::path notJson = profile_.parent_path() / "broken.shoot";
    const std::filesystem::path array = profile_.parent_path() / "array.shoot";
    {
        // Unterminated JSON; the inner scope closes the stream before Import reads the file.
        std::ofstream(notJson) << "{ \"Events\": [ ";
    }
    {
        // Valid JSON, but an array where an object is expected.
        std::ofstream(array) << "[1, 2, 3]";
    }
    panel_->SelectWeapon(1);
    const std::optional<std::string> weapon1 = ReadFileBytes(Weapon(1));
    for (const std::filesystem::path& source : {profile_.parent_path() / "missing.shoot", notJson, array}) {
        EXPECT_EQ(panel_->Import(source), RecoilImport::kUnreadable) << source;
        EXPECT_EQ(ReadFileBytes(Weapon(1)), weapon1) << source;
    }
    // Reset and export with a source that cannot be read leave their targets as well.
    panel_->SetFactoryFolder(profile_.parent_path() / "no-factory");
    EXPECT_FALSE(panel_->Reset());
    EXPECT_EQ(ReadFileBytes(Weapon(1)), weapon1);
    const std::filesystem::path kept = profile_.parent_path() / "kept.shoot";
    ASSERT_TRUE(WriteFileAtomically(kept, "kept"));
    // With weapon 1's file gone, Export has no source and must leave the existing target as it
    // was.
    std::filesystem::remove(Weapon(1));
    EXPECT_FALSE(panel_->Export(kept));
    EXPECT_EQ(ReadFileBytes(kept), std::string("kept"));
    // Empty paths do nothing.
    EXPECT_EQ(panel_->Import({}), RecoilImport::kImported);
    EXPECT_TRUE(panel_->Export({}));
}

TEST_F(ShootPanelTest, ResetCopiesTheFactoryFileOfTheCurrentWeaponOnly)
{
    panel_->SelectWeapon(3);
    panel_->SelectBullet(10);
    Type(1, true, 1, true, 1);
    ASSERT_TRUE(panel_->SaveBullet());
    panel_->SelectWeapon(0);
    Type(2, true, 2, true, 2);
    ASSERT_TRUE(panel_->SaveBullet());
    panel_->SelectWeapon(3);
    // Weapon 3 is current again, with bullet 10 still selected, so the shown bullet is the
    // factory's bullet 10.
    ASSERT_TRUE(panel_->Reset());
    EXPECT_EQ(ReadFileBytes(Weapon(3)), ReadFileBytes(RecoilFile::PathIn(DefaultDataFolder(), 3)));
    EXPECT_EQ(panel_->ShownBullet(), RecoilFile::Load(Weapon(3))->Bullet(10));
    // Weapon 0's saved bullet 10 must outlive the reset of weapon 3.
    EXPECT_EQ(RecoilFile::Load(Weapon(0))->Bullet(10), (RecoilBullet{true, 2, true, 2, 2}));
}

TEST_F(ShootPanelTest, AFileGoneSinceInitIsTakenFromTheFactoryWhenABulletIsSaved)
{
    // Removed after Init, so only SelectBullet and SaveBullet can notice the missing file.
    std::filesystem::remove(Weapon(0));
    panel_->SelectBullet(3);
    const RecoilFile factory = *RecoilFile::Load(RecoilFile::PathIn(DefaultDataFolder(), 0));
    // With the profile file gone, the panel shows the factory's values for the bullet.
    EXPECT_EQ(panel_->ShownBullet(), factory.Bullet(3));
    Type(8, false, 8, false, 8);
    ASSERT_TRUE(panel_->SaveBullet());
    const RecoilFile saved = *RecoilFile::Load(Weapon(0));
    EXPECT_EQ(saved.Bullet(3), (RecoilBullet{false, 8, false, 8, 8}));
    EXPECT_EQ(saved.Bullet(4), factory.Bullet(4)) << "the other bullets are the factory's, not zeros";
}

TEST(RecoilPattern, EachBulletMovesOnFromTheLast)
{
    const std::vector<QPointF> path =
        CRecoilPatternUI::PathOf({{false, 2, false, 5, 0}, {true, 3, false, 4, 0}, {false, 0, true, 1, 0}});
    // Points accumulate from the previous one. A set first flag subtracts the horizontal step and
    // a set third flag subtracts the vertical one: (2,5); then 2−3 = −1 and 5+4 = 9; then −1+0 =
    // −1 and 9−1 = 8.
    EXPECT_EQ(path, (std::vector<QPointF>{{2, 5}, {-1, 9}, {-1, 8}}));
}

} // namespace
} // namespace t47::test
