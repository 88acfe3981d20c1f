// What t47ctl --help and t47ctl NOUN --help print.

#include "ctl/Commands.h"

namespace t47::ctl {
namespace {

// Printed as written for --help with no noun, or for a word with no entry in kNouns. It already
// ends in a newline, so HelpText returns it unchanged. The exit codes listed here mirror the
// ExitCode enum in Commands.h, and the nouns mirror Table in Invocation.cpp; a change to either
// has to be copied here by hand.
constexpr std::string_view kProgram = R"(Usage: t47ctl [--json] [--demo] [DEVICE] NOUN [VERB] [ARGS]

Changes the settings of the keyboard, mouse, mouse pad and headset. With the program running the
change goes through it (and its window shows it at once); otherwise t47ctl does it alone.

DEVICE   a number from "t47ctl list", a kind (keyboard, mouse, pad, headset), a part of the
         device's name or its path; it may be left out when only one device fits.

Nouns:
  list                         the connected devices
  info                         one device: kind, link, firmware, profile, what it supports
  profile list|get|use|new|copy|rename|delete|export|import|reset
  key list|get|set|default     what the keys and buttons do
  light get|set|effects        the lighting
  dpi get|set|stages           the mouse's DPI
  rate get|set                 the mouse's report rate
  watch                        prints the changes as they happen
  report [FILE] [--probe] [--with-serials]
                               a hardware report to attach to a bug report

Options:
  --json     print answers as JSON, one object a line
  --demo     work on simulated devices (nothing real is touched)
  --help     this text; "t47ctl NOUN --help" for a noun

Exit codes: 0 done, 1 the device refused or failed, 2 wrong usage, 3 not supported by this
device, 4 no such device.
)";

// One noun's help page. Both views point into string literals, which last for the whole program,
// so the table below can be constexpr and no text is copied until HelpText builds its answer.
struct NounHelp
{
    // Compared with == against the parsed noun, so spelling and case must agree exactly.
    std::string_view noun;
    std::string_view text;
};

// Looked up by exact noun, so the order of entries has no effect on lookup; a noun that Table
// accepts but that has no entry here gets the program's help instead. The JSON field lists in
// these texts name what the commands print and must be kept in step with them, for instance the
// key entry with KeyJson in CommandsKeys.cpp.
constexpr NounHelp kNouns[] = {
    {"list", R"(Usage: t47ctl list
Lists the connected devices: number, kind, name, link, active profile.
JSON: [{"id", "kind", "name", "link", "path", "firmware", "profile", "supports"}])"},
    {"info", R"(Usage: t47ctl [DEVICE] info
Describes one device. JSON: {"id", "kind", "name", "link", "path", "firmware", "profile", "supports"})"},
    {"profile", R"(Usage: t47ctl [DEVICE] profile VERB
  list                 the profiles; the running one marked       JSON [{"name", "active"}]
  get                  the running profile                        JSON {"name"}
  use NAME             runs NAME on the device
  new NAME             adds a profile with the factory settings
  copy NAME NEW        copies NAME as NEW
  rename NAME NEW      renames NAME
  delete NAME          deletes NAME (never the last one)
  export NAME FILE     writes NAME to FILE
  import FILE          adds the profile in FILE
  reset                the running profile back to the factory settings)"},
    {"key", R"(Usage: t47ctl [DEVICE] key VERB
  list                 the keys and what each does
                       JSON [{"index", "key", "name", "function", "text", "default"}]
  get KEY              one key                                  JSON {same fields}
  set KEY FUNCTION     gives the key a function
  default KEY          the key's factory function back
KEY is the key's name from "key list" (e.g. left-button, f5, esc) or its number.
FUNCTION:
  disabled                        the key does nothing
  key:NAME                        a keyboard key (key:f5, key:page-up, key:a)
  ctrl+shift+esc                  modifiers (ctrl shift alt win rctrl rshift ralt rwin) with a key
  mouse:left|right|middle|back|forward
  dpi:up|down|cycle               (mouse)
  media:NAME                      media:play/pause, media:volume-up, media:browser-home, ...
  system:power|sleep|wake-up
  macro:NAME                      plays the macro once
  recoil:1..4                     a recoil profile (mouse))"},
    {"light", R"(Usage: t47ctl [DEVICE] light VERB
  get                  the lighting       JSON {"effect", "mode", "brightness", "speed", "direction",
                                                "colour", "rainbow"}
  effects              the effects the device offers and what each takes
                                          JSON [{"effect", "mode", "brightness", "speed", "direction",
                                                 "colour", "rainbow"}]
  set EFFECT [--colour RRGGBB] [--speed 0-4] [--brightness 0-4] [--direction 0|1] [--rainbow on|off]
                       EFFECT is a name from "light effects" or its mode number; a setting the
                       effect does not use is refused)"},
    {"dpi", R"(Usage: t47ctl [DEVICE] dpi VERB
  get                  the active stage's DPI and the stages
                       JSON {"dpi", "stage", "stages", "lowest", "highest", "step"}
  set N                the active stage's DPI (rounded to the mouse's step)   JSON {"dpi"}
  stages N1,N2,...     the stages in order; the others are switched off)"},
    {"rate", R"(Usage: t47ctl [DEVICE] rate VERB
  get                  the report rate in Hz      JSON {"hz"}
  set HZ               125, 250, 500, 1000 or 2000)"},
    {"watch", R"(Usage: t47ctl watch
Prints the changes as they happen until interrupted.
JSON, one object a line: {"event", "device", "what", "done", "total", "origin"}
event: device-added, device-removed, profile-changed, profiles-changed, setting-changed,
write-progress, write-failed; origin: device, window, command-line, bus, sdk)"},
    {"report", R"(Usage: t47ctl report [FILE] [--probe] [--with-serials]
Writes a hardware report to attach to a bug report: program version, system, the udev rule, every
HID node with its identity, permissions and report descriptor, firmware versions. JSON when FILE
ends in .json, text otherwise; standard output without FILE. Nothing is written to any device.
  --probe          also ask each supported device a fixed set of reads and include the packets
  --with-serials   keep the devices' serial numbers (left out otherwise))"},
};

} // namespace

// A linear search over the entries. An empty noun, as with --help alone, or a word that is not a
// noun matches nothing and yields the whole program's help.
std::string HelpText(std::string_view noun)
{
    // The noun texts end without a newline, so one is added here to make every answer end in a
    // line break, as kProgram does.
    for (const NounHelp& help : kNouns)
        if (help.noun == noun)
            return std::string(help.text) + "\n";
    return std::string(kProgram);
}

} // namespace t47::ctl
