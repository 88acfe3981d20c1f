/*
 * Converts macro events between MacroEvent values and their JSON objects, and reads and writes
 * whole ".mac" documents built around an "Events" array. Reading goes through JsonMember with the
 * JsonText and JsonLowBits helpers rather than raw member access. The array functions map the
 * per-event functions over each element. WriteMacroFile builds a fresh document, so no other
 * member of an existing file is carried over.
 */
#include "profiles/MacroFile.h"

#include "profiles/JsonFileIO.h"
#include "profiles/JsonValues.h"

#include <algorithm>
#include <cctype>

namespace t47 {

namespace {

constexpr const char* kAction = "Action";
constexpr const char* kButton = "Button";
constexpr const char* kType = "Type";
constexpr const char* kDelay = "Delay";
constexpr const char* kEvents = "Events";
constexpr const char* kMacroName = "MacroName";
constexpr const char* kGuid = "Guid";
constexpr const char* kVersion = "Version";

// Delay is kept as text. A string passes through unchanged, and a number becomes its decimal form
// through JsonInteger, so a stored 25 gives "25". Any other type, null included, gives an empty
// string.
std::string DelayText(const Json::Value& delay)
{
    if (delay.isString()) {
        return delay.asString();
    }
    return delay.isNumeric() ? std::to_string(JsonInteger(delay)) : std::string();
}

} // namespace

MacroEvent MacroEventFromJson(const Json::Value& object)
{
    MacroEvent event;
    event.action = JsonText(JsonMember(object, kAction));
    event.button = JsonLowBits<std::int32_t>(JsonMember(object, kButton));
    event.type = JsonLowBits<std::int32_t>(JsonMember(object, kType));
    event.delay = DelayText(JsonMember(object, kDelay));
    return event;
}

Json::Value MacroEventToJson(const MacroEvent& event)
{
    Json::Value object(Json::objectValue);
    object[kAction] = event.action;
    object[kButton] = event.button;
    object[kType] = event.type;
    object[kDelay] = event.delay;
    return object;
}

std::vector<MacroEvent> MacroEventsFromJson(const Json::Value& document)
{
    std::vector<MacroEvent> events;
    const Json::Value& list = JsonMember(document, kEvents);
    // A missing or non-array "Events" member yields no events. Otherwise each element is converted
    // in order, whatever its type.
    if (list.isArray()) {
        for (const Json::Value& element : list) {
            events.push_back(MacroEventFromJson(element));
        }
    }
    return events;
}

Json::Value MacroEventsToJson(const std::vector<MacroEvent>& events)
{
    Json::Value list(Json::arrayValue);
    for (const auto& event : events) {
        list.append(MacroEventToJson(event));
    }
    return list;
}

std::vector<MacroEvent> ReadMacroEvents(const std::filesystem::path& path)
{
    return MacroEventsFromJson(readjsonFile(path));
}

bool IsMacroDocument(const std::string& bytes)
{
    // Only the top-level type is checked, so an object without "Events" still counts as a macro.
    return ParseJsonText(bytes).isObject();
}

bool WriteMacroFile(const std::filesystem::path& path, const MacroFile& macro)
{
    Json::Value document(Json::objectValue);
    document[kMacroName] = macro.name;
    document[kGuid] = macro.guid;
    document[kEvents] = MacroEventsToJson(macro.events);
    // The version is always written as MacroFile::kVersion, whatever the file held before.
    document[kVersion] = MacroFile::kVersion;
    return writejsonFile(path, document);
}

} // namespace t47
