#pragma once
// The program's language: the list of offered languages, the saved choice (the "Language_ID"
// of the choice under "LANGUAGE" in the program's settings) and switching the toolkit's texts.

#include "app/FontTable.h"
#include "profiles/LanguageTable.h"

#include <QString>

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

    /// Applies language `index`: the font table when the script changes, the toolkit's language
    /// and texts, and the saved choice. False, with nothing changed, for the index applied now or
    /// an index outside the list.
    bool Apply(int index);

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
