// The words of key functions: each example of the grammar gives the function the key panel would,
// every function of the panel's tables reads back from the words t47ctl prints for it, and wrong
// words are refused naming what was wrong.

#include "ctl/KeyFunction.h"
#include "profiles/KeyCatalogue.h"
#include "profiles/AppFolders.h"

#include <gtest/gtest.h>

namespace t47::test {
namespace {

namespace type = assign::type;

// Loads the shipped English text file before each test, because key names and their command words
// are read from it. The ASSERT checks that the file was read by asking for a key that must be in
// it.
class KeyFunctionTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        language_ = ctl::LanguageText::Load(std::filesystem::path(T47_SOURCE_DIR) / "data" / "skin" / "lan_en.xml");
        ASSERT_TRUE(language_.Has("keyboard_key_Esc"));
    }
    ctl::LanguageText language_;
    // "macro:build wall" gives 1, the position of "Build Wall" in this list, so macro words are
    // matched against these names without regard to case.
    const std::vector<std::string> macros_ = {"Reload", "Build Wall"};
};

TEST_F(KeyFunctionTest, GrammarExamplesGiveThePanelsFunctions)
{
    // Modifiers combine as bits: ctrl alone gives 0x01, ctrl+alt gives 0x05, and so ctrl+shift
    // gives 0x03. Key names ignore case and hyphens (F5 and f5, page-up and PageUp), and a bare
    // key needs no "key:" prefix. recoil:4 gives 3, one less than the word.
    const std::pair<std::string, KeyCode> cases[] = {
        {"disabled", {type::kDisabled, 0, 0}},
        {"key:F5", {type::kKeyboard, 0, 0x3E}},
        {"f5", {type::kKeyboard, 0, 0x3E}},
        {"key:page-up", {type::kKeyboard, 0, 0x4B}},
        {"key:PageUp", {type::kKeyboard, 0, 0x4B}},
        {"ctrl+shift+esc", {type::kKeyboard, 0x03, 0x29}},
        {"rctrl+a", {type::kKeyboard, 0x10, 0x04}},
        {"ctrl+alt", {type::kKeyboard, 0x05, 0}},
        {"ctrl+num-+", {type::kKeyboard, 0x01, 0x57}},
        {"media:play/pause", {type::kConsumer, 0xCD, 0x00}},
        {"media:volume-up", {type::kConsumer, 0xE9, 0x00}},
        {"mouse:back", {type::kMouseButton, 0x08, 0}},
        {"mouse:Left", {type::kMouseButton, 0x01, 0}},
        {"dpi:up", {type::kDpi, 1, 0}},
        {"dpi:cycle", {type::kDpi, 3, 0}},
        {"system:wake-up", {type::kSystem, 0x04, 0}},
        {"macro:build wall", {type::kMacro, 1, 0}},
        {"recoil:4", {type::kRecoil, 3, 0}},
    };
    for (const auto& [text, code] : cases) {
        const ctl::ParsedFunction parsed = ctl::ParseFunction(text, macros_, language_);
        // ASSERT, not EXPECT, because the next line dereferences the code, which is empty after a
        // failed parse.
        ASSERT_TRUE(parsed.code) << text << ": " << parsed.error;
        EXPECT_EQ(*parsed.code, code) << text;
    }
}

TEST_F(KeyFunctionTest, WrongWordsAreRefusedNamingWhatWasWrong)
{
    // Each error must name the wrong word. A modifier may join only an ordinary key, so a prefixed
    // kind ("ctrl+key") or a media key is refused. Recoil refuses both 0 and 5.
    const std::pair<std::string, std::string> cases[] = {
        {"key:F13", "no key \"F13\""},
        {"hyper+a", "\"hyper\" is no modifier"},
        {"ctrl+mouse", "no key \"mouse\""},
        {"ctrl+key:a", "unknown kind of function \"ctrl+key\""},
        {"ctrl+play/pause", "only an ordinary key"},
        {"mouse:sideways", "unknown mouse function \"sideways\""},
        {"dpi:max", "unknown dpi function"},
        {"macro:Nope", "no macro named \"Nope\""},
        {"recoil:5", "unknown recoil function"},
        {"recoil:0", "unknown recoil function"},
        {"laser:on", "unknown kind of function \"laser\""},
        {"", "no function"},
    };
    for (const auto& [text, errorPart] : cases) {
        const ctl::ParsedFunction parsed = ctl::ParseFunction(text, macros_, language_);
        EXPECT_FALSE(parsed.code) << text;
        EXPECT_NE(parsed.error.find(errorPart), std::string::npos) << text << ": " << parsed.error;
    }
}

TEST_F(KeyFunctionTest, EveryFunctionOfThePanelsTablesReadsBackFromItsWords)
{
    // Collects what the panel can offer: from the keyboard table only functions of the keyboard,
    // consumer and system types, then every row of the mouse, DPI, media, system and combination
    // tables.
    std::vector<KeyCode> codes;
    for (const assign::KeyboardKey& key : assign::kKeyboardKeys)
        if (key.code.type == type::kKeyboard || key.code.type == type::kConsumer || key.code.type == type::kSystem)
            codes.push_back(key.code);
    for (const assign::NamedCode& row : assign::kMouseButtonRows)
        codes.push_back(row.code);
    for (const assign::NamedCode& row : assign::kDpiRows)
        codes.push_back(row.code);
    for (const assign::NamedCode& row : assign::kMediaRows)
        codes.push_back(row.code);
    for (const assign::NamedCode& row : assign::kSystemRows)
        codes.push_back(row.code);
    for (const assign::NamedCode& row : assign::kCombinationRows)
        codes.push_back(row.code);
    // Added by hand so these kinds are round-tripped too: a modifier pair that the tables do not
    // hold, the first macro, and a recoil value.
    codes.push_back({type::kKeyboard, 0x22, 0x2C}); // Shift on both hands with Space
    codes.push_back({type::kMacro, 0, 0});
    codes.push_back({type::kRecoil, 2, 0});
    // Round trip: the words printed for each code must parse back to exactly that code.
    for (const KeyCode& code : codes) {
        const std::string words = ctl::FunctionWords(code, macros_, language_);
        const ctl::ParsedFunction parsed = ctl::ParseFunction(words, macros_, language_);
        ASSERT_TRUE(parsed.code) << words << ": " << parsed.error;
        EXPECT_EQ(*parsed.code, code) << words;
    }
    // A function the words do not cover is printed as its bytes, never as another function.
    EXPECT_EQ(ctl::FunctionWords({0x16, 0x90, 0x01}, macros_, language_), "code:169001");
}

} // namespace
} // namespace t47::test
