// t47ctl with the program running: a `t47 --demo` (offscreen) offers org.t47.Configurator on a
// private session bus (the test runs under dbus-run-session), holds the devices, and t47ctl goes
// through it. Checked: the JSON answers, the exit codes of refused requests, the program's own
// state after a change (what its window shows), the profile files, the signals `watch` prints, and
// the documented busctl example.

#include "tests/ctl/CtlProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <thread>

// The process environment, read below to pass the inherited variables to the spawned program;
// POSIX requires that it be declared this way.
extern char** environ;

namespace t47::test {
namespace {

using namespace std::chrono_literals;

/// Runs `command` in a shell with the home's XDG folders; its exit code.
int Shell(const TestFolder& home, const std::string& command, std::string* output = nullptr)
{
    const auto outFile = home.Path() / "shell.txt";
    // Output and errors both go to shell.txt, which each call overwrites, so output holds only
    // this command's text; the session bus address still comes from the inherited environment.
    const std::string full = "env XDG_RUNTIME_DIR=" + ShellQuoted(home.Path().string()) + " " + command + " >" +
                             ShellQuoted(outFile.string()) + " 2>&1";
    const int status = std::system(full.c_str());
    if (output != nullptr)
        *output = ReadText(outFile);
    // As in RunCtl, a command ended by a signal counts as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Waits for `ready`, giving up after `limit` (a start that never gets there fails the test).
bool WaitFor(const std::function<bool()>& ready, std::chrono::seconds limit)
{
    // Polls every 100 ms until the steady clock passes the deadline; a limit of 0 never calls
    // ready and gives false.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (ready())
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// One program is started for the whole suite and shared by every test, so each test sees what
// earlier ones changed; this is why home_ and pid_ are statics.
class RunningProgram : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // Both the spawned program and busctl find the private bus through this variable.
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
        // Made on the heap so it lives across all tests; TearDownTestSuite deletes it.
        home_ = new TestFolder;
        const std::string data = "XDG_DATA_HOME=" + (home_->Path() / "data").string();
        const std::string config = "XDG_CONFIG_HOME=" + (home_->Path() / "config").string();
        const std::string runtime = "XDG_RUNTIME_DIR=" + home_->Path().string();
        // The home's folders and the offscreen platform come first. The loop then copies every
        // other inherited variable but drops any XDG_ or QT_QPA_PLATFORM= entry, so the inherited
        // ones cannot duplicate or override these.
        std::vector<std::string> environment = {data, config, runtime, "QT_QPA_PLATFORM=offscreen"};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string entry = *variable;
            if (entry.rfind("XDG_", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
                environment.push_back(entry);
        }
        // envp points into the strings of environment, which must stay alive until posix_spawn has
        // returned.
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = std::string(T47_BIN_DIR) + "/t47";
        std::string demo = "--demo";
        char* argv[] = {program.data(), demo.data(), nullptr};
        // posix_spawn gives 0 on success; pid_ is kept so TearDownTestSuite can stop the program.
        ASSERT_EQ(::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        // Three waits in order: the bus name is offered, then t47ctl lists four devices, then the
        // mouse reports a step above 0. While the program is not yet answering, TryJson gives
        // null, whose size is 0, so the wait tries again.
        ASSERT_TRUE(WaitFor([] { return Shell(*home_, "busctl --user status org.t47.Configurator") == 0; }, 60s))
            << "the program did not offer its interface";
        ASSERT_TRUE(WaitFor([] { return RunCtl(*home_, {"--json", "list"}).TryJson().size() == 4; }, 60s))
            << "the program did not find the simulated devices";
        // Listed devices may still be making their first contact (reading their tables).
        ASSERT_TRUE(WaitFor([] { return RunCtl(*home_, {"--json", "mouse", "dpi", "get"}).TryJson()["step"].asInt() > 0; }, 60s))
            << "the mouse did not make its first contact";
    }
    static void TearDownTestSuite()
    {
        // pid_ stays -1 when the spawn failed, and then nothing is killed; waitpid reaps the
        // program after SIGTERM.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        delete home_;
    }

    // The number by which the program's bus methods name the mouse.
    static int MouseId() { return RunCtl(*home_, {"--json", "mouse", "info"}).Json()["id"].asInt(); }

    static TestFolder* home_;
    static pid_t pid_;
};

// Static data members need a definition outside the class.
TestFolder* RunningProgram::home_ = nullptr;
pid_t RunningProgram::pid_ = -1;

TEST_F(RunningProgram, ChangesGoThroughTheProgramAndShowInItsStateAndFiles)
{
    // 1640 is answered as 1650, the nearest step of 50.
    const CtlRun set = RunCtl(*home_, {"--json", "mouse", "dpi", "set", "1640"});
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.Json()["dpi"].asInt(), 1650);
    EXPECT_EQ(RunCtl(*home_, {"--json", "mouse", "dpi", "get"}).Json()["dpi"].asInt(), 1650);

    // The program's own state, which its mouse page shows, asked without t47ctl.
    std::string answer;
    // Calls the Dpi method directly, with the mouse number as its one "i" (int) argument, so that
    // this check does not pass through t47ctl.
    ASSERT_EQ(Shell(*home_,
                    "busctl --user --json=short call org.t47.Configurator /org/t47/Configurator "
                    "org.t47.Configurator Dpi i " + std::to_string(MouseId()),
                    &answer),
              0)
        << answer;
    EXPECT_NE(answer.find("1650"), std::string::npos) << answer;

    ASSERT_EQ(RunCtl(*home_, {"mouse", "profile", "new", "Racing"}).code, 0);
    ASSERT_EQ(RunCtl(*home_, {"mouse", "profile", "use", "Racing"}).code, 0);
    EXPECT_EQ(RunCtl(*home_, {"mouse", "profile", "get"}).out, "Racing\n");
    // Walks the whole data folder for a ProfileList.ini inside a mouse folder; if more than one
    // matches, the last one read decides.
    bool listed = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home_->Path() / "data"))
        if (entry.path().filename() == "ProfileList.ini" && entry.path().parent_path().filename() == "mouse")
            listed = ReadText(entry.path()).find("Racing") != std::string::npos;
    EXPECT_TRUE(listed);

