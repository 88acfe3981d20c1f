#pragma once
// The command line of t47ctl taken apart: t47ctl [--json] [--demo] [DEVICE] NOUN [VERB] [ARGS].
// DEVICE is whatever comes before the noun; the program's own options may stand anywhere.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace t47::ctl {

struct Invocation
{
    bool json = false;
    bool demo = false;
    bool help = false;    ///< --help / -h, or the noun "help"
    bool version = false;
    std::string device;   ///< empty: the only device that fits
    std::string noun;     ///< empty with --help alone
    std::string verb;     ///< empty: the noun's default verb
    std::vector<std::string> args;
};

/// The nouns t47ctl knows, in the order --help lists them.
const std::vector<std::string_view>& Nouns();
/// The verbs of a noun; empty for a noun without verbs (list, info, watch).
std::vector<std::string_view> VerbsOf(std::string_view noun);
/// The verb a noun runs when none is given.
std::string_view DefaultVerb(std::string_view noun);
/// Nouns that work on no device in particular.
bool TakesNoDevice(std::string_view noun);

/// The parsed command line, or the one-line reason it is wrong.
struct Parsed
{
    std::optional<Invocation> invocation;
    std::string error;
};
Parsed ParseCommandLine(const std::vector<std::string>& arguments);

} // namespace t47::ctl
