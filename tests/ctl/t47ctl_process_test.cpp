// t47ctl run as a process on the simulated devices (--demo), as a script would run it: the JSON it
// prints, its exit codes, its one-line errors, and the changes it leaves in the profile files,
// which the next run (and the window) reads.

#include "ctl/Invocation.h"
#include "tests/ctl/CtlProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace t47::test {
namespace {

/// Every file under `folder` with its contents.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder)
{
    // Keyed by full path, so two snapshots compare equal only when the same files hold the same
    // text; a folder that does not exist gives an empty map.
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().string()] = ReadText(entry.path());
    return files;
}

// Gives the text of a regular file called name whose folder is kindFolder, anywhere under folder,
// and an empty string when there is none. With several matches, the first one the directory walk
// meets wins, in the walk's unspecified order.
std::string FileUnder(const std::filesystem::path& folder, const std::string& kindFolder, const std::string& name)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().parent_path().filename() == kindFolder &&
            entry.path().filename() == name)
            return ReadText(entry.path());
    return {};
}

// Each test gets its own fresh home folder, so no profile file carries over between tests.
class CtlDemo : public ::testing::Test
{
  protected:
    CtlRun Run(std::vector<std::string> arguments)
    {
        // "--demo" goes in front, so every run of a test works on the simulated devices.
        arguments.insert(arguments.begin(), "--demo");
        return RunCtl(home_, arguments);
    }
    TestFolder home_;
};

TEST_F(CtlDemo, ListsTheFourDevicesWithTheirDocumentedFields)
{
    // Every device must carry all eight documented fields, and the set of kinds must be exactly
    // these four.
    const CtlRun run = Run({"--json", "list"});
    ASSERT_EQ(run.code, 0) << run.err;
    const Json::Value devices = run.Json();
    ASSERT_TRUE(devices.isArray());
    std::set<std::string> kinds;
    for (const Json::Value& device : devices) {
        for (const char* field : {"id", "kind", "name", "link", "path", "firmware", "profile", "supports"})
            EXPECT_TRUE(device.isMember(field)) << field;
        kinds.insert(device["kind"].asString());
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"keyboard", "mouse", "pad", "headset"}));

    const CtlRun mouse = Run({"--json", "mouse", "info"});
    ASSERT_EQ(mouse.code, 0) << mouse.err;
    // The demo mouse is reached through a receiver.
    EXPECT_EQ(mouse.Json()["link"].asString(), "receiver");
}

TEST_F(CtlDemo, BadInputIsRefusedWithItsExitCodeAndOneLineAndNothingWritten)
{
    // The snapshot is taken after this first run has made the profile files, so any file a refused
    // command writes or changes would show.
    ASSERT_EQ(Run({"list"}).code, 0); // the profile files exist from here on
    struct Case
    {
        std::vector<std::string> arguments;
        int code;
        std::string errorPart;
    };
    // "info" with no device fails because more than one device is connected. An empty item in a
    // stage list is refused both in the middle and at the end. profile1 cannot be deleted because
    // it is the only profile.
    const Case cases[] = {
        {{"fly"}, 2, "unknown command"},
        {{"mouse", "dpi", "spin"}, 2, "unknown verb"},
        {{"info"}, 2, "more than one device"},
        {{"toaster", "info"}, 4, "no connected device fits \"toaster\""},
        {{"9", "info"}, 4, "no device number 9"},
        {{"keyboard", "dpi", "get"}, 3, "only the mouse"},
        {{"pad", "rate", "set", "500"}, 3, "only the mouse"},
        {{"mouse", "dpi", "set", "99999"}, 2, "DPI"},
        {{"mouse", "dpi", "set", "fast"}, 2, "\"fast\" is no DPI"},
        {{"mouse", "dpi", "stages", "800,,1600"}, 2, "\"\" is no DPI"},
        {{"mouse", "dpi", "stages", "800,1600,"}, 2, "missing"},
        {{"mouse", "rate", "set", "300"}, 2, "125, 250, 500, 1000 or 2000"},
        {{"keyboard", "light", "set", "glitter"}, 2, "unknown effect \"glitter\""},
        {{"pad", "light", "set", "static", "--speed", "2"}, 2, "no speed"},
        {{"pad", "light", "set", "static", "--colour", "red"}, 2, "no colour"},
        {{"pad", "light", "set", "static", "--brightness", "9"}, 2, "brightness runs from 0 to 4"},
        {{"mouse", "profile", "use", "Nope"}, 2, "no profile named \"Nope\""},
        {{"mouse", "profile", "new", "profile1"}, 2, "exists already"},
        {{"mouse", "profile", "new", "   "}, 2, "blank"},
        {{"mouse", "profile", "delete", "profile1"}, 2, "last profile"},
        {{"mouse", "profile", "import", "/nonexistent/file.json"}, 2, "no profile file"},
        {{"mouse", "profile", "rename", "profile1"}, 2, "takes 2 arguments"},
        {{"mouse", "key", "set", "wing-button", "mouse:back"}, 2, "no key \"wing-button\""},
        {{"mouse", "key", "set", "left-button", "mouse:back"}, 2, "left mouse button must stay"},
        {{"keyboard", "key", "set", "f1", "dpi:up"}, 3, "no DPI"},
        {{"keyboard", "key", "set", "f1", "key:F13"}, 2, "no key \"F13\""},
        {{"mouse", "key", "set", "back-button", "macro:Nope"}, 2, "no macro named"},
        {{"pad", "key", "list"}, 3, "only the keyboard and the mouse"},
    };
    const std::filesystem::path data = home_.Path() / "data";
    const auto before = Snapshot(data);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CtlRun run = Run(c.arguments);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.errorPart), std::string::npos) << run.err;
        // Exactly one newline on stderr means the reason is one line and nothing else was printed
        // there; stdout must stay empty.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    // No refused command may have added or changed any file.
    EXPECT_EQ(Snapshot(data), before);
}

