// The report-descriptor parser against the caps the Windows HID parser computed for real
// devices, and on small descriptors that isolate one rule each.

#include "tests/TestPaths.h"
#include "transport/HidReportDescriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace t47 {
namespace {

namespace fs = std::filesystem;

// Opens in binary so the dump's bytes, including any CR before LF, reach Lines unchanged.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits on '\n' and drops one trailing '\r' per line, so CRLF and LF dumps tokenize alike; a last
// line without a newline is kept, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Whitespace and commas both separate tokens, so "0x05, 0x01," gives "0x05" and "0x01"; runs of
// separators never produce empty tokens.
std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> tokens;
    std::string token;
    for (char c : line) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty())
        tokens.push_back(token);
    return tokens;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Exactly two hex digits: "a1" passes, while "0xA1", "A" and "A1B" do not.
bool IsHexPair(const std::string& token)
{
    return token.size() == 2 && std::isxdigit(static_cast<unsigned char>(token[0])) &&
           std::isxdigit(static_cast<unsigned char>(token[1]));
}

// A C byte literal such as "0xA1" or "0Xa1"; its last two characters must form a hex pair.
bool IsCHexByte(const std::string& token)
{
    return token.size() == 4 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X') &&
           IsHexPair(token.substr(2));
}

// Callers pass only tokens that passed IsHexPair, so the value always fits in a byte.
uint8_t HexByte(const std::string& pair)
{
    return static_cast<uint8_t>(std::stoul(pair, nullptr, 16));
}

// Tokens that are not hex pairs, such as labels or counts mixed into a line, are dropped.
void AppendHexPairs(const std::vector<std::string>& tokens, std::vector<uint8_t>& bytes)
{
    for (const std::string& token : tokens)
        if (IsHexPair(token))
            bytes.push_back(HexByte(token));
}

/// The descriptor bytes of a text dump. The dumps come from several tools: hid-decode ("R:"
/// line), the macOS USB prober ("Raw Descriptor (hex)"), mac-hid-dump ("DESCRIPTOR:" block), C
/// arrays, bare hex lines and item lines that end in their bytes. A "Parser output" section is
/// a re-decoding of part of the descriptor and is left out.
std::vector<uint8_t> DescriptorFromDump(const std::string& text)
{
    const std::vector<std::string> lines = Lines(text);
    std::vector<uint8_t> bytes;
    for (const std::string& line : lines) {
        // The first "R:" line wins and nothing else in the dump is read.
        if (line.rfind("R:", 0) == 0) {
            std::vector<std::string> tokens = Tokens(line.substr(2));
            // Assumes the line holds at least one token after "R:".
            tokens.erase(tokens.begin()); // the byte count
            AppendHexPairs(tokens, bytes);
            return bytes;
        }
    }
    // Every prober line contributes, taking the bytes after the first colon that follows the
    // marker.
    for (const std::string& line : lines) {
        const size_t raw = line.find("Raw Descriptor (hex)");
        if (raw != std::string::npos)
            AppendHexPairs(Tokens(line.substr(line.find(':', raw) + 1)), bytes);
    }
    // Falls through to the next format only when no prober line yielded bytes.
    if (!bytes.empty())
        return bytes;
    // Only the first "DESCRIPTOR:" block is read, from the next line up to the first line that
    // contains "bytes)".
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("DESCRIPTOR:") == std::string::npos)
            continue;
        for (size_t j = i + 1; j < lines.size() && lines[j].find("bytes)") == std::string::npos; ++j)
            AppendHexPairs(Tokens(lines[j]), bytes);
        return bytes;
    }
    // Fallback for C arrays, bare hex lines and item lines; reading stops at a "parser output"
    // heading in any letter case.
    for (const std::string& full : lines) {
        if (Lower(full).find("parser output") != std::string::npos)
            break;
        // Cuts "//" comments so hex-looking words in them are not read as bytes.
        const std::string line = full.substr(0, full.find("//"));
        const std::vector<std::string> tokens = Tokens(line);
        // A line with any "0x.." token counts as a C array, and bare pairs on that line are
        // ignored.
        bool cArray = false;
        for (const std::string& token : tokens) {
            if (IsCHexByte(token)) {
                bytes.push_back(HexByte(token.substr(2)));
                cArray = true;
            }
        }
        if (cArray)
            continue;
        // Otherwise only the trailing run of pairs counts: "Usage Page (Generic Desktop) 05 01"
        // yields 05 01, while a pair in the middle of the text is skipped.
        size_t first = tokens.size();
        while (first > 0 && IsHexPair(tokens[first - 1]))
            --first;
        AppendHexPairs(std::vector<std::string>(tokens.begin() + static_cast<long>(first), tokens.end()),
                       bytes);
    }
    return bytes;
}