    ASSERT_EQ(RunCtl(*home_, {"mouse", "key", "set", "back-button", "key:f5"}).code, 0);
    EXPECT_EQ(RunCtl(*home_, {"--json", "mouse", "key", "get", "back-button"}).Json()["function"].asString(), "key:f5");
    // Puts the back button back to its default, so the change does not stay for the later tests
    // that share this program.
    ASSERT_EQ(RunCtl(*home_, {"mouse", "key", "default", "back-button"}).code, 0);

    ASSERT_EQ(RunCtl(*home_, {"pad", "light", "set", "static", "--colour", "00ff80"}).code, 0);
    EXPECT_EQ(RunCtl(*home_, {"--json", "pad", "light", "get"}).Json()["colour"].asString(), "00ff80");
}

TEST_F(RunningProgram, TheDocumentedBusctlExampleWorks)
{
    // The example block of docs/dbus.md, but for the line that follows the signals until stopped.
    std::istringstream doc(ReadText(std::filesystem::path(T47_SOURCE_DIR) / "docs" / "dbus.md"));
    // Keeps only the lines inside "```sh" fences, and drops any line mentioning monitor, because
    // that command runs until it is stopped.
    std::string script;
    bool inExample = false;
    for (std::string line; std::getline(doc, line);) {
        if (line == "```sh")
            inExample = true;
        else if (line == "```")
            inExample = false;
        else if (inExample && line.find("monitor") == std::string::npos)
            script += line + "\n";
    }
    ASSERT_NE(script.find("SetDpi"), std::string::npos) << "the example is missing";
    const auto scriptFile = home_->Path() / "example.sh";
    // With set -e the script stops at its first failing command, so a 0 exit code covers every
    // line.
    WriteText(scriptFile, "set -e\n" + script);
    std::string output;
    ASSERT_EQ(Shell(*home_, "bash " + ShellQuoted(scriptFile.string()), &output), 0) << output;
    // "i 1600" is how busctl prints an int reply. The next check needs "1600" to appear at least
    // twice, because its first and last places must differ.
    EXPECT_NE(output.find("i 1600"), std::string::npos) << output;
    EXPECT_NE(output.find("1600"), output.rfind("1600")) << "Dpi shows the stage: " << output;
    // The example leaves the mouse at 1600 for the tests that follow.
    EXPECT_EQ(RunCtl(*home_, {"--json", "mouse", "dpi", "get"}).Json()["dpi"].asInt(), 1600);
}

TEST_F(RunningProgram, RefusalsKeepTheirExitCodesOverTheBus)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int code;
        std::string errorPart;
    };
    // Exit codes as t47ctl gives them: 2 for wrong input, 3 for what the device does not do, and 4
    // for no such device. They must come through the program unchanged.
    const Case cases[] = {
        {{"mouse", "dpi", "set", "99999"}, 2, "DPI"},
        {{"keyboard", "rate", "get"}, 3, "only the mouse"},
        {{"toaster", "info"}, 4, "toaster"},
        {{"mouse", "profile", "use", "Nope"}, 2, "no profile named"},
        {{"pad", "light", "set", "static", "--speed", "1"}, 2, "no speed"},
        {{"mouse", "key", "set", "left-button", "disabled"}, 2, "left mouse button must stay"},
        {{"keyboard", "key", "set", "esc", "recoil:1"}, 3, "no DPI or recoil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CtlRun run = RunCtl(*home_, c.arguments);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.errorPart), std::string::npos) << run.err;
    }
}

