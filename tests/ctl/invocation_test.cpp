// How t47ctl takes its command line apart: where the device ends and the noun begins, the default
// verbs, and the one-line reasons for wrong usage.

#include "ctl/Invocation.h"
#include "ctl/LanguageText.h"

#include <gtest/gtest.h>

namespace t47::test {
namespace {

// One expected reading of a command line; when ok is false only errorPart is checked, and it need
// only appear somewhere inside the error, so the other fields stay empty.
struct ParseCase
{
    std::vector<std::string> arguments;
    bool ok;
    std::string device, noun, verb;
    std::vector<std::string> args;
    std::string errorPart;
};

TEST(Invocation, TakesTheCommandLineApart)
{
    // The cases cover the default verbs (a bare "dpi" becomes "get", and "2 profile" becomes
    // "list"), and "--json" is taken out wherever it stands. Options after the verb are kept as
    // args, and "--" ends option reading, so the "--json" after it is an argument.
    const ParseCase cases[] = {
        {{"list"}, true, "", "list", "", {}, ""},
        {{"--json", "list"}, true, "", "list", "", {}, ""},
        {{"mouse", "dpi", "set", "1600"}, true, "mouse", "dpi", "set", {"1600"}, ""},
        {{"mouse", "dpi", "set", "1600", "--json"}, true, "mouse", "dpi", "set", {"1600"}, ""},
        {{"dpi"}, true, "", "dpi", "get", {}, ""},
        {{"2", "profile"}, true, "2", "profile", "list", {}, ""},
        {{"keyboard", "light", "set", "static", "--colour", "ff0000"}, true, "keyboard", "light", "set",
         {"static", "--colour", "ff0000"}, ""},
        {{"mouse", "profile", "use", "--", "--json"}, true, "mouse", "profile", "use", {"--json"}, ""},
        {{}, false, "", "", "", {}, "no command"},
        {{"mouse"}, false, "", "", "", {}, "no command given after \"mouse\""},
        {{"mouse", "fly"}, false, "", "", "", {}, "unknown command \"fly\""},
        {{"mouse", "dpi", "spin"}, false, "", "", "", {}, "unknown verb \"spin\" for dpi"},
        {{"--frobnicate", "list"}, false, "", "", "", {}, "unknown option --frobnicate"},
        {{"mouse", "list"}, false, "", "", "", {}, "\"list\" takes no device"},
    };
    for (const ParseCase& c : cases) {
        const ctl::Parsed parsed = ctl::ParseCommandLine(c.arguments);
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // ASSERT ends the whole test at the first case whose success differs, because the checks
        // below dereference the optional invocation.
        ASSERT_EQ(parsed.invocation.has_value(), c.ok) << parsed.error;
        if (!c.ok) {
            EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos) << parsed.error;
            // A refusal must be a single line; the process tests count exactly one newline on
            // stderr.
            EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
            continue;
        }
        EXPECT_EQ(parsed.invocation->device, c.device);
        EXPECT_EQ(parsed.invocation->noun, c.noun);
        EXPECT_EQ(parsed.invocation->verb, c.verb);
        EXPECT_EQ(parsed.invocation->args, c.args);
    }
}

TEST(Invocation, HelpNeedsNoCommand)
{
    // Help is taken both as an option and as a noun, before or after another noun, with no device
    // or verb given.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"help"}, {"profile", "--help"}, {"help", "profile"}}) {
        const ctl::Parsed parsed = ctl::ParseCommandLine(arguments);
        ASSERT_TRUE(parsed.invocation) << parsed.error;
        EXPECT_TRUE(parsed.invocation->help);
    }
    // "help profile" keeps the noun, so that the help can be for that noun.
    EXPECT_EQ(ctl::ParseCommandLine({"help", "profile"}).invocation->noun, "profile");
}

TEST(LanguageText, ReadsTheWindowsWordsAndMakesThemCommandWords)
{
    // The last Text element is never closed, so it must be dropped rather than read to the end of
    // input; "&amp;" comes back as "&".
    const ctl::LanguageText language = ctl::LanguageText::Parse(
        "<Language><Text id=\"a\">Colour cycle</Text>\n<Text id=\"b\">Fish &amp; chips</Text><Text id=\"cut\">no end");
    EXPECT_EQ(language.Text("a"), "Colour cycle");
    EXPECT_EQ(language.Text("b"), "Fish & chips");
    EXPECT_FALSE(language.Has("cut"));
    // An id with no text gives back the id itself.
    EXPECT_EQ(language.Text("missing"), "missing");
    // WordOf lowercases the text and joins its words with hyphens; a hyphen already in the text
    // stays a single hyphen.
    EXPECT_EQ(ctl::WordOf("Colour cycle"), "colour-cycle");
    EXPECT_EQ(ctl::WordOf("Four-colour flash"), "four-colour-flash");
}

} // namespace
} // namespace t47::test
