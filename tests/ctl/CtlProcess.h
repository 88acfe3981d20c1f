#pragma once
// Runs t47ctl as a process with its own home folders and gives back what it printed and its exit
// code, for the tests that drive the program from outside as a script would.

#include "profiles/TestFolder.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace t47::test {

struct CtlRun
{
    int code = -1;
    std::string out;
    std::string err;

    /// The output as JSON; null when it is none (for waits that try again).
    Json::Value TryJson() const
    {
        Json::Value value;
        Json::CharReaderBuilder reader;
        std::string errors;
        std::istringstream in(out);
        return Json::parseFromStream(reader, in, &value, &errors) ? value : Json::Value();
    }
    Json::Value Json() const
    {
        Json::Value value;
        Json::CharReaderBuilder reader;
        std::string errors;
        std::istringstream in(out);
        if (!Json::parseFromStream(reader, in, &value, &errors))
            ADD_FAILURE() << "not JSON: " << out << " (" << errors << ")";
        return value;
    }
};

inline std::string ShellQuoted(const std::string& word)
{
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

/// Runs bin/t47ctl with `arguments`; XDG folders point into `home`.
inline CtlRun RunCtl(const TestFolder& home, const std::vector<std::string>& arguments, const std::string& prefix = {})
{
    std::string command = prefix.empty() ? std::string() : prefix + " ";
    command += "env XDG_DATA_HOME=" + ShellQuoted((home.Path() / "data").string()) +
               " XDG_CONFIG_HOME=" + ShellQuoted((home.Path() / "config").string()) +
               " XDG_RUNTIME_DIR=" + ShellQuoted(home.Path().string()) + " " +
               ShellQuoted(std::string(T47_BIN_DIR) + "/t47ctl");
    for (const std::string& argument : arguments)
        command += " " + ShellQuoted(argument);
    const auto outFile = home.Path() / "out.txt";
    const auto errFile = home.Path() / "err.txt";
    command += " >" + ShellQuoted(outFile.string()) + " 2>" + ShellQuoted(errFile.string());
    const int status = std::system(command.c_str());
    CtlRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(outFile);
    run.err = ReadText(errFile);
    return run;
}

} // namespace t47::test
