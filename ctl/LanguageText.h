#pragma once
// The English words of the window (its language file, skin/lan_en.xml beside the shipped data),
// read without Qt, so that t47ctl names effects, keys and buttons as the window shows them.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace t47::ctl {

class LanguageText
{
  public:
    /// Reads `<Text id="…">…</Text>` entries; a missing or unreadable file leaves it empty.
    static LanguageText Load(const std::filesystem::path& file);
    /// skin/lan_en.xml beside the shipped data folder.
    static std::filesystem::path EnglishFile();
    static LanguageText Parse(std::string_view xml);

    /// The text of `id`, or the id itself when the file has none.
    std::string Text(std::string_view id) const;
    bool Has(std::string_view id) const { return texts_.count(std::string(id)) != 0; }

  private:
    std::map<std::string, std::string> texts_;
};

/// A text as a command-line word: lower case, blanks and underscores become '-'
/// ("Colour cycle" → "colour-cycle").
std::string WordOf(std::string_view text);
/// Two words are the same name when they differ only in case and the '-' between parts
/// ("caps-lock", "capslock", "Caps Lock").
bool SameWord(std::string_view a, std::string_view b);

} // namespace t47::ctl
