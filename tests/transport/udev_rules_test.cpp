// The shipped udev rules grant access to every row of the supported-device table, and to the
// headset's sound card, so that no supported device needs root.

#include "transport/DeviceEntry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace t47::test {
namespace {

struct Rule
{
    std::string subsystem;
    std::string vendor;
    std::string product;
};

// Returns the text between the quotes of key=="...", or an empty string if the key is absent. For
// SUBSYSTEM=="hidraw" the start skips the key plus the three characters =="; the result is hidraw.
std::string Value(const std::string& line, const std::string& key)
{
    const size_t at = line.find(key + "==\"");
    if (at == std::string::npos)
        return {};
    const size_t start = at + key.size() + 3;
    return line.substr(start, line.find('"', start) - start);
}

/// The rules that tag their devices for the user at the seat.
std::vector<Rule> UaccessRules()
{
    std::ifstream file(std::filesystem::path(T47_SOURCE_DIR) / "packaging/linux/70-t47-devices.rules");
    std::vector<Rule> rules;
    std::string line;
    while (std::getline(file, line)) {
        // Only uncommented lines that tag their device for uaccess count as rules.
        if (line.empty() || line[0] == '#' || line.find("TAG+=\"uaccess\"") == std::string::npos)
            continue;
        rules.push_back({Value(line, "SUBSYSTEM"), Value(line, "ATTRS{idVendor}"), Value(line, "ATTRS{idProduct}")});
    }
    return rules;
}

// Lowercase, four digits, zero-padded (0x0A5 becomes "00a5"). The comparison in Covers is exact,
// so the rules file must use this form.
std::string Hex(uint16_t id)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", id);
    return text;
}

bool Covers(const std::vector<Rule>& rules, const std::string& subsystem, uint16_t vendor, uint16_t product)
{
    for (const Rule& rule : rules)
        if (rule.subsystem == subsystem && rule.vendor == Hex(vendor) && rule.product == Hex(product))
            return true;
    return false;
}

TEST(UdevRules, EverySupportedDeviceIsReachableWithoutRoot)
{
    const std::vector<Rule> rules = UaccessRules();
    ASSERT_FALSE(rules.empty()) << "rules file missing or without uaccess rules";
    // The set merges table rows that share a vendor and product, which the count check at the end
    // relies on.
    std::set<std::pair<uint16_t, uint16_t>> devices;
    for (const SupportedRow& row : kSupportedDevices) {
        devices.insert({row.vendorId, row.productId});
        EXPECT_TRUE(Covers(rules, "hidraw", row.vendorId, row.productId))
            << Hex(row.vendorId) << ":" << Hex(row.productId);
        // Rows of this kind need a sound rule for the same vendor and product as well as the
        // hidraw rule.
        if (row.kindCode == 7) {
            EXPECT_TRUE(Covers(rules, "sound", row.vendorId, row.productId)) << "the headset's sound card";
        }
    }
    for (const Rule& rule : rules)
        EXPECT_TRUE(rule.subsystem == "hidraw" || rule.subsystem == "sound") << rule.subsystem;
    // Exactly one hidraw rule per distinct device plus a single sound rule. For example, five
    // distinct pairs must give six rules, so a duplicated or extra rule fails here.
    EXPECT_EQ(rules.size(), devices.size() + 1) << "one hidraw rule per device, one for the sound card";
}

} // namespace
} // namespace t47::test
