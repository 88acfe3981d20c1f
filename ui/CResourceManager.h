#pragma once
// The language resource: texts of the user interface are language keys; a language file maps each
// key to the text shown. "lan_cn.xml" is loaded first and the chosen language's file over it, so a
// key the chosen file lacks still shows a text. A key that no file knows is asked of the text-query
// callback and, when that has none either, shown as it is.
//
// Language file format (UTF-8):
//   <Language name="English">
//     <Text id="message_text_22">Restore the factory settings?</Text>
//   </Language>

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

namespace t47::ui {

inline constexpr char kBaseLanguageFile[] = "lan_cn.xml";

class CResourceManager : public QObject
{
    Q_OBJECT

  public:
    using TextQuery = std::function<QString(const QString& key)>;

    static CResourceManager& Instance();

    void SetLanguage(const QString& name) { m_language = name; }
    QString GetLanguage() const { return m_language; }

    /// Adds the texts of a language file (skin-relative name or absolute path) over the loaded ones.
    /// A missing or malformed file changes nothing and returns false.
    bool LoadLanguage(const QString& file);
    /// Drops every loaded text.
    void ResetLanguage();
    /// Loads "lan_cn.xml" and then `file` (when it is another file) over it, in place of the texts
    /// loaded so far; then re-translates every open window. A missing or malformed `file` changes
    /// nothing and returns false.
    bool SwitchLanguage(const QString& name, const QString& file);

    /// The text of `key`: loaded texts, then the text-query callback, then the key itself.
    QString GetText(const QString& key) const;
    bool HasText(const QString& key) const { return m_texts.contains(key); }
    QStringList Keys() const { return m_texts.keys(); }

    void SetTextQueryInterface(TextQuery query) { m_query = std::move(query); }

    /// Shows every language-keyed text of every open window in the current language.
    void ReloadText();

    /// Reads a language file into key -> text; false (and `texts` untouched) when it is missing or
    /// not a language file.
    static bool ReadLanguageFile(const QString& path, QHash<QString, QString>& texts,
                                 QString* error = nullptr);

  signals:
    void textReloaded();

  private:
    CResourceManager() = default;

    QString m_language;
    QHash<QString, QString> m_texts;
    TextQuery m_query;
};

} // namespace t47::ui
