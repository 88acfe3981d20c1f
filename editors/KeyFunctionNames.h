#pragma once
// How an assignment is worded for people: the key summary list of the mouse, the texts of the key
// buttons on the pictures. The words are text ids of the language file, put together here.

#include "profiles/KeyCatalogue.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace t47::assign {

/// The text of a language id.
using Translate = std::function<std::string(std::string_view textId)>;

/// The wording of `code`: modifier and key names joined with "+", the macro's name for a macro,
/// "off" for a type the program does not know. Nothing for the types that are carried unchanged:
/// the label of such a key stays what it was.
std::optional<std::string> DescribeFunction(KeyCode code, const std::vector<std::string>& macroNames,
                                            const Translate& translate);

/// The text id of "off".
inline constexpr std::string_view kOffTextId = "close_text";
/// The text id of a type the program does not know.
inline constexpr std::string_view kUnknownTextId = "关闭";

} // namespace t47::assign