TEST_F(CtlDemo, MouseSettingsReachTheProfileAndTheNextRunReadsThem)
{
    const CtlRun set = Run({"--json", "mouse", "dpi", "set", "2340"});
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.Json()["dpi"].asInt(), 2350); // the mouse takes steps of 50

    const CtlRun get = Run({"--json", "mouse", "dpi", "get"});
    ASSERT_EQ(get.code, 0) << get.err;
    const Json::Value dpi = get.Json();
    EXPECT_EQ(dpi["dpi"].asInt(), 2350);
    // stage counts from 1, so stage - 1 indexes stages; the active stage now holds the new DPI.
    EXPECT_EQ(dpi["stages"][dpi["stage"].asInt() - 1].asInt(), 2350);

    // Three stages are given but five come back, and the stages after the given ones read 0.
    ASSERT_EQ(Run({"mouse", "dpi", "stages", "400,800,1200"}).code, 0);
    const Json::Value stages = Run({"--json", "mouse", "dpi", "get"}).Json()["stages"];
    ASSERT_EQ(stages.size(), 5u);
    EXPECT_EQ(stages[0].asInt(), 400);
    EXPECT_EQ(stages[2].asInt(), 1200);
    EXPECT_EQ(stages[3].asInt(), 0); // switched off

    ASSERT_EQ(Run({"mouse", "rate", "set", "500"}).code, 0);
    EXPECT_EQ(Run({"--json", "mouse", "rate", "get"}).Json()["hz"].asInt(), 500);
    // With no verb, rate defaults to get, and without --json it prints a plain line.
    EXPECT_EQ(Run({"mouse", "rate"}).out, "500 Hz\n");
}

