#pragma once
// Checks that hold for every report descriptor the parser accepts, shared by the corpus test and
// the random-mutation soak run: the caps stay inside their reports, data indices are dense, the
// report lengths agree with a plain walk over the items, and unpacking answers every cap.

#include "tests/TestPaths.h"
#include "transport/HidReportDescriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace t47::test {

inline std::filesystem::path DescriptorCorpusFolder()
{
    return SharedFixtures() / "hid-descriptors";
}

/// The raw descriptors of the corpus, in name order.
inline std::vector<std::filesystem::path> DescriptorCorpus()
{
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::is_directory(DescriptorCorpusFolder()))
        return files;
    for (const auto& entry : std::filesystem::directory_iterator(DescriptorCorpusFolder())) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".bin" || extension == ".rdesc")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::vector<uint8_t> ReadBinary(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using ReportLengths = std::array<uint16_t, kHidReportTypeCount>;

/// Report byte lengths of each top-level collection from nothing but the main items, report
/// size, count and ID (with push and pop): every report starts with its ID byte, used or not,
/// and a collection's length of a type is that of its longest report.
inline std::vector<ReportLengths> ReportLengthsFromItems(std::span<const uint8_t> descriptor)
{
    struct Sizing
    {
        uint64_t size = 0;
        uint64_t count = 0;
        uint32_t id = 0;
    };
    Sizing sizing;
    std::vector<Sizing> stack;
    std::map<std::pair<int, uint32_t>, uint64_t> bits; // (type, report ID) -> bits so far
    std::vector<ReportLengths> lengths;
    int depth = 0;
    size_t at = 0;
    while (at < descriptor.size()) {
        const uint8_t prefix = descriptor[at];
        if (prefix == 0xFE) {
            at += 3 + (at + 1 < descriptor.size() ? descriptor[at + 1] : 0);
            continue;
        }
        const size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        uint32_t data = 0;
        for (size_t i = 0; i < size && at + 1 + i < descriptor.size(); ++i)
            data |= static_cast<uint32_t>(descriptor[at + 1 + i]) << (8 * i);
        at += 1 + size;
        switch (prefix & 0xFC) {
        case 0x74:
            sizing.size = data;
            break;
        case 0x94:
            sizing.count = data;
            break;
        case 0x84:
            sizing.id = data;
            break;
        case 0xA4:
            stack.push_back(sizing);
            break;
        case 0xB4:
            if (!stack.empty()) {
                sizing = stack.back();
                stack.pop_back();
            }
            break;
        case 0xA0:
            if (depth++ == 0)
                lengths.push_back(ReportLengths{});
            break;
        case 0xC0:
            --depth;
            break;
        case 0x80:
        case 0x90:
        case 0xB0: {
            const int type = (prefix & 0xFC) == 0x80 ? 0 : (prefix & 0xFC) == 0x90 ? 1 : 2;
            uint64_t& used = bits[{type, sizing.id}];
            if (used == 0)
                used = 8;
            used += sizing.size * sizing.count;
            if (depth > 0)
                lengths.back()[type] =
                    std::max<uint16_t>(lengths.back()[type], static_cast<uint16_t>((used + 7) / 8));
            break;
        }
        default:
            break;
        }
    }
    return lengths;
}

template <typename Caps>
void ExpectCapInsideItsReport(const HidCollectionCaps& collection, int type, const Caps& cap)
{
    const std::vector<uint8_t>& ids = collection.reportIds[type];
    EXPECT_TRUE(std::find(ids.begin(), ids.end(), cap.reportId) != ids.end());
    EXPECT_GE(cap.bitPosition, 8) << "a field overlaps the report-ID byte";
    EXPECT_GT(cap.bitSize, 0);
    EXPECT_GT(cap.reportCount, 0);
    EXPECT_LE(cap.bitPosition + uint64_t{cap.bitSize} * cap.reportCount,
              collection.reportByteLength[type] * 8u);
    EXPECT_LT(cap.linkCollection, collection.numberLinkCollectionNodes);
    EXPECT_LE(cap.usageMin, cap.usageMax);
}

/// The data indices of one report type cover 0..n-1, each exactly once.
inline void ExpectDenseDataIndices(const HidCollectionCaps& collection, int type)
{
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const HidButtonCaps& cap : collection.buttonCaps[type])
        ranges.emplace_back(cap.dataIndexMin, cap.dataIndexMax);
    for (const HidValueCaps& cap : collection.valueCaps[type])
        ranges.emplace_back(cap.dataIndexMin, cap.dataIndexMax);
    std::sort(ranges.begin(), ranges.end());
    uint32_t next = 0;
    for (const auto& [first, last] : ranges) {
        EXPECT_EQ(first, next);
        EXPECT_LE(first, last);
        next = last + 1;
    }
}

