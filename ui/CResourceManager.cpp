/*
 * Keeps one key-to-text table for the whole program. ReadLanguageFile parses a language file,
 * LoadLanguage merges it over the table, and SwitchLanguage rebuilds the table from the base file
 * plus the chosen one before re-translating every widget. GetText answers from the table, then
 * from the query callback, then with the key itself.
 */
#include "ui/CResourceManager.h"

#include "ui/LanguageText.h"
#include "ui/SkinPaths.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QWidget>
#include <QXmlStreamReader>

Q_LOGGING_CATEGORY(lcLanguage, "t47.ui.language", QtWarningMsg)

namespace t47::ui {
namespace {

constexpr QLatin1String kLanguageElement{"Language"};
constexpr QLatin1String kTextElement{"Text"};
constexpr QLatin1String kIdAttribute{"id"};

} // namespace

CResourceManager& CResourceManager::Instance()
{
    // Created on first use and never deleted; a function-local static is initialised only once,
    // even with several threads.
    static CResourceManager* manager = new CResourceManager;
    return *manager;
}

bool CResourceManager::ReadLanguageFile(const QString& path, QHash<QString, QString>& texts, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open %1").arg(path);
        return false;
    }
    // Parsed into a local table so that texts stays as it was on any failure.
    QHash<QString, QString> read;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != kLanguageElement) {
        if (error)
            *error = QStringLiteral("%1 is not a language file").arg(path);
        return false;
    }
    while (xml.readNextStartElement()) {
        if (xml.name() != kTextElement) {
            // Elements other than Text are skipped together with their content.
            xml.skipCurrentElement();
            continue;
        }
        const QString id = xml.attributes().value(kIdAttribute).toString();
        // IncludeChildElements joins the text of nested elements instead of stopping with an error
        // at the first child element.
        const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        // A Text element without an id is dropped, and a repeated id keeps the last text read.
        if (!id.isEmpty())
            read.insert(id, text);
    }
    if (xml.hasError()) {
        if (error)
            *error = QStringLiteral("%1 line %2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    texts = std::move(read);
    return true;
}

bool CResourceManager::LoadLanguage(const QString& file)
{
    QHash<QString, QString> texts;
    QString error;
    if (!ReadLanguageFile(ResolveSkinFile(file), texts, &error)) {
        qCWarning(lcLanguage) << error;
        return false;
    }
    // Inserting one QHash into another replaces existing keys, so the file loaded later wins.
    m_texts.insert(texts);
    return true;
}

void CResourceManager::ResetLanguage()
{
    m_texts.clear();
}

bool CResourceManager::SwitchLanguage(const QString& name, const QString& file)
{
    // Read the chosen file first so that a broken one leaves the current language in place.
    QHash<QString, QString> chosen;
    QString error;
    if (!ReadLanguageFile(ResolveSkinFile(file), chosen, &error)) {
        qCWarning(lcLanguage) << error;
        return false;
    }
    m_texts.clear();
    // Base texts go in first, so keys the chosen file lacks still have a text. A failure here is
    // only logged, and the switch goes on.
    LoadLanguage(QLatin1String(kBaseLanguageFile));
    m_texts.insert(chosen);
    SetLanguage(name);
    ReloadText();
    return true;
}

QString CResourceManager::GetText(const QString& key) const
{
    if (const auto text = m_texts.constFind(key); text != m_texts.constEnd())
        return text.value();
    if (m_query) {
        // An empty answer counts as no answer, so the key itself is returned.
        if (const QString answer = m_query(key); !answer.isEmpty())
            return answer;
    }
    return key;
}

void CResourceManager::ReloadText()
{
    // Without an application object there are no widgets to update, but textReloaded is still
    // emitted.
    if (QApplication::instance() != nullptr) {
        for (QWidget* control : QApplication::allWidgets())
            RetranslateControl(control);
    }
    emit textReloaded();
}

} // namespace t47::ui