/// One capability of the Windows parser's dump; button and value caps share the list.
struct WindowsCap
{
    // Field names after the "pp_data->cap[N]->" prefix, mapped to their raw text values.
    std::map<std::string, std::string> fields;

    // A missing key gives -1, which never equals a flag of 1. Base 0 reads "0x1A" as hex and "26"
    // as decimal, and text that is not a number throws.
    long Number(const std::string& key) const
    {
        const auto it = fields.find(key);
        if (it == fields.end())
            return -1;
        return std::stol(it->second, nullptr, 0);
    }
    bool IsButton() const { return Number("IsButtonCap") == 1; }
    bool IsRange() const { return Number("IsRange") == 1; }
};

// The header fields of one Windows dump and its shared cap list.
struct WindowsCollection
{
    std::map<std::string, std::string> fields; ///< pp_data-> and dev-> fields, without the prefix
    // Indexed by the number in "cap[N]"; numbers never seen leave default, empty caps.
    std::vector<WindowsCap> caps;

    // Unlike WindowsCap::Number, a missing key throws from at(), which fails the test.
    long Number(const std::string& key) const { return std::stol(fields.at(key), nullptr, 0); }
    // Each report type owns the half-open slice [FirstCap, LastCap) of the shared list; for
    // example, FirstCap 2 and LastCap 5 give caps 2, 3 and 4.
    std::vector<WindowsCap> CapsOfType(int type) const
    {
        const std::string info = "caps_info[" + std::to_string(type) + "]->";
        const long first = Number(info + "FirstCap");
        const long last = Number(info + "LastCap");
        return std::vector<WindowsCap>(caps.begin() + first, caps.begin() + last);
    }
};

// Strips spaces, tabs and double quotes from both ends, so quoted paths lose their quotes; a value
// made only of these gives an empty string.
std::string Trim(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t\"");
    const size_t end = text.find_last_not_of(" \t\"");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// Each "key = value" line is sorted by its prefix; lines without '=' and unknown keys are skipped.
WindowsCollection ReadWindowsCaps(const std::string& text)
{
    WindowsCollection collection;
    for (const std::string& line : Lines(text)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        if (key.rfind("pp_data->cap[", 0) == 0) {
            const size_t close = key.find(']');
            // 13 is the length of "pp_data->cap[", so this reads the digits up to ']'.
            const size_t index = std::stoul(key.substr(13, close - 13));
            // The list grows to the highest index seen, so caps may appear in any order in the
            // dump.
            if (collection.caps.size() <= index)
                collection.caps.resize(index + 1);
            // close + 3 steps over "]->" to the field name.
            std::string field = key.substr(close + 3);
            // Nested "pp_cap->" fields are not compared and are left out.
            if (field.rfind("pp_cap->", 0) == 0)
                continue;
            collection.caps[index].fields[field] = value;
        } else if (key.rfind("pp_data->", 0) == 0) {
            // The 9-character "pp_data->" and the 5-character "dev->" prefixes are cut, so both
            // kinds of field share one map and a later duplicate key overwrites an earlier one.
            collection.fields[key.substr(9)] = value;
        } else if (key.rfind("dev->", 0) == 0) {
            collection.fields[key.substr(5)] = value;
        }
    }
    return collection;
}

/// The 1-based collection number in a Windows device path ("&colNN"); 0 when absent.
size_t CollectionNumber(const std::string& path)
{
    const std::string lower = Lower(path);
    const size_t at = lower.find("&col");
    // Two characters read as hex, so "&col0A" gives 10.
    return at == std::string::npos ? 0 : std::stoul(lower.substr(at + 4, 2), nullptr, 16);
}

