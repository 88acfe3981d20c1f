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

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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

bool IsHexPair(const std::string& token)
{
    return token.size() == 2 && std::isxdigit(static_cast<unsigned char>(token[0])) &&
           std::isxdigit(static_cast<unsigned char>(token[1]));
}

bool IsCHexByte(const std::string& token)
{
    return token.size() == 4 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X') &&
           IsHexPair(token.substr(2));
}

uint8_t HexByte(const std::string& pair)
{
    return static_cast<uint8_t>(std::stoul(pair, nullptr, 16));
}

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
        if (line.rfind("R:", 0) == 0) {
            std::vector<std::string> tokens = Tokens(line.substr(2));
            tokens.erase(tokens.begin()); // the byte count
            AppendHexPairs(tokens, bytes);
            return bytes;
        }
    }
    for (const std::string& line : lines) {
        const size_t raw = line.find("Raw Descriptor (hex)");
        if (raw != std::string::npos)
            AppendHexPairs(Tokens(line.substr(line.find(':', raw) + 1)), bytes);
    }
    if (!bytes.empty())
        return bytes;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("DESCRIPTOR:") == std::string::npos)
            continue;
        for (size_t j = i + 1; j < lines.size() && lines[j].find("bytes)") == std::string::npos; ++j)
            AppendHexPairs(Tokens(lines[j]), bytes);
        return bytes;
    }
    for (const std::string& full : lines) {
        if (Lower(full).find("parser output") != std::string::npos)
            break;
        const std::string line = full.substr(0, full.find("//"));
        const std::vector<std::string> tokens = Tokens(line);
        bool cArray = false;
        for (const std::string& token : tokens) {
            if (IsCHexByte(token)) {
                bytes.push_back(HexByte(token.substr(2)));
                cArray = true;
            }
        }
        if (cArray)
            continue;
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
    std::map<std::string, std::string> fields;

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

struct WindowsCollection
{
    std::map<std::string, std::string> fields; ///< pp_data-> and dev-> fields, without the prefix
    std::vector<WindowsCap> caps;

    long Number(const std::string& key) const { return std::stol(fields.at(key), nullptr, 0); }
    std::vector<WindowsCap> CapsOfType(int type) const
    {
        const std::string info = "caps_info[" + std::to_string(type) + "]->";
        const long first = Number(info + "FirstCap");
        const long last = Number(info + "LastCap");
        return std::vector<WindowsCap>(caps.begin() + first, caps.begin() + last);
    }
};

std::string Trim(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t\"");
    const size_t end = text.find_last_not_of(" \t\"");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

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
            const size_t index = std::stoul(key.substr(13, close - 13));
            if (collection.caps.size() <= index)
                collection.caps.resize(index + 1);
            std::string field = key.substr(close + 3);
            if (field.rfind("pp_cap->", 0) == 0)
                continue;
            collection.caps[index].fields[field] = value;
        } else if (key.rfind("pp_data->", 0) == 0) {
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
    return at == std::string::npos ? 0 : std::stoul(lower.substr(at + 4, 2), nullptr, 16);
}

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

long BitPosition(const WindowsCap& cap)
{
    return cap.Number("BytePosition") * 8 + cap.Number("BitPosition");
}

template <typename Caps> void ExpectCommonFields(const Caps& ours, const WindowsCap& windows)
{
    const std::string prefix = windows.IsRange() ? "Range." : "NotRange.";
    EXPECT_EQ(ours.usagePage, windows.Number("UsagePage"));
    EXPECT_EQ(ours.reportId, windows.Number("ReportID"));
    EXPECT_EQ(ours.isRange, windows.IsRange());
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
    EXPECT_EQ(ours.units, static_cast<uint32_t>(windows.Number("Units")));
    EXPECT_EQ(ours.unitsExp, static_cast<uint32_t>(windows.Number("UnitsExp")));
}

fs::path WindowsCapsFolder()
{
    return test::SharedFixtures() / "hid-windows-caps";
}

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
    std::string key = Lower(path.substr(0, path.find('#', path.find('#') + 1)));
    const size_t col = key.find("&col");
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
    if (number <= 1 || !parse.ok || parse.collections.size() >= number)
        return own;

    std::map<size_t, std::string> partsByNumber;
    const std::string key = InterfaceKey(windows.fields.at("path"));
    for (const std::string& other : WindowsCases()) {
        const std::string path = WindowsCapsOf(other).fields.at("path");
        if (InterfaceKey(path) == key)
            partsByNumber[CollectionNumber(path)] = other;
    }
    std::vector<uint8_t> whole;
    for (size_t part = 1; partsByNumber.count(part) != 0; ++part) {
        const std::vector<uint8_t> bytes = DumpedDescriptorOf(partsByNumber[part]);
        whole.insert(whole.end(), bytes.begin(), bytes.end());
    }
    return partsByNumber.rbegin()->first >= number ? whole : own;
}

class HidWindowsCapsTest : public ::testing::TestWithParam<std::string>
{
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HidWindowsCapsTest);

TEST_P(HidWindowsCapsTest, MatchesTheWindowsParser)
{
    const WindowsCollection windows = WindowsCapsOf(GetParam());
    const HidDescriptorParse parse = ParseHidReportDescriptor(InterfaceDescriptorOf(GetParam(), windows));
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
        for (const WindowsCap& cap : windows.CapsOfType(t))
            (cap.IsButton() ? buttons : values).push_back(cap);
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
                             return "Device_" + info.param;
                         });

TEST(HidWindowsCapsFixtures, ArePresent)
{
    if (!fs::is_directory(WindowsCapsFolder()))
        GTEST_SKIP() << "no fixtures at " << WindowsCapsFolder();
    EXPECT_FALSE(WindowsCases().empty());
}

} // namespace
} // namespace t47
