#pragma once
// The nouns and verbs of t47ctl carried out on a Target: each checks its arguments, asks the
// service, prints the answer for a person or as JSON (--json: one object a line, field names in
// docs/t47ctl.md) and answers the exit code. Errors are one line on `err`, naming what was wrong.

#include "ctl/Invocation.h"
#include "ctl/LanguageText.h"
#include "service/ServiceResult.h"

#include <iosfwd>

namespace t47::ctl {

class Target;

/// The exit codes: 0 done, 1 the device refused or failed, 2 wrong usage, 3 not supported by this
/// device, 4 no such device.
enum ExitCode : int { kExitDone = 0, kExitDeviceFailed = 1, kExitUsage = 2, kExitNotSupported = 3, kExitNoDevice = 4 };
int ExitCodeOf(service::Outcome outcome);

int RunCommand(const Invocation& invocation, Target& target, const LanguageText& language, std::ostream& out,
               std::ostream& err);

/// The program's help (`noun` empty) or a noun's.
std::string HelpText(std::string_view noun);

} // namespace t47::ctl
