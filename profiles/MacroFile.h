#pragma once
// Macro event files (Guid + ".mac") and the JSON form of a macro event, shared with the recoil files.

#include "transport/MacroEvent.h"

#include <json/value.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace t47 {

/// One "Events" element; "Delay" may be stored as text or, in older files, as a number.
MacroEvent MacroEventFromJson(const Json::Value& object);
Json::Value MacroEventToJson(const MacroEvent& event);

/// The "Events" array of a document as events (empty when missing).
std::vector<MacroEvent> MacroEventsFromJson(const Json::Value& document);
Json::Value MacroEventsToJson(const std::vector<MacroEvent>& events);

struct MacroFile
{
    static constexpr int kVersion = 64;
    std::string name; ///< "MacroName"
    std::string guid; ///< "Guid"
    std::vector<MacroEvent> events;
};

/// A file worth taking as a macro: JSON whose top level is an object (an "Events" array or not).
/// Nesting too deep for the JSON reader makes it no macro, never an exception.
bool IsMacroDocument(const std::string& bytes);

/// The events of a ".mac" file; a missing or unreadable file gives no events.
std::vector<MacroEvent> ReadMacroEvents(const std::filesystem::path& path);
/// Rewrites the file whole: "MacroName", "Guid", "Events" and "Version" 64, nothing else.
bool WriteMacroFile(const std::filesystem::path& path, const MacroFile& macro);

} // namespace t47
