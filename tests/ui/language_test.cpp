// The language resource: "lan_cn.xml" under the chosen language, control texts as keys shown
// translated, reading a text back giving the translation, a switch re-translating shown windows, and
// the shipped language files being complete for every key the skin uses.

#include "UiTestSupport.h"

#include "ui/CMenuWnd.h"
#include "ui/LanguageText.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace t47::test {
namespace {

using namespace t47::ui;

// Adds nothing to UiTest; each test relies on the state UiTest sets up, with English shown.
class LanguageTest : public UiTest
{
};

// Builds a key-to-text map of one skin language file. What ReadLanguageFile returns is ignored, so
// a file that cannot be read is only caught by a later check that the map is not empty.
QHash<QString, QString> ReadTexts(const QString& file)
{
    QHash<QString, QString> texts;
    CResourceManager::ReadLanguageFile(ResolveSkinFile(file), texts);
    return texts;
}

TEST_F(LanguageTest, SwitchRetranslatesAShownWindowAndTextsReadBackTranslated)
{
    LayoutHost host(TestLayout("controls_test.ui"));
    ASSERT_NE(host.root, nullptr);
    auto* combo = host.Find<QComboBox>(QStringLiteral("mode_combo"));
    // The combo item is added by key before the window is shown, so it is translated like the
    // layout's own texts.
    AddComboItemKey(combo, QStringLiteral("menu_exit_text"));
    auto* note = host.Find<QLabel>(QStringLiteral("hint_label"));
    host.Show();

    auto* button = host.Find<QPushButton>(QStringLiteral("click_btn"));
    // The layout's texts are keys, shown in English before any switch.
    EXPECT_EQ(button->text(), QStringLiteral("OK"));
    EXPECT_EQ(GetControlText(note), QStringLiteral("Notice"));
    EXPECT_EQ(note->toolTip(), QStringLiteral("Close"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Exit"));

    // Set by key from code. Reading back gives the translation, and GetControlTextKey gives the
    // key.
    SetControlText(note, QStringLiteral("message_text_22"));
    EXPECT_EQ(GetControlText(note), QStringLiteral("Restore the default settings?"));
    EXPECT_EQ(GetControlTextKey(note), QStringLiteral("message_text_22"));

    // The language is given by display name and file. Every shown text, tool tip and combo item
    // changes without the window being rebuilt.
    ASSERT_TRUE(CResourceManager::Instance().SwitchLanguage(QStringLiteral("简体中文"),
                                                            QStringLiteral("lan_cn.xml")));
    EXPECT_EQ(button->text(), QStringLiteral("确定"));
    EXPECT_EQ(GetControlText(note), QStringLiteral("确定要恢复默认设置吗？"));
    EXPECT_EQ(note->toolTip(), QStringLiteral("关闭"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("退出"));
    // GetLanguage reports the display name passed to SwitchLanguage.
    EXPECT_EQ(CResourceManager::Instance().GetLanguage(), QStringLiteral("简体中文"));

    ASSERT_TRUE(
        CResourceManager::Instance().SwitchLanguage(QStringLiteral("English"), QStringLiteral("lan_en.xml")));
    EXPECT_EQ(button->text(), QStringLiteral("OK"));
    // The text set by code at run time is translated back as well, not only the layout's texts.
    EXPECT_EQ(GetControlText(note), QStringLiteral("Restore the default settings?"));
}

TEST_F(LanguageTest, TextSetWithQtsOwnSetterIsTakenAsTheNewKeyAndPlainTextStaysAsItIs)
{
    QLabel direct;
    // The label is first given a key through SetControlText. Qt's own setText then replaces it,
    // and that new text is treated as the key when texts are reloaded.
    SetControlText(&direct, QStringLiteral("menu_exit_text"));
    direct.setText(QStringLiteral("menu_about_text"));
    QLabel plain;
    // Plain text is kept as written, even when it matches a key.
    SetControlPlainText(&plain, QStringLiteral("menu_exit_text"));
    CResourceManager::Instance().ReloadText();
    EXPECT_EQ(direct.text(), QStringLiteral("About"));
    EXPECT_EQ(plain.text(), QStringLiteral("menu_exit_text"));
}

TEST_F(LanguageTest, UnknownKeysAskTheTextQueryThenShowThemselves)
{
    QLabel label;
    // A key the English file knows is shown translated.
    SetControlText(&label, QStringLiteral("控制灯光"));
    EXPECT_EQ(label.text(), QStringLiteral("Lighting: this program"));
    // A text no file knows, with no query set, is shown as it is.
    SetControlText(&label, QStringLiteral("V0105"));
    EXPECT_EQ(label.text(), QStringLiteral("V0105"));

    // The query is asked for keys the files lack. An empty answer means it knows none, and the key
    // itself is shown.
    CResourceManager::Instance().SetTextQueryInterface([](const QString& key) {
        return key == QLatin1String("asked_key") ? QStringLiteral("answer") : QString();
    });
    SetControlText(&label, QStringLiteral("asked_key"));
    EXPECT_EQ(label.text(), QStringLiteral("answer"));
    SetControlText(&label, QStringLiteral("other_key"));
    EXPECT_EQ(label.text(), QStringLiteral("other_key"));
}

TEST_F(LanguageTest, KeysTheChosenFileLacksFallBackToTheBaseLanguage)
{
    QTemporaryDir folder;
    // The partial file knows one key only, so every other key must come from somewhere else.
    const QString partial = folder.filePath(QStringLiteral("lan_partial.xml"));
    QFile file(partial);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Language name=\"Partial\">\n"
               "  <Text id=\"menu_exit_text\">Quit</Text>\n</Language>\n");
    file.close();

    ASSERT_TRUE(CResourceManager::Instance().SwitchLanguage(QStringLiteral("Partial"), partial));
    // Keys the chosen file has come from it.
    EXPECT_EQ(CResourceManager::Instance().GetText(QStringLiteral("menu_exit_text")), QStringLiteral("Quit"));
    // A missing key comes from lan_cn.xml, even though English was shown before the switch.
    EXPECT_EQ(CResourceManager::Instance().GetText(QStringLiteral("menu_about_text")), QStringLiteral("关于"))
        << "from lan_cn.xml, not from the language shown before";
}

TEST_F(LanguageTest, BrokenOrMissingLanguageFileChangesNothing)
{
    QLabel label;
    SetControlText(&label, QStringLiteral("menu_exit_text"));
    QTemporaryDir folder;
    const QString broken = folder.filePath(QStringLiteral("lan_broken.xml"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The XML stops in the middle of a tag, so the whole file is rejected and its one complete
    // text, Gone, is not applied.
    file.write("<Language name=\"Broken\"><Text id=\"menu_exit_text\">Gone</Text><Text id=");
    file.close();

    // The same checks run for the broken file and for a file that does not exist.
    for (const QString& bad : {broken, folder.filePath(QStringLiteral("missing.xml"))}) {
        EXPECT_FALSE(CResourceManager::Instance().SwitchLanguage(QStringLiteral("Broken"), bad));
        EXPECT_FALSE(CResourceManager::Instance().LoadLanguage(bad));
        // A failed switch or load leaves the language, the shown label and the text lookup as they
        // were.
        EXPECT_EQ(CResourceManager::Instance().GetLanguage(), QStringLiteral("English"));
        EXPECT_EQ(label.text(), QStringLiteral("Exit"));
        EXPECT_EQ(CResourceManager::Instance().GetText(QStringLiteral("menu_exit_text")),
                  QStringLiteral("Exit"));
    }
}

// Every key the skin shows: texts and tool tips of every layout, texts of every menu.
QSet<QString> KeysUsedBySkin()
{
    // Walks res.xml: each Layout is loaded and its controls are read, and each Menu is built and
    // its actions are walked.
    QSet<QString> keys;
    QFile index(ResolveSkinFile(QStringLiteral("res.xml")));
    // EXPECT and not ASSERT, since gtest's ASSERT can only be used in a function returning void.
    // If res.xml cannot be opened, the set comes back empty and the size check in the caller
    // fails.
    EXPECT_TRUE(index.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&index);
    while (!xml.atEnd()) {
        // Only start elements carry the file attribute that is read.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString file = xml.attributes().value(QLatin1String("file")).toString();
        if (xml.name() == QLatin1String("Layout")) {
            LayoutHost host(file);
            EXPECT_NE(host.root, nullptr) << file.toStdString();
            if (host.root == nullptr)
                continue;
            for (QWidget* control : host.root->findChildren<QWidget*>()) {
                // Controls whose names start with qt_ are skipped; they are children Qt creates
                // itself, not controls of the skin.
                if (control->objectName().startsWith(QLatin1String("qt_")))
                    continue;
                const QString key = GetControlTextKey(control);
                if (!key.isEmpty())
                    keys.insert(key);
                // Tool tips are stored by key in a separate property, so they are read from it
                // here.
                if (const QVariant tip = control->property("t47_key_toolTip"); tip.isValid())
                    keys.insert(tip.toString());
            }
        } else if (xml.name() == QLatin1String("Menu")) {
            std::unique_ptr<QMenu> menu = CMenuWnd::BuildMenu(file);
            EXPECT_TRUE(menu) << file.toStdString();
            if (!menu)
                continue;
            // A std::function so that the lambda can call itself for submenus at any depth.
            std::function<void(QMenu*)> walk = [&](QMenu* m) {
                for (QAction* action : m->actions()) {
                    if (const QString key = action->property("t47_menuKey").toString(); !key.isEmpty())
                        keys.insert(key);
                    if (action->menu() != nullptr)
                        walk(action->menu());
                }
            };
            walk(menu.get());
        }
    }
    return keys;
}

TEST_F(LanguageTest, ShippedLanguageFilesHaveTheSameKeysAndCoverEverythingTheSkinShows)
{
    // The two files must have the same keys, and no English text may be blank.
    const QHash<QString, QString> chinese = ReadTexts(QStringLiteral("lan_cn.xml"));
    const QHash<QString, QString> english = ReadTexts(QStringLiteral("lan_en.xml"));
    ASSERT_FALSE(chinese.isEmpty());
    const QStringList chineseKeys = chinese.keys();
    const QStringList englishKeys = english.keys();
    EXPECT_EQ(QSet<QString>(chineseKeys.begin(), chineseKeys.end()),
              QSet<QString>(englishKeys.begin(), englishKeys.end()));
    for (auto text = english.cbegin(); text != english.cend(); ++text)
        EXPECT_FALSE(text.value().trimmed().isEmpty()) << text.key().toStdString();

    const QSet<QString> used = KeysUsedBySkin();
    // More than 50 keys shows that the layouts and menus were really read.
    EXPECT_GT(used.size(), 50);
    for (const QString& key : used) {
        EXPECT_TRUE(chinese.contains(key)) << "lan_cn.xml lacks " << key.toStdString();
        EXPECT_TRUE(english.contains(key)) << "lan_en.xml lacks " << key.toStdString();
    }
    // Keys the program's code asks for by name.
    for (const char* key : {"message_text_2",    "message_text_4",     "message_text_5",   "message_text_6",
                            "message_text_7",    "message_text_16",    "message_text_22",  "message_text_25",
                            "LessUpdateText",    "NeedUpdateText",     "DownloadWaitText", "DownloadIngText",
                            "DownloadOkText",    "UpdateIngText",      "UpdateOkText",     "UpdateFailText",
                            "GetUpdateInfoText", "HaveUpdateInfoText", "NoUpdateInfoText", "ISUpdateINGText",
                            "UpdateIsLastText",  "software_rev_text",  "不控制灯光",       "控制灯光"})
        EXPECT_TRUE(english.contains(QString::fromUtf8(key)) && chinese.contains(QString::fromUtf8(key)))
            << key;
    // The English message_text_16 must keep its %d marker.
    EXPECT_TRUE(english.value(QStringLiteral("message_text_16")).contains(QStringLiteral("%d")));
}

} // namespace
} // namespace t47::test