TEST_F(RunningProgram, WatchPrintsTheProgramsSignals)
{
    const auto watchFile = home_->Path() / "watch.txt";
    // A shell starts the watch in the background and prints its process id with $!. The watch's
    // output goes to watch.txt, so the popen pipe closes when that shell exits.
    const std::string command = "env XDG_RUNTIME_DIR=" + ShellQuoted(home_->Path().string()) + " " +
                                ShellQuoted(std::string(T47_BIN_DIR) + "/t47ctl") + " --json watch >" +
                                ShellQuoted(watchFile.string()) + " 2>&1 & echo $!";
    // popen reads the printed id; pclose waits only for the starting shell, not for the watch.
    FILE* started = ::popen(command.c_str(), "r");
    ASSERT_NE(started, nullptr);
    int watchPid = 0;
    ASSERT_EQ(std::fscanf(started, "%d", &watchPid), 1);
    ::pclose(started);
    // The watch has subscribed once a change made now shows in its output; try until it does.
    const bool seen = WaitFor(
        [&] {
            // Two different rates make each attempt a real change, whatever the rate was before,
            // so every try sends a signal until the watch has subscribed.
            RunCtl(*home_, {"mouse", "rate", "set", "1000"});
            RunCtl(*home_, {"mouse", "rate", "set", "500"});
            return ReadText(watchFile).find("\"setting-changed\"") != std::string::npos;
        },
        30s);
    ::kill(watchPid, SIGTERM);
    // The watch is killed before this ASSERT, so it does not outlive a failed test.
    ASSERT_TRUE(seen) << ReadText(watchFile);
    std::istringstream lines(ReadText(watchFile));
    // Every line must be one JSON event; Json() adds a failure for a line that is not.
    for (std::string line; std::getline(lines, line);) {
        CtlRun parsed;
        parsed.out = line;
        const Json::Value event = parsed.Json();
        EXPECT_TRUE(event.isMember("event") && event.isMember("device") && event.isMember("origin")) << line;
        // The rate changes came from t47ctl through the bus, so their origin reads "bus".
        if (event["event"].asString() == "setting-changed") {
            EXPECT_EQ(event["what"].asString(), "rate");
            EXPECT_EQ(event["origin"].asString(), "bus");
        }
    }
}

} // namespace
} // namespace t47::test
