// Every real-world descriptor of the corpus is either parsed into sound caps or refused with a
// reason; none crashes the parser or the unpacking.

#include "tests/transport/slow/HidDescriptorChecks.h"

#include <gtest/gtest.h>

namespace t47 {
namespace {

TEST(HidDescriptorCorpus, EveryDescriptorParsesSoundlyOrIsRefused)
{
    const std::vector<std::filesystem::path> files = test::DescriptorCorpus();
    if (files.empty())
        GTEST_SKIP() << "no fixtures at " << test::DescriptorCorpusFolder();

    size_t refused = 0;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<uint8_t> descriptor = test::ReadBinary(file);
        const HidDescriptorParse parse = ParseHidReportDescriptor(descriptor);
        if (!parse.ok) {
            ++refused;
            std::printf("refused %s: %s\n", file.filename().string().c_str(), parse.error.c_str());
        }
        test::ExpectSoundParse(descriptor, parse);
    }
    std::printf("%zu of %zu descriptors refused\n", refused, files.size());
}

} // namespace
} // namespace t47