// The collection number from the path is used only when its usage page and usage agree; otherwise
// the first collection with that pair is taken, and the result is null when none matches.
const HidCollectionCaps* PickCollection(const HidDescriptorParse& parse, const WindowsCollection& windows)
{
    const auto usagePage = static_cast<uint16_t>(windows.Number("UsagePage"));
    const auto usage = static_cast<uint16_t>(windows.Number("Usage"));
    const size_t number = CollectionNumber(windows.fields.at("path"));
    if (number > 0 && number <= parse.collections.size()) {
        const HidCollectionCaps& byPath = parse.collections[number - 1];
        if (byPath.usagePage == usagePage && byPath.usage == usage)
            return &byPath;
    }
    for (const HidCollectionCaps& collection : parse.collections)
        if (collection.usagePage == usagePage && collection.usage == usage)
            return &collection;
    return nullptr;
}

// Absolute bit offset in the report; for example, BytePosition 2 and BitPosition 3 give 19.
long BitPosition(const WindowsCap& cap)
{
    return cap.Number("BytePosition") * 8 + cap.Number("BitPosition");
}

// A template, because button and value caps share these member names.
template <typename Caps> void ExpectCommonFields(const Caps& ours, const WindowsCap& windows)
{
    const std::string prefix = windows.IsRange() ? "Range." : "NotRange.";
    EXPECT_EQ(ours.usagePage, windows.Number("UsagePage"));
    EXPECT_EQ(ours.reportId, windows.Number("ReportID"));
    EXPECT_EQ(ours.isRange, windows.IsRange());
    // Range caps compare both ends of the usage and data-index ranges; a non-range cap keeps its
    // single usage and index in the min fields.
    if (windows.IsRange()) {
        EXPECT_EQ(ours.usageMin, windows.Number("Range.UsageMin"));
        EXPECT_EQ(ours.usageMax, windows.Number("Range.UsageMax"));
        EXPECT_EQ(ours.dataIndexMin, windows.Number("Range.DataIndexMin"));
        EXPECT_EQ(ours.dataIndexMax, windows.Number("Range.DataIndexMax"));
    } else {
        EXPECT_EQ(ours.usageMin, windows.Number("NotRange.Usage"));
        EXPECT_EQ(ours.dataIndexMin, windows.Number("NotRange.DataIndex"));
    }
    EXPECT_EQ(ours.reportCount, windows.Number("ReportCount"));
    EXPECT_EQ(ours.bitSize, windows.Number("BitSize"));
    EXPECT_EQ(ours.bitPosition, BitPosition(windows));
    EXPECT_EQ(ours.bitField, windows.Number("BitField"));
    EXPECT_EQ(ours.linkCollection, windows.Number("LinkCollection"));
    EXPECT_EQ(ours.linkUsagePage, windows.Number("LinkUsagePage"));
    EXPECT_EQ(ours.linkUsage, windows.Number("LinkUsage"));
    EXPECT_EQ(ours.isAbsolute, windows.Number("IsAbsolute") == 1);
}

// Button logical extents live under "Button." keys, value fields under "NotButton.".
void ExpectButtonCap(const HidButtonCaps& ours, const WindowsCap& windows)
{
    ExpectCommonFields(ours, windows);
    EXPECT_EQ(ours.logicalMin, windows.Number("Button.LogicalMin"));
    EXPECT_EQ(ours.logicalMax, windows.Number("Button.LogicalMax"));
}

void ExpectValueCap(const HidValueCaps& ours, const WindowsCap& windows)
{
    ExpectCommonFields(ours, windows);
    EXPECT_EQ(ours.hasNull, windows.Number("NotButton.HasNull") == 1);
    EXPECT_EQ(ours.logicalMin, windows.Number("NotButton.LogicalMin"));
    EXPECT_EQ(ours.logicalMax, windows.Number("NotButton.LogicalMax"));
    EXPECT_EQ(ours.physicalMin, windows.Number("NotButton.PhysicalMin"));
    EXPECT_EQ(ours.physicalMax, windows.Number("NotButton.PhysicalMax"));
    // The cast makes the comparison between unsigned 32-bit values, matching the parsed fields.
    EXPECT_EQ(ours.units, static_cast<uint32_t>(windows.Number("Units")));
    EXPECT_EQ(ours.unitsExp, static_cast<uint32_t>(windows.Number("UnitsExp")));
}

fs::path WindowsCapsFolder()
{
    return test::SharedFixtures() / "hid-windows-caps";
}

