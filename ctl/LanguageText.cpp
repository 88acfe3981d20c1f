/*
 * Reads the window's language file into a map from text id to text using plain string search, not
 * an XML parser. Parse finds each `<Text id="…">…</Text>` entry, and Load feeds it a whole file.
 * Text looks an id up and falls back to the id itself. WordOf and SameWord turn texts into
 * command-line words and compare them.
 */
#include "ctl/LanguageText.h"

#include "profiles/AppFolders.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace t47::ctl {
namespace {

// Only the five predefined entities are replaced; numeric references are copied unchanged. One
// left-to-right pass is made, so "&amp;lt;" becomes "&lt;", not "<".
std::string Unescape(std::string_view text)
{
    static const std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string plain;
    for (size_t at = 0; at < text.size();) {
        bool replaced = false;
        if (text[at] == '&')
            for (const auto& [entity, character] : kEntities)
                if (text.substr(at, entity.size()) == entity) {
                    plain += character;
                    at += entity.size();
                    replaced = true;
                    break;
                }
        if (!replaced)
            plain += text[at++];
    }
    return plain;
}

} // namespace

LanguageText LanguageText::Parse(std::string_view xml)
{
    LanguageText language;
    constexpr std::string_view kOpen = "<Text id=\"";
    constexpr std::string_view kClose = "</Text>";
    // The id runs to the next quote. The text starts after the next '>', which skips any further
    // attributes, and ends at the next close tag.
    for (size_t at = xml.find(kOpen); at != std::string_view::npos; at = xml.find(kOpen, at)) {
        const size_t idStart = at + kOpen.size();
        const size_t idEnd = xml.find('"', idStart);
        const size_t textStart = idEnd == std::string_view::npos ? idEnd : xml.find('>', idEnd);
        const size_t textEnd = textStart == std::string_view::npos ? textStart : xml.find(kClose, textStart);
        // If any of the three searches finds nothing, parsing stops; entries read before that
        // remain.
        if (textEnd == std::string_view::npos)
            break; // a cut-off file: what came before it stands
        // A repeated id overwrites the earlier text.
        language.texts_[Unescape(xml.substr(idStart, idEnd - idStart))] =
            Unescape(xml.substr(textStart + 1, textEnd - textStart - 1));
        at = textEnd + kClose.size();
    }
    return language;
}

LanguageText LanguageText::Load(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty map, so Text then returns every id unchanged.
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

std::filesystem::path LanguageText::EnglishFile()
{
    return DefaultDataFolder().parent_path() / "skin" / "lan_en.xml";
}

std::string LanguageText::Text(std::string_view id) const
{
    const auto found = texts_.find(std::string(id));
    return found != texts_.end() ? found->second : std::string(id);
}

std::string WordOf(std::string_view text)
{
    std::string word;
    for (char character : text) {
        // The cast to unsigned char keeps bytes above 127 valid input for isspace and tolower.
        const auto c = static_cast<unsigned char>(character);
        if (std::isspace(c) || c == '_')
            word += '-';
        else
            word += static_cast<char>(std::tolower(c));
    }
    return word;
}

// Both sides are normalised and then stripped of every '-', so "page-up", "Page Up" and "pageup"
// count as equal.
bool SameWord(std::string_view a, std::string_view b)
{
    std::string left = WordOf(a);
    std::string right = WordOf(b);
    std::erase(left, '-');
    std::erase(right, '-');
    return left == right;
}

} // namespace t47::ctl
