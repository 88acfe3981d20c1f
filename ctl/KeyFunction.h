#pragma once
// The words t47ctl gives key functions, over the key panel's catalogue:
//   disabled                      the key does nothing
//   key:NAME  or  NAME            a keyboard key (key:F5, key:page-up, a)
//   ctrl+shift+esc                modifiers (ctrl shift alt win, rctrl rshift ralt rwin) with a key
//   mouse:left|right|middle|back|forward
//   dpi:up|down|cycle
//   media:NAME                    media and browser keys (media:play, media:volume-up)
//   system:power|sleep|wake-up
//   macro:NAME                    plays the macro once
//   recoil:1..4                   the mouse's recoil profile
// Names are the window's English words, lower case with '-' for blanks, or the catalogue's own.

#include "ctl/LanguageText.h"
#include "devices/KeyboardFactoryKeys.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace t47::ctl {

struct ParsedFunction
{
    std::optional<KeyCode> code;
    std::string error; ///< one line naming what was wrong
};

ParsedFunction ParseFunction(std::string_view text, const std::vector<std::string>& macroNames,
                             const LanguageText& language);

/// The words of `code` that ParseFunction reads back; "code:TTHHLL" for a function the grammar
/// has no words for (kept as it is).
std::string FunctionWords(KeyCode code, const std::vector<std::string>& macroNames, const LanguageText& language);

/// What the window shows for `code` (its English words).
std::string FunctionText(KeyCode code, const std::vector<std::string>& macroNames, const LanguageText& language);

/// Every word a completion may offer after the given prefix ("key:", "media:", …).
std::vector<std::string> FunctionWordsFor(std::string_view prefix, const LanguageText& language);

} // namespace t47::ctl
