// The profile bar as a view over the profile list: the combo, the name edit, the folding menu and
// the tab buttons show the list's state, and the combo reports a selection only when the list
// asks for it.

#include "EditorsTestSupport.h"

#include "editors/CDeviceProfileUI.h"
#include "profiles/JsonFileIO.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <memory>

namespace t47::test {
namespace {

// Each call to Load builds a new bar from the XML layout, so every case of a loop starts from its
// own bar and its own event recorder.
class ProfileBarTest : public EditorsTest
{
  protected:
    void Load(int kind, const char* kindName)
    {
        layout = std::make_unique<LayoutHost>(QStringLiteral("XML\\CustomControlXML\\DeviceProfile.xml"));
        bar = qobject_cast<CDeviceProfileUI*>(layout->root);
        ASSERT_NE(bar, nullptr) << layout->error.toStdString();
        // The folder is kept so that tests can check the profile files on disk.
        folder = DeviceFolder(kindName);
        bar->SetDeviceKind(kind);
        bar->SetFolders(folder, DefaultProfilePath(kindName));
        bar->LoadProfileList();
        bar->SelectTab(1);
        // Cleared after setup, so the counts below see only the events caused by the test itself.
        layout->recorder.Clear();
    }

    QComboBox* Combo() const { return layout->Find<QComboBox>(QLatin1String(CDeviceProfileUI::kComboName)); }
    QLineEdit* NameEdit() const
    {
        return layout->Find<QLineEdit>(QLatin1String(CDeviceProfileUI::kNameEditName));
    }
    QAbstractButton* Tab(const char* name) const
    {
        return layout->Find<QAbstractButton>(QLatin1String(name));
    }
    QStringList Items() const
    {
        QStringList items;
        for (int i = 0; i < Combo()->count(); ++i)
            items.append(Combo()->itemText(i));
        return items;
    }
    // Counts the "itemselect" events sent by the combo named device_profile_combo, that is, the
    // reported selections.
    int Selections() const
    {
        return layout->recorder.Count(QStringLiteral("itemselect"), QStringLiteral("device_profile_combo"));
    }

