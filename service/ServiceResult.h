#pragma once
// What every operation of the device service answers: done, or why not. The outcomes are the ones
// a front end tells apart (a command line turns them into its exit codes); the reason is one line
// for a person, naming what was wrong.

#include <string>
#include <utility>

namespace t47::service {

enum class Outcome {
    Done = 0,         ///< carried out (or nothing needed doing)
    DeviceFailed = 1, ///< the device refused or did not answer; nothing of the request was stored
    BadInput = 2,     ///< the request itself is wrong: unknown key, effect, profile, value out of range
    NotSupported = 3, ///< this device has no such setting
    NoDevice = 4,     ///< no device fits, or it went away
};

struct Result
{
    Outcome outcome = Outcome::Done;
    std::string reason;

    bool Ok() const { return outcome == Outcome::Done; }
    static Result Done() { return {}; }
    static Result Fail(Outcome outcome, std::string reason) { return {outcome, std::move(reason)}; }
};

/// A result with the value asked for (meaningful only when the result is Ok).
template <typename T> struct Answer
{
    Result result;
    T value{};

    bool Ok() const { return result.Ok(); }
};

} // namespace t47::service
