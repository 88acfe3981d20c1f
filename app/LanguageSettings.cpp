/*
 * Chooses and applies the UI language. The saved choice is a language id in the program's native
 * settings. StartIndex uses it when one was saved; otherwise it maps the desktop's messages locale
 * to a table row, first by whole id, then by primary id, and keeps that row only when its language
 * file reads. Choose switches the resource manager's texts first, rebuilds the shared fonts when
 * the move touches a language with its own script, and only then records the index and writes the
 * id.
 */
#include "app/LanguageSettings.h"

#include "profiles/AppFolders.h"
#include "transport/DebugLog.h"
#include "ui/CResourceManager.h"
#include "ui/SkinPaths.h"

#include <QSettings>

#include <algorithm>
#include <array>

namespace t47 {
namespace {

/// Languages with a script of their own (and the state before any language): moving into or out
/// of one of these rebuilds the fonts.
constexpr std::array<int, 3> kOwnScriptIndexes = {0, 2, 15};
// A current index of -1 always needs a font rebuild.
constexpr int kNoLanguage = -1;

QSettings ProgramSettings()
{
    const QString title =
        QString::fromUtf8(kApplicationTitle.data(), static_cast<qsizetype>(kApplicationTitle.size()));
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, title);
}

/// Windows language IDs (the list's "Language_ID") by locale: whole IDs for a language and country,
/// primary IDs (the low ten bits) for a language alone.
struct LocaleId
{
    const char* locale;
    int id;
};
constexpr LocaleId kWholeIds[] = {
    {"zh_CN", 2052}, {"zh_TW", 1028}, {"zh_HK", 3076}, {"zh_SG", 4100}, {"en_US", 1033},
    {"en_GB", 2057}, {"pt_BR", 1046}, {"pt_PT", 2070}, {"es_ES", 3082}, {"es_MX", 2058},
};
constexpr LocaleId kPrimaryIds[] = {
    {"ar", 0x01}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07}, {"el", 0x08},
    {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E},
    {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"pl", 0x15},
    {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F},
    {"id", 0x21}, {"uk", 0x22}, {"vi", 0x2A},
};
// Masks an id down to its low ten bits, the part compared with kPrimaryIds: 2052 is 0x804, and
// 0x804 & 0x3FF is 0x04, the value listed for "zh".
constexpr int kPrimaryMask = 0x3FF;

/// "de_DE.UTF-8@euro" → "de_DE".
std::string LanguageAndCountry(const std::string& locale)
{
    // When neither '.' nor '@' occurs this is npos, and substr keeps the whole string, so "en_US"
    // stays "en_US".
    const size_t end = locale.find_first_of(".@");
    return locale.substr(0, end);
}

bool OwnScript(int index)
{
    return std::find(kOwnScriptIndexes.begin(), kOwnScriptIndexes.end(), index) != kOwnScriptIndexes.end();
}

} // namespace

int LanguageStore::ReadId()
{
    bool ok = false;
    const int id = ProgramSettings().value(QLatin1String(kLanguageSettingKey)).toInt(&ok);
    // A missing or non-numeric setting reads as kUnsavedLanguageId.
    return ok ? id : kUnsavedLanguageId;
}

bool LanguageStore::WriteId(int id)
{
    QSettings settings = ProgramSettings();
    settings.setValue(QLatin1String(kLanguageSettingKey), id);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool NeedsFontRebuild(int newIndex, int currentIndex)
{
    // A move between two languages outside kOwnScriptIndexes keeps the fonts: from 5 to 7 needs no
    // rebuild, from 5 to 2 needs one.
    return OwnScript(newIndex) || OwnScript(currentIndex) || currentIndex == kNoLanguage;
}

LanguageSettings LanguageSettings::FromDefaultData()
{
    return LanguageSettings(LanguageTable::Load(LanguageTable::PathIn(DefaultDataFolder())));
}

std::string DesktopMessagesLocale()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (value.isEmpty())
            continue;
        // A C or POSIX value names no language: the search stops with an empty result and does not
        // try the next variable.
        if (value == "C" || value == "POSIX" || value.startsWith("C."))
            return {};
        return value.toStdString();
    }
    return {};
}

int LanguageSettings::SavedIndex() const
{
    return table_.IndexOfId(LanguageStore::ReadId());
}

int LanguageSettings::StartIndex(const std::string& locale) const
{
    // A saved id takes precedence over the locale, and its file is not checked here.
    if (LanguageStore::ReadId() != kUnsavedLanguageId)
        return SavedIndex();
    const int desktop = IndexForLocale(locale);
    // Row 0 is the fallback for an unknown locale or an unreadable file.
    return desktop >= 0 && FileReadable(desktop) ? desktop : 0;
}

int LanguageSettings::IndexForLocale(const std::string& locale) const
{
    const std::string wanted = LanguageAndCountry(locale);
    // An empty or C locale gives no row.
    if (wanted.empty())
        return -1;
    const std::string language = wanted.substr(0, wanted.find('_'));
    const auto& entries = table_.Entries();
    const auto indexOfId = [&entries](auto matches) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (matches(entries[i].id))
                return static_cast<int>(i);
        return -1;
    };
    for (const LocaleId& whole : kWholeIds) {
        if (wanted == whole.locale) {
            // A whole id missing from the table falls through to the primary search, so "zh_SG"
            // without a 4100 row still takes the first row whose primary part is 0x04.
            if (const int index = indexOfId([&](int id) { return id == whole.id; }); index >= 0)
                return index;
        }
    }
    for (const LocaleId& primary : kPrimaryIds) {
        if (language == primary.locale)
            return indexOfId([&](int id) { return (id & kPrimaryMask) == primary.id; });
    }
    return -1;
}

bool LanguageSettings::FileReadable(int index) const
{
    const auto& entries = table_.Entries();
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return false;
    QHash<QString, QString> texts;
    // The file is parsed into a throwaway table only to learn whether it reads.
    return ui::CResourceManager::ReadLanguageFile(
        ui::ResolveSkinFile(QString::fromStdString(entries[static_cast<size_t>(index)].file)), texts, nullptr);
}

LanguageChoice LanguageSettings::Choose(int index)
{
    const auto& entries = table_.Entries();
    // Choosing the current row again, or a row out of range, changes nothing and reads no file.
    if (index == current_ || index < 0 || index >= static_cast<int>(entries.size()))
        return LanguageChoice::Unchanged;
    const LanguageEntry& entry = entries[static_cast<size_t>(index)];
    const QString name = QString::fromStdString(entry.name);
    ui::CResourceManager& resources = ui::CResourceManager::Instance();
    // The file is read before anything changes: a broken one leaves the current language, its
    // fonts and the saved choice as they are.
    if (!resources.SwitchLanguage(name, QString::fromStdString(entry.file)))
        return LanguageChoice::Unreadable;
    // Compares with the old current_, so this has to come before current_ is replaced.
    if (NeedsFontRebuild(index, current_))
        fonts_.Rebuild(QLatin1String(kSharedFontFace));
    current_ = index;
    // A failed write still leaves the language applied; only saves_ stays as it was.
    if (LanguageStore::WriteId(entry.id)) {
        ++saves_;
        if (DebugEnabled())
            DebugWrite("写成功！");
    }
    return LanguageChoice::Applied;
}

} // namespace t47
