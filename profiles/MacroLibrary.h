#pragma once
// The macro list of a device ("macro.config" for the keyboard and the mouse, "zelta_macro.config" in the
// same format for the pad and the headset). Changes keep every other member of the document.

#include <json/value.h>

#include <filesystem>
#include <string>
#include <vector>

namespace t47 {

struct MacroInfo
{
    std::string name; ///< "MacroName"
    std::string guid; ///< "Guid": the name of the macro's event file without ".mac"
};

class MacroLibrary
{
  public:
    /// Reads the list; a missing or unreadable file gives an empty list.
    static MacroLibrary Load(const std::filesystem::path& path);
    static std::filesystem::path PathIn(const std::filesystem::path& deviceFolder); ///< "macro.config"
    static std::filesystem::path
    PadPathIn(const std::filesystem::path& deviceFolder); ///< "zelta_macro.config"
    /// Folder + Guid + ".mac"; an empty path when the Guid is no safe file name (IsSafeFileStem).
    static std::filesystem::path MacroFilePath(const std::filesystem::path& deviceFolder,
                                               const std::string& guid);

    std::vector<MacroInfo> Macros() const;
    int Count() const;
    /// Appends a macro with a new time-stamp Guid; returns it.
    MacroInfo Add(const std::string& name);
    bool Rename(int position, const std::string& name);
    /// Removes the entry; later entries move up. The ".mac" file is the caller's to delete.
    bool Remove(int position);
    bool Save(const std::filesystem::path& path) const;

    const Json::Value& Document() const { return document_; }

  private:
    Json::Value& List();
    Json::Value document_;
};

} // namespace t47
