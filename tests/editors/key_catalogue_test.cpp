// The function catalogue against the values its tables were written from: the keys that follow no
// single standard, the consumer usages, the panel tables, the scroll encodings and key capture's
// scan codes.

#include "profiles/KeyCatalogue.h"
#include "editors/KeyFunctionNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace t47::test {
namespace {

using namespace t47::assign;

// Searches the keyboard table in order and returns the first row whose text id matches. When no
// row matches, it records a non-fatal failure and returns row 0, so the calling test keeps
// running.
size_t RowOf(std::string_view id)
{
    for (size_t row = 0; row < kKeyboardKeys.size(); ++row)
        if (kKeyboardKeys[row].textId == id)
            return row;
    ADD_FAILURE() << "no row " << id;
    return 0;
}

TEST(KeyCatalogue, NationalLayoutKeysCarryTheirOwnCodes)
{
    struct Row
    {
        const char* name;
        uint16_t virtualKey;
        uint8_t usage;
        // A scan value of 0 means the row has no scan code. The test then expects the row to lie
        // past the end of kScanCodes, which covers only a leading run of keyboard rows.
        uint16_t scan; // 0: none
    };
    const Row rows[] = {
        {"K45", 0xE2, 0x64, 0x56},  {"K56", 0xC1, 0x87, 0x73},  {"K14", 0xFF, 0x89, 0x7D},
        {"K107", 0xC2, 0x85, 0x7E}, {"K131", 0xEB, 0x8B, 0x7B}, {"K132", 0xFF, 0x8A, 0x79},
        {"K133", 0xFF, 0x88, 0x70}, {"K150", 0xE9, 0x91, 0x71}, {"K151", 0xFF, 0x90, 0x72},
        {"K42", 0xBF, 0x32, 0},
    };
    for (const Row& expected : rows) {
        // Ids are built by prefix, so "K45" is looked up as "keyboard_key_K45".
        const size_t row = RowOf(std::string("keyboard_key_") + expected.name);
        const KeyboardKey& key = kKeyboardKeys[row];
        EXPECT_EQ(key.virtualKey, expected.virtualKey) << expected.name;
        // These keys are plain keyboard codes: the second field is 0 and the usage sits in the
        // third, so K45 must equal KeyCode{kKeyboard, 0, 0x64}.
        EXPECT_EQ(key.code, (KeyCode{type::kKeyboard, 0, expected.usage})) << expected.name;
        if (expected.scan != 0)
            EXPECT_EQ(kScanCodes.at(row), expected.scan) << expected.name;
        else
            EXPECT_GE(row, kScanCodes.size()) << expected.name;
    }
}

TEST(KeyCatalogue, RowsFollowTheTableOrder)
{
    // Modifiers: bits in list order, Windows' left and right virtual keys.
    const uint16_t modifierKeys[] = {0xA2, 0xA0, 0xA4, 0x5B, 0xA3, 0xA1, 0xA5, 0x5C};
    for (size_t row = 0; row < kModifierCount; ++row) {
        // Row r carries modifier bit 1 << r, so row 3 holds 0x08 and row 7 holds 0x80.
        EXPECT_EQ(kKeyboardKeys[row].code, (KeyCode{type::kKeyboard, static_cast<uint8_t>(1u << row), 0}));
        EXPECT_EQ(kKeyboardKeys[row].virtualKey, modifierKeys[row]);
    }
    EXPECT_EQ(kKeyboardKeys[RowOf("keyboard_key_xiegang")].code.low, 0x31);
    EXPECT_EQ(kKeyboardKeys[RowOf("keyboard_key_<")].code.low, 0x36);
    EXPECT_EQ(kKeyboardKeys[RowOf("keyboard_key_App")].code.low, 0x65);
    EXPECT_EQ(kKeyboardKeys[RowOf("keyboard_key_Num Enter")].virtualKey, 0x101);
    // Every key row 8–113 is a plain keyboard key with a usage of its own.
    std::set<uint8_t> usages;
    // The range is inclusive, so with eight modifiers it holds 114 - 8 = 106 rows. A set of 106
    // usages therefore means no two of these rows share a usage.
    for (size_t row = kModifierCount; row <= 113; ++row) {
        EXPECT_EQ(kKeyboardKeys[row].code.type, type::kKeyboard) << row;
        EXPECT_EQ(kKeyboardKeys[row].code.high, 0) << row;
        usages.insert(kKeyboardKeys[row].code.low);
    }
    EXPECT_EQ(usages.size(), 106u);

    // Rows 114–131: consumer keys, usage low byte first.
    const uint16_t consumer[] = {0x0192, 0x0223, 0x00CD, 0x0221, 0x018A, 0x00E9, 0x00E2, 0x00B7, 0x00EA,
                                 0x022A, 0x0225, 0x0224, 0x00B6, 0x00B5, 0x0194, 0x0227, 0x0226, 0x0183};
    // For example, 0x0192 becomes KeyCode{kConsumer, 0x92, 0x01}, and the eighteen entries fill
    // rows 114 to 131.
    for (size_t i = 0; i < std::size(consumer); ++i)
        EXPECT_EQ(kKeyboardKeys[114 + i].code,
                  (KeyCode{type::kConsumer, static_cast<uint8_t>(consumer[i] & 0xFF),
                           static_cast<uint8_t>(consumer[i] >> 8)}))
            << 114 + i;
    // Row 130 is consumer entry 16, usage 0x0226.
    EXPECT_EQ(kKeyboardKeys[130].textId, "wed_stop");
    // Power, sleep, wake; M1–M5; FN; GM.
    for (size_t i = 0; i < 3; ++i) {
        // Rows 132 to 134 take system bits 0x01, 0x02 and 0x04, with virtual keys 0x103 to 0x105.
        EXPECT_EQ(kKeyboardKeys[132 + i].code, (KeyCode{type::kSystem, static_cast<uint8_t>(1u << i), 0}));
        EXPECT_EQ(kKeyboardKeys[132 + i].virtualKey, 0x103 + i);
    }
    // M1 to M5 sit on rows 135 to 139 as KeyCode{kOnBoardMacro, 0xA2, m}.
    for (uint8_t m = 1; m <= 5; ++m)
        EXPECT_EQ(kKeyboardKeys[134 + m].code, (KeyCode{type::kOnBoardMacro, 0xA2, m}));
    EXPECT_EQ(kKeyboardKeys[140].code, (KeyCode{type::kSpecial, 0x01, 0}));
    EXPECT_EQ(kKeyboardKeys[141].code, (KeyCode{type::kSpecial, 0x1B, 0}));
}

TEST(KeyCatalogue, ScanCodesTellTheTwinKeysApart)
{
    // The set collapses duplicates, so equal sizes show every scan code is distinct.
    std::set<uint16_t> seen(kScanCodes.begin(), kScanCodes.end());
    EXPECT_EQ(seen.size(), kScanCodes.size()) << "two rows share a scan code";
    const std::pair<const char*, uint16_t> twins[] = {
        {"keyboard_key_LCtrl", 0x1D},      {"keyboard_key_RCtrl", 0x11D}, {"keyboard_key_Enter", 0x1C},
        {"keyboard_key_Num Enter", 0x11C}, {"keyboard_key_/", 0x35},      {"keyboard_key_Num /", 0x135},
        {"keyboard_key_Up", 0x148},        {"keyboard_key_Num 8", 0x48},
    };
    for (const auto& [id, scan] : twins) {
        EXPECT_EQ(kScanCodes[RowOf(id)], scan) << id;
        // The lookup takes the low byte plus an extended flag drawn from bit 8. For example, 0x11D
        // becomes (0x1D, true), which finds RCtrl, while 0x1D becomes (0x1D, false), which finds
        // LCtrl.
        EXPECT_EQ(FindScanCodeRow(scan & 0xFF, scan > 0xFF), RowOf(id)) << id;
    }
    EXPECT_FALSE(FindScanCodeRow(0x1D, true) == FindScanCodeRow(0x1D, false));
}

TEST(KeyCatalogue, PanelTablesMatchTheirCombos)
{
    // Mouse rows use type 0x10, and their bits run 0x01, 0x04, 0x02, 0x10, 0x08 rather than in bit
    // order.
    const KeyCode mouse[] = {
        {0x10, 0x01, 0}, {0x10, 0x04, 0}, {0x10, 0x02, 0}, {0x10, 0x10, 0}, {0x10, 0x08, 0}};
    for (size_t i = 0; i < std::size(mouse); ++i)
        EXPECT_EQ(kMouseButtonRows[i].code, mouse[i]);
    for (uint8_t i = 0; i < 3; ++i) {
        // DPI rows count 1 to 3 in the second field, while system rows use bits 1, 2 and 4 under
        // type 0x40.
        EXPECT_EQ(kDpiRows[i].code, (KeyCode{0x13, static_cast<uint8_t>(i + 1), 0}));
        EXPECT_EQ(kSystemRows[i].code, (KeyCode{0x40, static_cast<uint8_t>(1u << i), 0}));
    }
    // These are the same eighteen consumer usages as rows 114 to 131, in another order, split the
    // same way under type 0x30.
    const uint16_t media[] = {0x0183, 0x00CD, 0x00B7, 0x00B6, 0x00B5, 0x00EA, 0x00E9, 0x00E2, 0x0223,
                              0x0227, 0x0226, 0x0224, 0x0225, 0x022A, 0x0221, 0x0194, 0x0192, 0x018A};
    for (size_t i = 0; i < std::size(media); ++i)
        EXPECT_EQ(kMediaRows[i].code,
                  (KeyCode{0x30, static_cast<uint8_t>(media[i] & 0xFF), static_cast<uint8_t>(media[i] >> 8)}))
            << i;
    // Entry 6 is usage 0x00E9.
    EXPECT_EQ(kMediaRows[6].textId, "media_vol_add");
    const uint8_t combination[] = {0x12, 0x11, 0x1D, 0x16, 0x06, 0x1B, 0x19, 0x09, 0x04, 0x2D, 0x2E};
    for (size_t i = 0; i < std::size(combination); ++i)
        EXPECT_EQ(kCombinationRows[i].code, (KeyCode{0x20, 0x01, combination[i]}));
}

TEST(KeyCatalogue, ScrollEncodings)
{
    // A downward wheel count is stored negated in the byte, so 3 becomes 0xFD, while an upward
    // count is stored as is.
    EXPECT_EQ(EncodeWheel({0, 0, 3, true}).low, 0xFD);
    EXPECT_EQ(EncodeWheel({0, 0, 3, false}).low, 3);
    EXPECT_EQ(DecodeWheel({type::kWheel, 0x00, 0xFD}), (ScrollParams{0, 0, 3, true}));
    // Horizontal scroll marks direction with bit 7 instead, so 5 down gives 0x85.
    EXPECT_EQ(EncodeHorizontalScroll({0, 0, 5, true}).low, 0x85);
    EXPECT_EQ(EncodeHorizontalScroll({0, 0, 5, false}).low, 0x05);
    // Delay and speed share the high byte, four bits each; wider values are cut to fit.
    EXPECT_EQ(EncodeWheel({2, 9, 1, false}).high, 0x29);
    // 17 and 16 keep only their low nibbles, 1 and 0, giving 0x10. The count 130 (0x82) keeps its
    // low seven bits, giving 2.
    EXPECT_EQ(EncodeHorizontalScroll({17, 16, 130, false}), (KeyCode{type::kHorizontalScroll, 0x10, 2}));
    // The loop round-trips every count from 0 to 127 in both directions through the wheel
    // encoding.
    for (int count = 0; count <= 127; ++count)
        for (bool down : {false, true}) {
            const ScrollParams wheel{3, 4, count, down};
            const ScrollParams back = DecodeWheel(EncodeWheel(wheel));
            if (down && count == 0)
                EXPECT_EQ(back.count, 128); // −0 is stored as 0x80, which reads as the full count
            else
                EXPECT_EQ(back, wheel);
        }
}

TEST(KeyCatalogue, ModifierButtonsShowBothHands)
{
    const int buttons[] = {1, 2, 3, 4, 1, 2, 3, 4};
    // Left and right modifiers share a button: rows 0–3 and 4–7 both map to buttons 1 to 4.
    for (size_t row = 0; row < kModifierCount; ++row)
        EXPECT_EQ(ModifierButtonOfRow(row), buttons[row]) << row;
    // Mapping back gives the left-hand bit, 1 << (button - 1). Buttons 0 and below give 0.
    EXPECT_EQ(ModifierBitOfButton(0), 0);
    EXPECT_EQ(ModifierBitOfButton(1), 0x01);
    EXPECT_EQ(ModifierBitOfButton(4), 0x08);
    EXPECT_EQ(ModifierBitOfButton(-1), 0);
    // Whether a category is offered depends on the first argument: 1 offers neither DPI nor
    // recoil, while 2 offers recoil.
    EXPECT_FALSE(CategoryOffered(1, category::kDpi));
    EXPECT_FALSE(CategoryOffered(1, category::kRecoil));
    EXPECT_TRUE(CategoryOffered(2, category::kRecoil));
}

TEST(KeyFunctionNames, WordEveryKindOfAssignment)
{
    // The translator returns each id unchanged, so the expected strings are the text ids
    // themselves.
    const Translate ids = [](std::string_view id) { return std::string(id); };
    const std::vector<std::string> macros = {"first", "second"};
    const auto words = [&](KeyCode code) { return DescribeFunction(code, macros, ids); };
    // The second field is read as a modifier mask: 0x11 sets bits 0 and 4, which are rows 0 and 4
    // (LCtrl and RCtrl), followed by usage 0x04.
    EXPECT_EQ(words({0x20, 0x11, 0x04}), "keyboard_key_LCtrl+keyboard_key_RCtrl+keyboard_key_A");
    EXPECT_EQ(words({0x20, 0x02, 0x00}), "keyboard_key_LShift");
    EXPECT_EQ(words({0x00, 0, 0}), "close_text");
    EXPECT_EQ(words({0x30, 0xE9, 0x00}), "media_vol_add");
    EXPECT_EQ(words({0x12, 0x00, 0xFD}), "mouse_key_down_Swing");
    EXPECT_EQ(words({0x71, 1, 3}), "second");
    // Here the result is a fixed text that does not pass through the translator, unlike the ids
    // above.
    EXPECT_EQ(words({0x70, 7, 0}), "关闭"); // a macro that is gone
    EXPECT_EQ(words({0xD0, 0xA2, 5}), "keyboard_key_M5");
    EXPECT_EQ(words({0xA0, 0x1B, 0}), "keyboard_key_GM");
    // An unknown type also falls back to that same fixed text.
    EXPECT_EQ(words({0x99, 1, 2}), "关闭");
    EXPECT_EQ(words({0xB0, 1, 2}), std::nullopt); // carried: the label stays
    EXPECT_EQ(words({0x60, 0, 0}), std::nullopt);
}

} // namespace
} // namespace t47::test
