/*
 * Loads the language list from a JSON file and looks up entries by their numeric ID.
 */
#include "profiles/LanguageTable.h"

#include "profiles/JsonFileIO.h"
#include "profiles/JsonValues.h"
#include "profiles/SideFileNames.h"

namespace t47 {

LanguageTable LanguageTable::Load(const std::filesystem::path& path)
{
    LanguageTable table;
    // If the root is not an object or lacks "Language", this is null and the table stays empty.
    const Json::Value list = JsonMember(readjsonFile(path), "Language");
    if (list.isArray()) {
        for (const Json::Value& element : list) {
            // Each element gives one entry in file order, even with members missing. A missing ID
            // reads as 0 and missing texts as empty.
            table.entries_.push_back({JsonLowBits<std::int32_t>(JsonMember(element, "Language_ID")),
                                      JsonText(JsonMember(element, "Language_name")),
                                      JsonText(JsonMember(element, "Language_file")),
                                      JsonText(JsonMember(element, "Language_text"))});
        }
    }
    return table;
}

std::filesystem::path LanguageTable::PathIn(const std::filesystem::path& defaultDataFolder)
{
    return defaultDataFolder / files::kLanguageList;
}

int LanguageTable::IndexOfId(int id) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].id == id) {
            return static_cast<int>(i);
        }
    }
    // 0 also means "not found", so an unknown ID and an empty table both give the first position.
    return 0;
}

} // namespace t47
