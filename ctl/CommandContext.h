#pragma once
// What every command of t47ctl works with: the parsed call, the target, the window's words, where
// it prints, and the helpers that print answers and one-line errors. Shared by the commands' files.

#include "ctl/Commands.h"
#include "ctl/Target.h"

#include <json/json.h>

#include <charconv>
#include <optional>
#include <ostream>
#include <string>

namespace t47::ctl {

/// The context of one command: where it prints and how.
struct Context
{
    const Invocation& call;
    Target& target;
    const LanguageText& language;
    std::ostream& out;
    std::ostream& err;
    int device = -1;

    int Fail(int code, const std::string& reason) const
    {
        err << "t47ctl: " << reason << "\n";
        return code;
    }
    int Fail(const Result& result) const { return Fail(ExitCodeOf(result.outcome), result.reason); }
    int Usage(const std::string& reason) const { return Fail(kExitUsage, reason); }
    void Json(const Json::Value& value) const
    {
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        writer["emitUTF8"] = true;
        out << Json::writeString(writer, value) << "\n";
    }
    /// A change was accepted: wait until it reached the device.
    int Finish() const
    {
        const Result finished = target.Finish();
        return finished.Ok() ? kExitDone : Fail(finished);
    }
    bool ArgCount(size_t count) const { return call.args.size() == count; }
};

inline std::optional<int> ParseInt(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

/// key list|get|set|default (CommandsKeys.cpp).
int Key(Context& c);

} // namespace t47::ctl