TEST_F(CtlDemo, LightingIsSetByTheEffectsNameAndKeptInTheProfile)
{
    const CtlRun effects = Run({"--json", "pad", "light", "effects"});
    ASSERT_EQ(effects.code, 0) << effects.err;
    bool staticOffered = false;
    // Each effect says whether it takes a colour and a speed; static takes a colour and no speed.
    for (const Json::Value& effect : effects.Json())
        if (effect["effect"].asString() == "static") {
            staticOffered = true;
            EXPECT_TRUE(effect["colour"].asBool());
            EXPECT_FALSE(effect["speed"].asBool());
        }
    ASSERT_TRUE(staticOffered);

    // The effect name is matched without regard to case ("Static") and is read back in lower case.
    ASSERT_EQ(Run({"pad", "light", "set", "Static", "--colour", "12ab34", "--brightness", "3"}).code, 0);
    const Json::Value light = Run({"--json", "pad", "light", "get"}).Json();
    EXPECT_EQ(light["effect"].asString(), "static");
    EXPECT_EQ(light["colour"].asString(), "12ab34");
    EXPECT_EQ(light["brightness"].asInt(), 3);
    EXPECT_FALSE(light["rainbow"].asBool());

    // The keyboard keeps it in its profile document, which the window loads.
    ASSERT_EQ(Run({"keyboard", "light", "set", "static", "--colour", "12ab34"}).code, 0);
    const std::filesystem::path data = home_.Path() / "data";
    bool found = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
        if (entry.path().parent_path().filename() == "keyboard" && entry.path().extension() == ".Json") {
            Json::Value document;
            std::istringstream in(ReadText(entry.path()));
            Json::CharReaderBuilder reader;
            std::string errors;
            ASSERT_TRUE(Json::parseFromStream(reader, in, &document, &errors));
            const Json::Value info = document["Device"][0]["LightInfo"];
            // "12ab34" splits into 0x12, 0xab and 0x34.
            EXPECT_EQ(info["Red"].asInt(), 0x12);
            EXPECT_EQ(info["Green"].asInt(), 0xab);
            EXPECT_EQ(info["Blue"].asInt(), 0x34);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(CtlDemo, ProfilesAreManagedAndTheListFileFollows)
{
    // Profile names in list order, with the active one marked "*".
    const auto list = [this] {
        std::vector<std::string> names;
        for (const Json::Value& profile : Run({"--json", "mouse", "profile", "list"}).Json())
            names.push_back(profile["name"].asString() + (profile["active"].asBool() ? "*" : ""));
        return names;
    };
    ASSERT_EQ(Run({"mouse", "profile", "new", "Games"}).code, 0);
    ASSERT_EQ(Run({"mouse", "profile", "copy", "Games", "Work"}).code, 0);
    ASSERT_EQ(Run({"mouse", "profile", "rename", "Work", "Office"}).code, 0);
    // "office" finds "Office", so use matches names without regard to case.
    ASSERT_EQ(Run({"mouse", "profile", "use", "office"}).code, 0);
    // New profiles come after profile1 in the order they were made; Work, renamed, keeps its place
    // as Office.
    EXPECT_EQ(list(), (std::vector<std::string>{"profile1", "Games", "Office*"}));
    EXPECT_EQ(Run({"--json", "mouse", "profile", "get"}).Json()["name"].asString(), "Office");
    EXPECT_NE(FileUnder(home_.Path() / "data", "mouse", "ProfileList.ini").find("Office"), std::string::npos);

    const std::string file = (home_.Path() / "office.json").string();
    ASSERT_EQ(Run({"mouse", "profile", "export", "Office", file}).code, 0);
    ASSERT_TRUE(std::filesystem::exists(file));
    // Deleting the running profile puts the mouse on another one.
    ASSERT_EQ(Run({"mouse", "profile", "delete", "Office"}).code, 0);
    // Here the mouse lands on Games.
    EXPECT_EQ(list(), (std::vector<std::string>{"profile1", "Games*"}));
    ASSERT_EQ(Run({"mouse", "profile", "import", file}).code, 0);
    // Importing the exported file adds a profile, giving three again.
    EXPECT_EQ(list().size(), 3u);
    ASSERT_EQ(Run({"mouse", "profile", "reset"}).code, 0);
}

TEST_F(CtlDemo, KeysAreNamedAsTheWindowNamesThemAndTakeFunctions)
{
    // Each key must carry all six fields, and back-button must start on its shipped function,
    // mouse:back.
    const CtlRun list = Run({"--json", "mouse", "key", "list"});
    ASSERT_EQ(list.code, 0) << list.err;
    bool backListed = false;
    for (const Json::Value& key : list.Json()) {
        for (const char* field : {"index", "key", "name", "function", "text", "default"})
            EXPECT_TRUE(key.isMember(field)) << field;
        backListed = backListed || (key["key"].asString() == "back-button" && key["function"].asString() == "mouse:back");
    }
    ASSERT_TRUE(backListed) << list.out;

    // The combination reads back in the same words, while default still shows mouse:back.
    ASSERT_EQ(Run({"mouse", "key", "set", "back-button", "ctrl+shift+esc"}).code, 0);
    const Json::Value back = Run({"--json", "mouse", "key", "get", "back-button"}).Json();
    EXPECT_EQ(back["function"].asString(), "ctrl+shift+esc");
    EXPECT_EQ(back["default"].asString(), "mouse:back");
    // "capslock" and "caps-lock" name the same key, and text gives the function's wording from the
    // language file.
    ASSERT_EQ(Run({"keyboard", "key", "set", "capslock", "media:volume-up"}).code, 0);
    EXPECT_EQ(Run({"--json", "keyboard", "key", "get", "caps-lock"}).Json()["text"].asString(), "Volume up");

    ASSERT_EQ(Run({"mouse", "key", "default", "back-button"}).code, 0);
    EXPECT_EQ(Run({"--json", "mouse", "key", "get", "back-button"}).Json()["function"].asString(), "mouse:back");
}

TEST_F(CtlDemo, BashCompletionOffersDevicesNounsVerbsKeysFunctionsAndEffects)
{
    // Sources the packaged completion script and calls its _t47ctl function with COMP_WORDS and
    // COMP_CWORD set as bash sets them for a tab press; COMPREPLY is printed one word per line.
    const std::string completion = std::string(T47_SOURCE_DIR) + "/packaging/linux/completion/t47ctl";
    struct Case
    {
        std::vector<std::string> words; ///< the last is the word being completed
        std::string offered;
    };
    const Case cases[] = {
        {{"--demo", ""}, "mouse"},
        {{"--demo", ""}, "profile"},
        {{"--demo", "mouse", ""}, "dpi"},
        {{"--demo", "mouse", "dpi", ""}, "stages"},
        {{"--demo", "mouse", "key", "set", ""}, "back-button"},
        {{"--demo", "mouse", "key", "set", "back-button", "mouse:b"}, "mouse:back"},
        {{"--demo", "keyboard", "key", "set", "esc", "key:f1"}, "key:f12"},
        {{"--demo", "keyboard", "light", "set", ""}, "breathing"},
        {{"--demo", "mouse", "profile", "use", ""}, "profile1"},
    };
    for (const Case& c : cases) {
        std::string words = "t47ctl";
        for (const std::string& word : c.words)
            words += " " + ShellQuoted(word);
        // COMP_WORDS starts with "t47ctl", so the last given word sits at index words.size(). For
        // example {"--demo", ""} gives three words and COMP_CWORD=2.
        const std::string script = "source " + ShellQuoted(completion) + "; COMP_WORDS=(" + words +
                                   "); COMP_CWORD=" + std::to_string(c.words.size()) +
                                   "; _t47ctl; printf '%s\\n' \"${COMPREPLY[@]}\"";
        const auto outFile = home_.Path() / "completion.txt";
        // T47_BIN_DIR goes first on PATH, so any t47ctl the script runs is the built one, working
        // on this test's home folders.
        const std::string command = "env PATH=" + ShellQuoted(std::string(T47_BIN_DIR)) + ":\"$PATH\" XDG_DATA_HOME=" +
                                    ShellQuoted((home_.Path() / "data").string()) + " XDG_RUNTIME_DIR=" +
                                    ShellQuoted(home_.Path().string()) + " bash -c " + ShellQuoted(script) + " >" +
                                    ShellQuoted(outFile.string()) + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // A newline is put before the output so every offered word, the first included, sits
        // between two newlines; only a whole offered word matches.
        const std::string offered = "\n" + ReadText(outFile);
        EXPECT_NE(offered.find("\n" + c.offered + "\n"), std::string::npos)
            << ::testing::PrintToString(c.words) << " offered:" << offered;
    }
}

TEST_F(CtlDemo, HelpForTheProgramAndEveryNoun)
{
    // Help runs with neither --demo nor a device.
    const CtlRun program = RunCtl(home_, {"--help"});
    EXPECT_EQ(program.code, 0);
    EXPECT_NE(program.out.find("Usage: t47ctl"), std::string::npos);
    // Each noun's help must name the noun and differ from the program's help.
    for (std::string_view noun : ctl::Nouns()) {
        const CtlRun help = RunCtl(home_, {std::string(noun), "--help"});
        EXPECT_EQ(help.code, 0) << noun;
        EXPECT_NE(help.out.find("Usage: t47ctl"), std::string::npos) << noun;
        EXPECT_NE(help.out.find(std::string(noun)), std::string::npos) << noun;
        EXPECT_NE(help.out, program.out) << noun << " has no help of its own";
    }
}

} // namespace
} // namespace t47::test

