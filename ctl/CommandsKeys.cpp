// key list|get|set|default. A key is named by what the window calls it (its factory function's
// words: "left-button", "f5", "esc") or by its number in the key table.

#include "ctl/CommandContext.h"
#include "ctl/KeyFunction.h"

namespace t47::ctl {
namespace {

// The device's key table and its macro names, read once per command; FunctionText and
// FunctionWords take the macro names to name macro functions, and the list stays empty when the
// device cannot give them.
struct KeyNames
{
    std::vector<service::KeyState> keys;
    std::vector<std::string> macros;
};

// The word comes from the key's default function, not its current one, so a key remapped from f5
// to something else is still called f5.
std::string KeyWord(const service::KeyState& key, const KeyNames& names, const LanguageText& language)
{
    return WordOf(FunctionText(key.defaults, names.macros, language));
}

// key and name describe the key by its factory function, function and text by what it does now,
// and default by its factory function again.
Json::Value KeyJson(const service::KeyState& key, const KeyNames& names, const LanguageText& language)
{
    Json::Value value;
    value["index"] = key.index;
    value["key"] = KeyWord(key, names, language);
    value["name"] = FunctionText(key.defaults, names.macros, language);
    value["function"] = FunctionWords(key.current, names.macros, language);
    value["text"] = FunctionText(key.current, names.macros, language);
    value["default"] = FunctionWords(key.defaults, names.macros, language);
    return value;
}

/// The key a user named, or the one-line reason there is none.
std::optional<service::KeyState> FindKey(Context& c, const KeyNames& names, const std::string& wanted, std::string& error)
{
    // An argument that parses as a number is looked up only by index, never as a name, so an
    // unknown number fails here instead of falling through to the word search.
    if (const std::optional<int> number = ParseInt(wanted)) {
        for (const service::KeyState& key : names.keys)
            if (key.index == *number)
                return key;
        error = "the device has no key number " + wanted;
        return std::nullopt;
    }
    const std::string word = WordOf(wanted);
    std::vector<service::KeyState> fitting;
    for (const service::KeyState& key : names.keys) {
        std::string words = FunctionWords(key.defaults, names.macros, c.language);
        // Defaults such as key:f5 or mouse:left are also compared without their prefix, so f5 or
        // left finds them.
        if (words.rfind("key:", 0) == 0 || words.rfind("mouse:", 0) == 0)
            words = words.substr(words.find(':') + 1);
        if (SameWord(KeyWord(key, names, c.language), word) || SameWord(words, word))
            fitting.push_back(key);
    }
    // A name must fit exactly one key; if two keys share a default, the user has to give the index
    // instead.
    if (fitting.size() == 1)
        return fitting.front();
    error = fitting.empty() ? "the device has no key \"" + wanted + "\" (see t47ctl key list)"
                            : "more than one key is called \"" + wanted + "\": give its number (see t47ctl key list)";
    return std::nullopt;
}

void PrintKey(Context& c, const service::KeyState& key, const KeyNames& names)
{
    c.out << key.index << "  " << KeyWord(key, names, c.language) << "  ->  "
          << FunctionWords(key.current, names.macros, c.language) << "  ("
          << FunctionText(key.current, names.macros, c.language) << ")\n";
}

} // namespace

int Key(Context& c)
{
    const std::string& verb = c.call.verb;
    const std::vector<std::string>& a = c.call.args;
    // set takes KEY and FUNCTION, get and default take KEY only; for "key set f5 key:f6" wanted is
    // 2.
    const size_t wanted = verb == "list" ? 0 : verb == "set" ? 2 : 1;
    if (a.size() != wanted)
        return c.Usage("key " + verb + " takes " + std::to_string(wanted) + " argument" + (wanted == 1 ? "" : "s") +
                       " (see t47ctl key --help)");
    KeyNames names;
    // A failed key-table read ends the command with the device's outcome, but a failed macro-name
    // read is ignored, so keys still list and set without macro names.
    const Answer<std::vector<service::KeyState>> keys = c.target.Keys(c.device);
    if (!keys.Ok())
        return c.Fail(keys.result);
    names.keys = keys.value;
    if (const Answer<std::vector<std::string>> macros = c.target.MacroNames(c.device); macros.Ok())
        names.macros = macros.value;

    if (verb == "list") {
        if (c.call.json) {
            Json::Value all = Json::arrayValue;
            for (const service::KeyState& key : names.keys)
                all.append(KeyJson(key, names, c.language));
            c.Json(all);
        } else {
            for (const service::KeyState& key : names.keys)
                PrintKey(c, key, names);
        }
        return kExitDone;
    }
    std::string error;
    const std::optional<service::KeyState> key = FindKey(c, names, a[0], error);
    if (!key)
        return c.Usage(error);
    if (verb == "get") {
        if (c.call.json)
            c.Json(KeyJson(*key, names, c.language));
        else
            PrintKey(c, *key, names);
        return kExitDone;
    }
    Result result;
    if (verb == "default") {
        result = c.target.DefaultKey(c.device, key->index);
    } else {
        // The function text is parsed before any request is sent, so a malformed function never
        // reaches the device and exits as a usage error.
        const ParsedFunction function = ParseFunction(a[1], names.macros, c.language);
        if (!function.code)
            return c.Usage(function.error);
        result = c.target.SetKey(c.device, key->index, *function.code);
    }
    return result.Ok() ? c.Finish() : c.Fail(result);
}

} // namespace t47::ctl