// One case per ".pp_data" file, named by its stem. Sorting gives the instances a stable order, and
// a missing folder gives no cases.
std::vector<std::string> WindowsCases()
{
    std::vector<std::string> names;
    if (!fs::is_directory(WindowsCapsFolder()))
        return names;
    for (const fs::directory_entry& entry : fs::directory_iterator(WindowsCapsFolder()))
        if (entry.path().extension() == ".pp_data")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each case is a pair of files: name.pp_data with the Windows caps and name_real.rpt_desc with the
// descriptor dump.
WindowsCollection WindowsCapsOf(const std::string& name)
{
    return ReadWindowsCaps(ReadText(WindowsCapsFolder() / (name + ".pp_data")));
}

std::vector<uint8_t> DumpedDescriptorOf(const std::string& name)
{
    return DescriptorFromDump(ReadText(WindowsCapsFolder() / (name + "_real.rpt_desc")));
}

/// The interface part of a Windows device path, collection number left out.
std::string InterfaceKey(const std::string& path)
{
    // Keeps the lowercased path up to its second '#'.
    std::string key = Lower(path.substr(0, path.find('#', path.find('#') + 1)));
    const size_t col = key.find("&col");
    // Erases "&col" and its two digits, so paths for col01 and col02 of one interface give the
    // same key.
    if (col != std::string::npos)
        key.erase(col, 6);
    return key;
}

/// The descriptor of the case's whole interface. Some dumps hold only their own collection;
/// the interface's descriptor is then its collections' dumps in collection order, so that
/// global items reach later collections as they do on the device.
std::vector<uint8_t> InterfaceDescriptorOf(const std::string& name, const WindowsCollection& windows)
{
    std::vector<uint8_t> own = DumpedDescriptorOf(name);
    const size_t number = CollectionNumber(windows.fields.at("path"));
    const HidDescriptorParse parse = ParseHidReportDescriptor(own);
    // The own dump is kept when the case is the first collection, when it does not parse, or when
    // it already holds at least as many collections as the case's number.
    if (number <= 1 || !parse.ok || parse.collections.size() >= number)
        return own;

    // Ordered by collection number. Every case's pp_data is read, and this case's own path has the
    // same key, so the map is never empty.
    std::map<size_t, std::string> partsByNumber;
    const std::string key = InterfaceKey(windows.fields.at("path"));
    for (const std::string& other : WindowsCases()) {
        const std::string path = WindowsCapsOf(other).fields.at("path");
        if (InterfaceKey(path) == key)
            partsByNumber[CollectionNumber(path)] = other;
    }
    std::vector<uint8_t> whole;
    // Concatenation stops at the first gap; for example, parts 1, 2 and 4 give only 1 and 2.
    for (size_t part = 1; partsByNumber.count(part) != 0; ++part) {
        const std::vector<uint8_t> bytes = DumpedDescriptorOf(partsByNumber[part]);
        whole.insert(whole.end(), bytes.begin(), bytes.end());
    }
    // The joined bytes are used only when the highest collection number found reaches this case's
    // number.
    return partsByNumber.rbegin()->first >= number ? whole : own;
}

// Parameterised by case name, as listed by WindowsCases.
class HidWindowsCapsTest : public ::testing::TestWithParam<std::string>
{
};
// Without fixtures, ValuesIn gets an empty list; this keeps gtest from failing on an
// uninstantiated suite.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HidWindowsCapsTest);

TEST_P(HidWindowsCapsTest, MatchesTheWindowsParser)
{
    // The Windows caps decide which collection of the parse is compared.
    const WindowsCollection windows = WindowsCapsOf(GetParam());
    const HidDescriptorParse parse = ParseHidReportDescriptor(InterfaceDescriptorOf(GetParam(), windows));
    // ASSERT ends the case here, since nothing below means anything without a parse.
    ASSERT_TRUE(parse.ok) << parse.error;
    const HidCollectionCaps* ours = PickCollection(parse, windows);
    ASSERT_NE(ours, nullptr) << "no top-level collection with that usage";

    EXPECT_EQ(ours->usagePage, windows.Number("UsagePage"));
    EXPECT_EQ(ours->usage, windows.Number("Usage"));
    EXPECT_EQ(ours->numberLinkCollectionNodes, windows.Number("NumberLinkCollectionNodes"));
    constexpr const char* kTypeNames[kHidReportTypeCount] = {"input", "output", "feature"};
    for (int t = 0; t < kHidReportTypeCount; ++t) {
        SCOPED_TRACE(kTypeNames[t]);
        EXPECT_EQ(ours->reportByteLength[t],
                  windows.Number("caps_info[" + std::to_string(t) + "]->ReportByteLength"));
        std::vector<WindowsCap> buttons;
        std::vector<WindowsCap> values;
        // Splits the type's slice into buttons and values, keeping the Windows order, so caps are
        // compared by position.
        for (const WindowsCap& cap : windows.CapsOfType(t))
            (cap.IsButton() ? buttons : values).push_back(cap);
        // ASSERT so the indexed loops below stay in bounds of both lists.
        ASSERT_EQ(ours->buttonCaps[t].size(), buttons.size());
        ASSERT_EQ(ours->valueCaps[t].size(), values.size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            SCOPED_TRACE("button cap " + std::to_string(i));
            ExpectButtonCap(ours->buttonCaps[t][i], buttons[i]);
        }
        for (size_t i = 0; i < values.size(); ++i) {
            SCOPED_TRACE("value cap " + std::to_string(i));
            ExpectValueCap(ours->valueCaps[t][i], values[i]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RealDevices, HidWindowsCapsTest, ::testing::ValuesIn(WindowsCases()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Test names become "Device_" plus the file stem.
                             return "Device_" + info.param;
                         });

// Makes a missing folder show as a skip; an existing but empty folder fails.
TEST(HidWindowsCapsFixtures, ArePresent)
{
    if (!fs::is_directory(WindowsCapsFolder()))
        GTEST_SKIP() << "no fixtures at " << WindowsCapsFolder();
    EXPECT_FALSE(WindowsCases().empty());
}

// Small descriptors, one rule each; they run without the shared fixtures.

HidDescriptorParse Parse(std::vector<uint8_t> bytes)
{
    // Takes the bytes by value so tests can pass brace lists directly.
    return ParseHidReportDescriptor(bytes);
}

// A mouse whose wheel follows X and Y pushed and popped around them.
const std::vector<uint8_t> kPushPopMouse = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01,                         // Generic Desktop, Mouse, Application
    0x75, 0x08, 0x95, 0x01, 0x15, 0x81, 0x25, 0x7F,             // 8 bits x 1, -127..127
    0xA4,                                                       // Push
    0x75, 0x10, 0x95, 0x02, 0x16, 0x00, 0x80, 0x26, 0xFF, 0x7F, // 16 bits x 2, -32768..32767
    0x09, 0x30, 0x09, 0x31, 0x81, 0x06,                         // X, Y: Input (Data,Var,Rel)
    0xB4,                                                       // Pop
    0x09, 0x38, 0x81, 0x06,                                     // Wheel: Input (Data,Var,Rel)
    0xC0};

TEST(HidReportDescriptorRules, PopRestoresTheGlobalsPushed)
{
    const HidDescriptorParse parse = Parse(kPushPopMouse);
    ASSERT_TRUE(parse.ok) << parse.error;
    const HidCollectionCaps& mouse = parse.collections.at(0);
    // One byte for the report ID slot, two 16-bit fields for X and Y, and one byte for the wheel
    // after Pop.
    EXPECT_EQ(mouse.ReportByteLength(HidReportType::Input), 1 + 4 + 1);
    // ID 0 stands for a descriptor that declares no report IDs.
    EXPECT_EQ(mouse.ReportIds(HidReportType::Input), std::vector<uint8_t>{0});
    const std::vector<HidValueCaps>& values = mouse.ValueCaps(HidReportType::Input);
    ASSERT_EQ(values.size(), 3u);
    // X and Y listed last usage first, each one field of 16 bits; the wheel back at 8 bits.
    EXPECT_EQ(values[0].usageMin, 0x31);
    // Positions count the report ID byte, so X starts at bit 8, Y at 24 and the wheel at 8 + 32 =
    // 40.
    EXPECT_EQ(values[0].bitPosition, 8 + 16);
    EXPECT_EQ(values[1].usageMin, 0x30);
    EXPECT_EQ(values[1].bitPosition, 8);
    EXPECT_EQ(values[1].logicalMin, -32768);
    EXPECT_EQ(values[2].usageMin, 0x38);
    EXPECT_EQ(values[2].bitSize, 8);
    EXPECT_EQ(values[2].reportCount, 1);
    EXPECT_EQ(values[2].bitPosition, 8 + 32);
    EXPECT_EQ(values[2].logicalMin, -127);
    // X and Y took data indices 0 and 1 before the wheel.
    EXPECT_EQ(values[2].dataIndexMin, 2);
}

TEST(HidReportDescriptorRules, LongItemsAreSteppedOver)
{
    std::vector<uint8_t> withLongItem = kPushPopMouse;
    // 0xFE opens a long item of 3 data bytes with tag 0xF0; read as short items, those bytes would
    // be an Input and an End Collection.
    const std::vector<uint8_t> longItem = {0xFE, 0x03, 0xF0, 0x81, 0x02, 0xC0}; // data looks like items
    // Offset 6 is just after the Collection item, inside the mouse.
    withLongItem.insert(withLongItem.begin() + 6, longItem.begin(), longItem.end());
    // The unmodified mouse gives the expected usages and positions.
    const HidDescriptorParse plain = Parse(kPushPopMouse);
    const HidDescriptorParse parse = Parse(withLongItem);
    ASSERT_TRUE(parse.ok) << parse.error;
    ASSERT_EQ(parse.collections.size(), 1u);
    const auto& expected = plain.collections[0].ValueCaps(HidReportType::Input);
    const auto& values = parse.collections[0].ValueCaps(HidReportType::Input);
    ASSERT_EQ(values.size(), expected.size());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].usageMin, expected[i].usageMin);
        EXPECT_EQ(values[i].bitPosition, expected[i].bitPosition);
    }
}