    std::unique_ptr<LayoutHost> layout;
    CDeviceProfileUI* bar = nullptr;
    std::filesystem::path folder;
};

TEST_F(ProfileBarTest, FirstStartShowsTheNewProfileAndTheKindsTabs)
{
    const struct
    {
        int kind;
        const char* kindName;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    } cases[] = {
        {1,
         "keyboard",
         {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab"},
         {"cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"}},
        {2,
         "mouse",
         {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab"},
         {"6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"}},
        {3,
         "MousePad",
         {"deng_Op_tab"},
         {"key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab",
          "Virtual7.1_Op_tab"}},
        {7,
         "HD",
         {"deng_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"},
         {"key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kindName);
        Load(c.kind, c.kindName);
        // Loading the list gives exactly one profile, named profile1, with its file on disk, and
        // no selectchanged event.
        EXPECT_EQ(Items(), QStringList{QStringLiteral("profile1")});
        EXPECT_EQ(Combo()->currentIndex(), 0);
        EXPECT_EQ(Combo()->itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("profile1"));
        EXPECT_EQ(NameEdit()->text(), QStringLiteral("profile1"));
        EXPECT_TRUE(std::filesystem::exists(bar->GetCurrentProfilePath()));
        for (const char* name : c.shown)
            EXPECT_FALSE(Tab(name)->isHidden()) << name;
        for (const char* name : c.hidden)
            EXPECT_TRUE(Tab(name)->isHidden()) << name;
        EXPECT_TRUE(Tab("deng_Op_tab")->isChecked());
        EXPECT_EQ(layout->recorder.Count(QStringLiteral("selectchanged")), 0);
    }
}

TEST_F(ProfileBarTest, CommandsShowTheListAndDeletionReportsTheNewSelection)
{
    Load(2, "mouse");
    // AddProfile appends profile2 and CopyProfile appends a copy of the selected profile1 named
    // "profile1 copy"; neither moves the selection.
    ASSERT_TRUE(bar->AddProfile());
    ASSERT_TRUE(bar->CopyProfile());
    EXPECT_EQ(Items(), (QStringList{QStringLiteral("profile1"), QStringLiteral("profile2"),
                                    QStringLiteral("profile1 copy")}));
    EXPECT_EQ(Combo()->currentIndex(), 0) << "adding does not change the selection";
    EXPECT_EQ(Selections(), 0);

    // The user picks a profile; the main window then switches to it without a second report.
    Combo()->setCurrentIndex(2);
    EXPECT_EQ(Selections(), 1);
    EXPECT_EQ(bar->GetSelectedIndex(), 2);
    ASSERT_TRUE(bar->SelectProfile(bar->GetSelectedIndex(), true));
    EXPECT_EQ(Selections(), 1);
    EXPECT_EQ(NameEdit()->text(), QStringLiteral("profile1 copy"));
    const std::string copied = bar->GetCurrentProfileUUID();

    // Deleting selects the profile before it, and the combo reports that like a user's pick.
    ASSERT_TRUE(bar->DeleteProfile());
    EXPECT_EQ(Items(), (QStringList{QStringLiteral("profile1"), QStringLiteral("profile2")}));
    EXPECT_EQ(Combo()->currentIndex(), 1);
    EXPECT_EQ(Selections(), 2);
    EXPECT_NE(bar->GetCurrentProfileUUID(), copied);
    EXPECT_FALSE(std::filesystem::exists(folder / (copied + ".Json")));

    // A selection asked for by code is reported only with notify.
    bar->SelectProfile(0, false);
    EXPECT_EQ(Combo()->currentIndex(), 0);
    EXPECT_EQ(Selections(), 2);
    bar->SelectProfile(1, true);
    EXPECT_EQ(Selections(), 3);
}

TEST_F(ProfileBarTest, RenameShowsTheNameOrTellsWhyNot)
{
    Load(1, "keyboard");
    bar->AddProfile();
    bar->SelectProfile(1, false);
    // The return codes are: 0 when the name is already taken, even in other letters; 2 for a name
    // of blanks only; 1 once renamed. A failed rename leaves the list item unchanged.
    EXPECT_EQ(bar->RenameProfile(QStringLiteral("PROFILE1")), 0) << "taken in other letters";
    EXPECT_EQ(bar->RenameProfile(QStringLiteral("   ")), 2);
    EXPECT_EQ(Items()[1], QStringLiteral("profile2"));

    NameEdit()->setText(QStringLiteral("Shooter"));
    EXPECT_EQ(bar->GetProfileNameEdit(), QStringLiteral("Shooter"));
    EXPECT_EQ(bar->RenameProfile(bar->GetProfileNameEdit()), 1);
    EXPECT_EQ(Items()[1], QStringLiteral("Shooter"));
    EXPECT_EQ(Combo()->itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("Shooter"));
    // A rename reaches the combo item, its tool tip and the "profilename" field of the profile's
    // file.
    EXPECT_EQ(readjsonFile(bar->GetCurrentProfilePath())["profilename"].asString(), "Shooter");

    // The name edit can be given back the stored name.
    NameEdit()->setText(QStringLiteral("half typed"));
    // This puts the stored name back and drops the half-typed edit.
    bar->ShowProfileName();
    EXPECT_EQ(NameEdit()->text(), QStringLiteral("Shooter"));
}

TEST_F(ProfileBarTest, MenuFoldsAndTabsAreMarkedWithoutEvents)
{
    Load(7, "HD");
    // The menu starts folded, and each toggle flips it.
    EXPECT_FALSE(bar->IsProfileMenuShown());
    bar->ToggleProfileMenu();
    EXPECT_TRUE(bar->IsProfileMenuShown());
    bar->ToggleProfileMenu();
    EXPECT_FALSE(bar->IsProfileMenuShown());

    // SelectTab checks the matching button (7 is magic_Op_tab, and 0 unchecks it) without sending
    // any selectchanged event.
    bar->SelectTab(7);
    EXPECT_TRUE(Tab("magic_Op_tab")->isChecked());
    EXPECT_FALSE(Tab("deng_Op_tab")->isChecked());
    bar->SelectTab(0);
    EXPECT_FALSE(Tab("magic_Op_tab")->isChecked());
    EXPECT_EQ(layout->recorder.Count(QStringLiteral("selectchanged")), 0);
}

} // namespace
} // namespace t47::test
