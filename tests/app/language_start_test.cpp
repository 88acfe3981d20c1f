// The language the program starts in and a language that cannot be read: the desktop's locale
// picks the first language when nothing is saved and a file for it ships; a broken language file
// leaves the current language, its texts and the saved choice alone.

#include "AppTestSupport.h"

#include "app/LanguageSettings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <fstream>

namespace t47::test {
namespace {

// Each test starts with nothing saved and a four-entry table loaded from a Language.config written
// into a temporary folder, so the entries' order gives the indexes the tests expect: 0 cn, 1 en, 2
// de, 3 tw.
class LanguageStart : public AppTest
{
  protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The saved choice is cleared before each test because a saved language wins over the
        // desktop locale, as the first test shows at its end.
        ClearSaved();
        const std::filesystem::path list = std::filesystem::path(folder.path().toStdString()) / "Language.config";
        // The tw entry reuses cn's file, so zh_TW can only reach index 3 by matching language and
        // country, ahead of index 0 for zh alone; the de entry names lan_de_missing.xml.
        std::ofstream(list) << R"({"Language": [
            {"Language_ID": 2052, "Language_file": "lan_cn.xml", "Language_name": "cn", "Language_text": "cn"},
            {"Language_ID": 1033, "Language_file": "lan_en.xml", "Language_name": "en", "Language_text": "en"},
            {"Language_ID": 1031, "Language_file": "lan_de_missing.xml", "Language_name": "de", "Language_text": "de"},
            {"Language_ID": 1028, "Language_file": "lan_cn.xml", "Language_name": "tw", "Language_text": "tw"}]})";
        table = LanguageTable::Load(list);
        // This stops the test at once if the list did not parse into all four entries, since every
        // index below depends on that order.
        ASSERT_EQ(table.Entries().size(), 4u);
    }
    void TearDown() override { ClearSaved(); }

    static void ClearSaved()
    {
        // This clears every key the program saves under this application name, and it runs in
        // TearDown too so that no later test starts with a saved language.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("T-47 Mechanical keyboard")).clear();
    }

    QTemporaryDir folder;
    LanguageTable table;
};

TEST_F(LanguageStart, NothingSavedTheDesktopLocalePicksALanguageWhoseFileShips)
{
    const LanguageSettings language(table);
    const struct
    {
        const char* locale;
        int index;
    } cases[] = {
        {"en_GB.UTF-8", 1},   // the language without its country
        {"en_US", 1},         {"zh_CN.UTF-8", 0},
        {"zh_TW.UTF-8", 3},   // language and country first
        {"de_DE.UTF-8", 0},   // listed, but its file is missing: the first entry
        {"fr_FR.UTF-8", 0},   {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(language.StartIndex(c.locale), c.index) << c.locale;

    // Writing 1033, the en entry's Language_ID, should make StartIndex return 1 even for a zh_CN
    // desktop that alone gives 0.
    ASSERT_TRUE(LanguageStore::WriteId(1033));
    EXPECT_EQ(language.StartIndex("zh_CN.UTF-8"), 1) << "a saved choice wins over the desktop";
}

TEST_F(LanguageStart, TheMessagesLocaleComesFromLcAllThenLcMessagesThenLang)
{
    // The three variables are kept and written back at the end, because each case overwrites all
    // of them.
    const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")};
    const struct
    {
        const char* all;
        const char* messages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"", "", "de_DE.UTF-8", "de_DE.UTF-8"},
        {"", "zh_CN.UTF-8", "de_DE.UTF-8", "zh_CN.UTF-8"},
        {"en_GB.UTF-8", "zh_CN.UTF-8", "de_DE.UTF-8", "en_GB.UTF-8"},
        {"", "", "C.UTF-8", ""},
        {"", "", "", ""},
    };
    // Every variable is set in every case, so an empty value has to count as absent: "",
    // "zh_CN.UTF-8", "de_DE.UTF-8" gives zh_CN, and LANG=C.UTF-8 gives "" because C names no
    // language.
    for (const auto& c : cases) {
        qputenv("LC_ALL", c.all);
        qputenv("LC_MESSAGES", c.messages);
        qputenv("LANG", c.lang);
        EXPECT_EQ(DesktopMessagesLocale(), c.expected) << c.all << "|" << c.messages << "|" << c.lang;
    }
    qputenv("LC_ALL", saved[0]);
    qputenv("LC_MESSAGES", saved[1]);
    qputenv("LANG", saved[2]);
}

TEST_F(LanguageStart, ALanguageWhoseFileCannotBeReadLeavesEverythingAsItWas)
{
    LanguageSettings language(table);
    // A known readable language (index 1, en, id 1033) is applied first, so there is a state to
    // compare against.
    ASSERT_EQ(language.Choose(1), LanguageChoice::Applied);
    const QString shown = ui::CResourceManager::Instance().GetText(QStringLiteral("menu_exit_text"));
    const int saves = language.SaveCount();

    // Index 2 is the de entry, so Choose reports Unreadable, and every check after it must still
    // see index 1, the same save count, the stored id, "en" and the same text.
    EXPECT_EQ(language.Choose(2), LanguageChoice::Unreadable);
    EXPECT_EQ(language.CurrentIndex(), 1);
    EXPECT_EQ(language.SaveCount(), saves);
    EXPECT_EQ(LanguageStore::ReadId(), 1033);
    EXPECT_EQ(ui::CResourceManager::Instance().GetLanguage(), QStringLiteral("en"));
    EXPECT_EQ(ui::CResourceManager::Instance().GetText(QStringLiteral("menu_exit_text")), shown);
    // Choosing index 1 again returns Unchanged, which shows that the failed choice never moved the
    // current language away from it.
    EXPECT_EQ(language.Choose(1), LanguageChoice::Unchanged);
}

} // namespace
} // namespace t47::test