TEST(HidReportDescriptorRules, ExtendedUsageCarriesItsOwnPage)
{
    const HidDescriptorParse parse =
        Parse({0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, //
               0x0B, 0x38, 0x02, 0x0C, 0x00,       // Usage (Consumer: AC Pan), 32 bits
               0x09, 0x38,                         // Usage (Wheel) on the current page
               0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x02, 0x81, 0x06, 0xC0});
    ASSERT_TRUE(parse.ok) << parse.error;
    const auto& values = parse.collections.at(0).ValueCaps(HidReportType::Input);
    ASSERT_EQ(values.size(), 2u);
    // Listed last usage first: the Wheel comes first on the page in force, while the 32-bit usage
    // keeps its own page and fills the first field at bit 8.
    EXPECT_EQ(values[0].usagePage, 0x01);
    EXPECT_EQ(values[0].usageMin, 0x38);
    EXPECT_EQ(values[1].usagePage, 0x0C);
    EXPECT_EQ(values[1].usageMin, 0x238);
    EXPECT_EQ(values[1].bitPosition, 8);
}

TEST(HidReportDescriptorRules, DelimitedSetOffersItsFirstUsage)
{
    const HidDescriptorParse parse =
        Parse({0x05, 0x01, 0x09, 0x02, 0xA1, 0x01,             //
               0xA9, 0x01, 0x09, 0x30, 0x09, 0x33, 0xA9, 0x00, // Delimiter set: X, or else Rx
               0x09, 0x31,                                     // Y
               0x15, 0x00, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0xC0});
    ASSERT_TRUE(parse.ok) << parse.error;
    const auto& values = parse.collections.at(0).ValueCaps(HidReportType::Input);
    ASSERT_EQ(values.size(), 2u);
    // Only the first usage of the delimited set counts, so the two fields get X and Y; Y is listed
    // first and X sits in the first field.
    EXPECT_EQ(values[0].usageMin, 0x31);
    EXPECT_EQ(values[1].usageMin, 0x30);
    EXPECT_EQ(values[1].bitPosition, 8);
}

