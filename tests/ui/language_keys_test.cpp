// Every text the program shows is a language key, and every shipped language file knows every key
// the layouts and the code use: no text falls back to another language or shows as a bare key.

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QString kSource = QStringLiteral(T47_SOURCE_DIR);

QString ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

/// The language files the language list ships, by file name.
QStringList ShippedLanguageFiles()
{
    const QJsonObject config =
        QJsonDocument::fromJson(ReadAll(kSource + QStringLiteral("/data/DefaultData/Language.config")).toUtf8())
            .object();
    QStringList files;
    for (const QJsonValue& entry : config.value(QLatin1String("Language")).toArray())
        files << entry.toObject().value(QLatin1String("Language_file")).toString();
    return files;
}

QSet<QString> KeysOf(const QString& languageFile)
{
    QSet<QString> keys;
    static const QRegularExpression text(QString::fromLatin1(R"re(<Text id="([^"]+)")re"));
    for (const auto& match : text.globalMatch(ReadAll(kSource + QStringLiteral("/data/skin/") + languageFile)))
        keys.insert(match.captured(1));
    return keys;
}

/// Key → the file that uses it.
using Uses = QMap<QString, QString>;

/// Texts, tool tips, place-holders and titles of every layout and menu of the skin.
Uses LayoutKeys(const QStringList& languageFiles)
{
    static const QRegularExpression property(QString::fromLatin1(R"re(<property name="(?:text|toolTip|placeholderText|title|windowTitle)"[^>]*>\s*<string[^>]*>([^<]+)</string>)re"));
    static const QRegularExpression attribute(QString::fromLatin1(R"re(\btext="([^"]+)")re"));
    Uses uses;
    QDirIterator files(kSource + QStringLiteral("/data/skin"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString name = QFileInfo(path).fileName();
        if (languageFiles.contains(name) || !(name.endsWith(QLatin1String(".xml")) || !name.contains('.')))
            continue;
        const QString layout = ReadAll(path);
        for (const QRegularExpression* pattern : {&property, &attribute})
            for (const auto& match : pattern->globalMatch(layout))
                uses.insert(match.captured(1), path.mid(kSource.size() + 1));
    }
    return uses;
}

/// String literals of the code that name a text: those some language file knows, and the message
/// and tool-tip keys by their form (so that a key no file knows is caught as well).
Uses CodeKeys(const QSet<QString>& anyLanguage)
{
    static const QRegularExpression literal(QString::fromLatin1(R"re("((?:[^"\\\n]|\\.)+)")re"));
    static const QRegularExpression keyForm(QString::fromLatin1(R"re(^(message_[a-z0-9_]+|tip_[a-z0-9_]+)$)re"));
    static const QRegularExpression lineComment(QString::fromLatin1(R"re(^\s*//.*$)re"), QRegularExpression::MultilineOption);
    Uses uses;
    for (const char* folder : {"app", "editors", "devices", "ui", "profiles"}) {
        QDirIterator files(kSource + QLatin1Char('/') + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString code = ReadAll(path).remove(lineComment);
            for (const auto& match : literal.globalMatch(code)) {
                const QString text = match.captured(1);
                if (anyLanguage.contains(text) || keyForm.match(text).hasMatch())
                    uses.insert(text, path.mid(kSource.size() + 1));
            }
        }
    }
    return uses;
}

TEST(LanguageKeys, EveryKeyTheLayoutsAndTheCodeUseIsInEveryShippedLanguageFile)
{
    const QStringList languageFiles = ShippedLanguageFiles();
    ASSERT_GE(languageFiles.size(), 2) << "the language list ships at least two languages";
    QSet<QString> anyLanguage;
    QMap<QString, QSet<QString>> keys;
    for (const QString& file : languageFiles) {
        keys[file] = KeysOf(file);
        ASSERT_FALSE(keys[file].isEmpty()) << file.toStdString() << " is missing or empty";
        anyLanguage |= keys[file];
    }
    const Uses layoutKeys = LayoutKeys(languageFiles);
    const Uses codeKeys = CodeKeys(anyLanguage);
    ASSERT_GT(layoutKeys.size(), 50) << "the layouts were found";
    ASSERT_TRUE(codeKeys.contains(QStringLiteral("message_text_5"))) << "the code was scanned";
    for (const QString& file : languageFiles) {
        for (const Uses* uses : {&layoutKeys, &codeKeys})
            for (auto use = uses->begin(); use != uses->end(); ++use)
                EXPECT_TRUE(keys[file].contains(use.key()))
                    << file.toStdString() << " lacks \"" << use.key().toStdString() << "\" used by "
                    << use.value().toStdString();
        // Every language offers every text the others do: nothing falls back to another language.
        for (const QString& key : anyLanguage)
            EXPECT_TRUE(keys[file].contains(key)) << file.toStdString() << " lacks \"" << key.toStdString() << '"';
    }
}

} // namespace
