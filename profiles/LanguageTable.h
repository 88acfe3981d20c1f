#pragma once
// The list of offered languages ("Language.config", shipped in DefaultData), in the order of the
// settings window's language list.

#include <filesystem>
#include <string>
#include <vector>

namespace t47 {

struct LanguageEntry
{
    int id = 0;       ///< "Language_ID": the number saved as the chosen language
    std::string name; ///< "Language_name": the name given to the UI toolkit
    std::string file; ///< "Language_file": the language file the toolkit loads
    std::string text; ///< "Language_text": the entry's text in the language list
    bool operator==(const LanguageEntry&) const = default;
};

class LanguageTable
{
  public:
    /// Reads the list; a missing or unreadable file gives an empty list.
    static LanguageTable Load(const std::filesystem::path& path);
    static std::filesystem::path PathIn(const std::filesystem::path& defaultDataFolder);

    const std::vector<LanguageEntry>& Entries() const { return entries_; }
    /// Position of the first entry with the ID; 0 when there is none.
    int IndexOfId(int id) const;

  private:
    std::vector<LanguageEntry> entries_;
};

} // namespace t47
