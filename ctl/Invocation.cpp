/*
 * Splits t47ctl's argument list into an Invocation. ParseCommandLine first pulls out the program's
 * own switches wherever they stand before "--". It then reads the remaining words in order: an
 * optional "help", a device selector (any first word that is not a noun), the noun, a verb checked
 * against that noun's list in Table, and the rest as arguments. Nouns, VerbsOf, DefaultVerb and
 * the parser all read Table, so a noun or verb added there is accepted everywhere.
 */
#include "ctl/Invocation.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace t47::ctl {
namespace {

struct NounVerbs
{
    std::string_view noun;
    std::vector<std::string_view> verbs; ///< the first is the default
};

const std::vector<NounVerbs>& Table()
{
    // Built once on first use and never changed afterwards, which lets Find return pointers into
    // it and Nouns keep views of its names; Nouns reports the nouns in this order.
    static const std::vector<NounVerbs> table = {
        {"list", {}},
        {"info", {}},
        {"profile", {"list", "get", "use", "new", "copy", "rename", "delete", "export", "import", "reset"}},
        {"key", {"list", "get", "set", "default"}},
        {"light", {"get", "set", "effects"}},
        {"dpi", {"get", "set", "stages"}},
        {"rate", {"get", "set"}},
        {"watch", {}},
        {"report", {}},
    };
    return table;
}

const NounVerbs* Find(std::string_view noun)
{
    for (const NounVerbs& entry : Table())
        if (entry.noun == noun)
            return &entry;
    return nullptr;
}

} // namespace

const std::vector<std::string_view>& Nouns()
{
    static const std::vector<std::string_view> nouns = [] {
        std::vector<std::string_view> all;
        for (const NounVerbs& entry : Table())
            all.push_back(entry.noun);
        return all;
    }();
    return nouns;
}

std::vector<std::string_view> VerbsOf(std::string_view noun)
{
    const NounVerbs* entry = Find(noun);
    return entry != nullptr ? entry->verbs : std::vector<std::string_view>{};
}

std::string_view DefaultVerb(std::string_view noun)
{
    const NounVerbs* entry = Find(noun);
    return entry != nullptr && !entry->verbs.empty() ? entry->verbs.front() : std::string_view{};
}

bool TakesNoDevice(std::string_view noun)
{
    // Kept apart from Table; the parser rejects these nouns when a device is given, e.g. t47ctl
    // mouse list.
    return noun == "list" || noun == "watch" || noun == "report";
}

Parsed ParseCommandLine(const std::vector<std::string>& arguments)
{
    Invocation invocation;
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        // The program's options may stand anywhere before "--"; a verb's options stay with it.
        if (!optionsEnded && argument == "--") {
            // The "--" itself is dropped, and every later word, even --json, goes into words
            // unchanged.
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument == "--json")
            invocation.json = true;
        else if (!optionsEnded && argument == "--demo")
            invocation.demo = true;
        else if (!optionsEnded && (argument == "--help" || argument == "-h"))
            invocation.help = true;
        else if (!optionsEnded && argument == "--version")
            invocation.version = true;
        else
            words.push_back(argument);
    }

    size_t at = 0;
    // A leading "help" acts like --help, so t47ctl help key parses as the noun key with help set.
    if (at < words.size() && words[at] == "help") {
        invocation.help = true;
        ++at;
    }
    if (at < words.size() && Find(words[at]) == nullptr) {
        // A word starting with '-' before the noun is an unknown program option, unless it is a
        // lone '-' or a dash followed by a digit; those are kept as the device selector.
        if (!words[at].empty() && words[at][0] == '-' && words[at].size() > 1 && !std::isdigit(static_cast<unsigned char>(words[at][1])))
            return {std::nullopt, "unknown option " + words[at] + " (see t47ctl --help)"};
        // Whatever comes before the noun names the device.
        invocation.device = words[at++];
    }
    if (at >= words.size()) {
        if (invocation.help || invocation.version)
            return {invocation, {}};
        // A lone word that names no device the way a selector usually does is taken as a command.
        const std::string& word = invocation.device;
        // t47ctl mouse or t47ctl 2 reports a missing command, while t47ctl frobnicate reports an
        // unknown one; neither word is a noun, so both land in device.
        const bool looksLikeDevice = word == "keyboard" || word == "mouse" || word == "pad" || word == "headset" ||
                                     std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isdigit(c); });
        if (!word.empty() && looksLikeDevice)
            return {std::nullopt, "no command given after \"" + word + "\" (see t47ctl --help)"};
        if (!word.empty())
            return {std::nullopt, "unknown command \"" + word + "\" (see t47ctl --help)"};
        return {std::nullopt, "no command given (see t47ctl --help)"};
    }
    if (Find(words[at]) == nullptr)
        return {std::nullopt, "unknown command \"" + words[at] + "\" (see t47ctl --help)"};
    invocation.noun = words[at++];
    if (!invocation.device.empty() && TakesNoDevice(invocation.noun))
        return {std::nullopt, "\"" + invocation.noun + "\" takes no device"};
    const std::vector<std::string_view> verbs = VerbsOf(invocation.noun);
    if (!verbs.empty()) {
        // A word that is not one of the noun's verbs is an error unless help is set; then the
        // default verb is taken and the word stays in args. With no word left the default applies,
        // so t47ctl dpi runs dpi get.
        if (at < words.size() && std::find(verbs.begin(), verbs.end(), words[at]) != verbs.end())
            invocation.verb = words[at++];
        else if (at < words.size() && !invocation.help)
            return {std::nullopt, "unknown verb \"" + words[at] + "\" for " + invocation.noun + " (see t47ctl " +
                                      invocation.noun + " --help)"};
        else
            invocation.verb = std::string(verbs.front());
    }
    // Nouns without verbs leave verb empty and keep every remaining word as an argument: t47ctl
    // report out.json --probe gives args out.json and --probe.
    invocation.args.assign(words.begin() + static_cast<std::ptrdiff_t>(at), words.end());
    return {invocation, {}};
}

} // namespace t47::ctl