TEST(HidReportDescriptorRules, ExtentsAreSignExtendedFromTheirOwnSize)
{
    struct Case
    {
        std::vector<uint8_t> extent;
        int32_t min;
        int32_t max;
    };
    // Each extent is signed by its own item's size: one byte 0x81 gives -127, two bytes 0xF801
    // give -2047, and four bytes 0x0000FFFF give 65535.
    const Case cases[] = {
        {{0x15, 0x81, 0x25, 0x7F}, -127, 127},
        {{0x15, 0x00, 0x25, 0xFF}, 0, -1}, // one byte 0xFF reads as -1, as on Windows
        {{0x15, 0x00, 0x26, 0xFF, 0x00}, 0, 255},
        {{0x16, 0x01, 0xF8, 0x26, 0xFF, 0x07}, -2047, 2047},
        {{0x15, 0x00, 0x27, 0xFF, 0xFF, 0x00, 0x00}, 0, 65535},
    };
    for (const Case& c : cases) {
        // X is declared 16 bits wide, so the extents are not clipped by the field size.
        std::vector<uint8_t> bytes = {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x09, 0x30};
        bytes.insert(bytes.end(), c.extent.begin(), c.extent.end());
        bytes.insert(bytes.end(), {0x75, 0x10, 0x95, 0x01, 0x81, 0x02, 0xC0});
        const HidDescriptorParse parse = Parse(bytes);
        ASSERT_TRUE(parse.ok) << parse.error;
        const HidValueCaps& x = parse.collections.at(0).ValueCaps(HidReportType::Input).at(0);
        EXPECT_EQ(x.logicalMin, c.min);
        EXPECT_EQ(x.logicalMax, c.max);
    }
}