namespace t47::test {
namespace {

TEST_F(CtlDemo, ReportWritesTheHardwareReportAndRefusesWhatItDoesNotTake)
{
    const std::filesystem::path file = home_.Path() / "report.json";
    // The file name and --probe follow report; the file must then hold JSON.
    const CtlRun run = Run({"report", file.string(), "--probe"});
    ASSERT_EQ(run.code, 0) << run.err;
    Json::Value report;
    ASSERT_TRUE(Json::Reader().parse(ReadText(file), report)) << "the file is JSON";
    EXPECT_FALSE(report["program_version"].asString().empty());
    // At least four nodes, so each simulated device must show up.
    EXPECT_GE(report["hid_nodes"].size(), 4u) << "the four simulated devices' nodes";
    EXPECT_TRUE(report.isMember("probe"));
    // No serials unless asked: each node's serial is null or empty.
    for (const Json::Value& node : report["hid_nodes"])
        EXPECT_TRUE(node["serial"].isNull() || node["serial"].asString().empty()) << "serials only when asked";

    // An unknown option gives code 2 and is named in the error; a device in front of report is
    // refused with 2 as well.
    const CtlRun wrong = Run({"report", "--loud"});
    EXPECT_EQ(wrong.code, 2);
    EXPECT_NE(wrong.err.find("--loud"), std::string::npos) << wrong.err;
    EXPECT_EQ(Run({"keyboard", "report"}).code, 2) << "a report is of the whole machine";
}

} // namespace
} // namespace t47::test