/// Every cap answers the unpacking calls for a report of its own ID, whatever the bits.
inline void ExpectUnpackingAnswersEveryCap(const HidCollectionCaps& collection)
{
    for (int t = 0; t < kHidReportTypeCount; ++t) {
        const auto type = static_cast<HidReportType>(t);
        for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x5A}}) {
            std::vector<uint8_t> report(collection.reportByteLength[t], fill);
            for (const HidButtonCaps& cap : collection.buttonCaps[t]) {
                report[0] = cap.reportId;
                std::vector<uint16_t> usages;
                const size_t room = HidMaxUsageListLength(collection, type, cap.usagePage);
                EXPECT_EQ(HidGetUsages(collection, type, cap.usagePage, 0, report, usages, room),
                          kHidStatusSuccess);
                EXPECT_LE(usages.size(), room);
                for (uint16_t usage : usages)
                    EXPECT_NE(usage, 0);
            }
            for (const HidValueCaps& cap : collection.valueCaps[t]) {
                report[0] = cap.reportId;
                uint32_t value = 0;
                int32_t scaled = 0;
                const uint32_t status = HidGetUsageValue(collection, type, cap.usagePage, cap.linkCollection,
                                                         cap.usageMin, report, value);
                // Too small only for a field wider than the 32-bit value (maybe another cap's,
                // when a usage repeats).
                const bool wide = std::any_of(collection.valueCaps[t].begin(), collection.valueCaps[t].end(),
                                              [](const HidValueCaps& other) { return other.bitSize > 32; });
                EXPECT_TRUE(status == kHidStatusSuccess || (status == kHidStatusBufferTooSmall && wide))
                    << std::hex << status;
                HidGetScaledUsageValue(collection, type, cap.usagePage, cap.linkCollection, cap.usageMin,
                                       report, scaled);
            }
        }
    }
}

/// What must hold for a descriptor, whether it was accepted or refused.
inline void ExpectSoundParse(std::span<const uint8_t> descriptor, const HidDescriptorParse& parse)
{
    if (!parse.ok) {
        EXPECT_FALSE(parse.error.empty());
        EXPECT_TRUE(parse.collections.empty());
        return;
    }
    ASSERT_FALSE(parse.collections.empty());
    const std::vector<ReportLengths> expected = ReportLengthsFromItems(descriptor);
    ASSERT_EQ(expected.size(), parse.collections.size());
    for (size_t c = 0; c < parse.collections.size(); ++c) {
        const HidCollectionCaps& collection = parse.collections[c];
        SCOPED_TRACE("collection " + std::to_string(c + 1));
        EXPECT_GE(collection.numberLinkCollectionNodes, 1);
        for (int t = 0; t < kHidReportTypeCount; ++t) {
            EXPECT_EQ(collection.reportByteLength[t], expected[c][t]) << "report type " << t;
            EXPECT_EQ(collection.reportIds[t].empty(), collection.reportByteLength[t] == 0);
            for (const HidButtonCaps& cap : collection.buttonCaps[t])
                ExpectCapInsideItsReport(collection, t, cap);
            for (const HidValueCaps& cap : collection.valueCaps[t])
                ExpectCapInsideItsReport(collection, t, cap);
            ExpectDenseDataIndices(collection, t);
        }
        ExpectUnpackingAnswersEveryCap(collection);
    }
}

} // namespace t47::test
