#pragma once
// The program's language: the list of offered languages, the saved choice (the "Language_ID"
// of the choice under "LANGUAGE" in the program's settings) and switching the toolkit's texts.

#include "app/FontTable.h"
#include "profiles/LanguageTable.h"

#include <QString>

#include <string>

namespace t47 {

inline constexpr char kLanguageSettingKey[] = "LANGUAGE";
/// The ID assumed when nothing is saved; it matches no entry, so the first language is taken.
inline constexpr int kUnsavedLanguageId = 520;

/// Where the language choice is kept: QSettings under the application title.
class LanguageStore
{
  public:
    /// kUnsavedLanguageId when nothing (or nothing numeric) is saved.
    static int ReadId();
    /// False when the settings could not be written.
    static bool WriteId(int id);
};

/// What choosing a language did.
enum class LanguageChoice
{
    Applied,    ///< the language is current now and saved
    Unchanged,  ///< it was current already, or the index is outside the list
    Unreadable, ///< its language file cannot be read: the current language stays, nothing is saved
};

/// The locale the desktop asks for messages in: LC_ALL, else LC_MESSAGES, else LANG ("" when none
/// is set or it is "C" / "POSIX").
std::string DesktopMessagesLocale();

/// Indexes whose script needs the font table rebuilt when entered or left.
bool NeedsFontRebuild(int newIndex, int currentIndex);

class LanguageSettings
{
  public:
    explicit LanguageSettings(LanguageTable table) : table_(std::move(table)) {}

    /// The list in "Language.config" of the shipped data.
    static LanguageSettings FromDefaultData();

    /// Position of the saved choice in the list; 0 when nothing matches.
    int SavedIndex() const;
    /// The language to start with: the saved choice; without one, the entry for the desktop's
    /// `locale` (such as "de_DE.UTF-8") when its language file is shipped; else the first entry.
    int StartIndex(const std::string& locale) const;
    /// The entry for `locale`: the one of its language and country first, then the first one of
    /// its language; -1 when none.
    int IndexForLocale(const std::string& locale) const;
    /// Whether the language file of entry `index` can be read.
    bool FileReadable(int index) const;

    /// Applies language `index`: the font table when the script changes, the toolkit's language
    /// and texts, and the saved choice. False, with nothing changed, for the index applied now or
    /// an index outside the list.
    bool Apply(int index) { return Choose(index) == LanguageChoice::Applied; }
    /// As Apply, telling apart a language whose file cannot be read.
    LanguageChoice Choose(int index);

    int CurrentIndex() const { return current_; }
    const LanguageTable& Table() const { return table_; }
    FontTable& Fonts() { return fonts_; }
    const FontTable& Fonts() const { return fonts_; }
    /// How often the choice was written (tests: a no-op writes nothing).
    int SaveCount() const { return saves_; }

  private:
    LanguageTable table_;
    FontTable fonts_;
    int current_ = -1;
    int saves_ = 0;
};

} // namespace t47