TEST(HidReportDescriptorRules, ReportsAreCountedPerIdAndGlobalsReachTheNextCollection)
{
    const HidDescriptorParse parse =
        Parse({0x05, 0x01, 0x09, 0x02, 0xA1, 0x01,                                     //
               0x85, 0x01, 0x09, 0x30, 0x15, 0x00, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x01, //
               0x81, 0x02,                                                             // report 1: one byte
               0x85, 0x02, 0x09, 0x31, 0x95, 0x03, 0x81, 0x02, // report 2: three bytes
               0xC0,                                           //
               0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01,             //
               0x85, 0x03, 0x09, 0xE9, 0x81, 0x02,             // inherits 8 bits x 3
               0xC0});
    ASSERT_TRUE(parse.ok) << parse.error;
    ASSERT_EQ(parse.collections.size(), 2u);
    const HidCollectionCaps& mouse = parse.collections[0];
    // One ID byte plus the longer of the two reports, report 2 with three bytes: 1 + 3.
    EXPECT_EQ(mouse.ReportByteLength(HidReportType::Input), 4);
    EXPECT_EQ(mouse.ReportIds(HidReportType::Input), (std::vector<uint8_t>{1, 2}));
    // No output items are declared, so the length is 0 and the ID list is empty.
    EXPECT_EQ(mouse.ReportByteLength(HidReportType::Output), 0);
    EXPECT_TRUE(mouse.ReportIds(HidReportType::Output).empty());
    const HidCollectionCaps& consumer = parse.collections[1];
    EXPECT_EQ(consumer.usagePage, 0x0C);
    EXPECT_EQ(consumer.usage, 0x01);
    EXPECT_EQ(consumer.ReportIds(HidReportType::Input), std::vector<uint8_t>{3});
    // The consumer report inherits 8 bits x 3 from the first collection's globals, so 1 + 3.
    EXPECT_EQ(consumer.ReportByteLength(HidReportType::Input), 4);
    const HidValueCaps& volume = consumer.ValueCaps(HidReportType::Input).at(0);
    EXPECT_EQ(volume.reportCount, 3);
    EXPECT_EQ(volume.logicalMax, 127);
    EXPECT_EQ(volume.dataIndexMin, 0); // data indices count per collection
}

TEST(HidReportDescriptorRules, MalformedDescriptorsAreRefusedWithAReason)
{
    const std::vector<uint8_t> kOpen = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01};
    struct Case
    {
        const char* what;
        std::vector<uint8_t> tail;
    };
    const Case cases[] = {
        {"item cut short", {0x26, 0xFF}},
        {"long item cut short", {0xFE, 0x05, 0x10, 0x00, 0xC0}},
        {"end without collection", {0xC0, 0xC0}},
        {"pop without push", {0xB4, 0xC0}},
        {"collection never closed", {0x09, 0x01, 0xA1, 0x00, 0xC0}},
        {"report ID 0", {0x85, 0x00, 0xC0}},
        {"report ID above 255", {0x86, 0x00, 0x01, 0xC0}},
        {"report longer than 8191 bytes", {0x75, 0xFF, 0x96, 0x2C, 0x01, 0x81, 0x02, 0xC0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = kOpen;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        const HidDescriptorParse parse = Parse(bytes);
        EXPECT_FALSE(parse.ok);
        EXPECT_FALSE(parse.error.empty());
        // A refused parse carries no collections at all.
        EXPECT_TRUE(parse.collections.empty());
    }
    // An empty descriptor is refused.
    EXPECT_FALSE(Parse({}).ok);
    EXPECT_FALSE(Parse({0x05, 0x01, 0x09, 0x02}).ok) << "no collection at all";
}

} // namespace
} // namespace t47
