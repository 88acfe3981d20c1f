// Soak run: real descriptors mutated at random (bits flipped, bytes changed, inserted, dropped,
// slices repeated, tails cut) must still be parsed into sound caps or refused with a reason.

#include "tests/transport/slow/HidDescriptorChecks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace t47 {
namespace {

// Each corpus file yields 1000 mutants, and each mutant gets 1 to 4 random edits.
constexpr int kMutantsPerDescriptor = 1000;
constexpr int kMaxEditsPerMutant = 4;
// A fixed seed makes every run produce the same mutants, so a failure reported below can be
// reproduced.
constexpr std::mt19937::result_type kFixedStream = 0x74347;

// Uppercase byte pairs, each followed by a space; the 4-byte buffer holds two digits, the space
// and the terminator.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char pair[4];
    for (uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02X ", byte);
        text += pair;
    }
    return text;
}

void Edit(std::vector<uint8_t>& bytes, std::mt19937& random)
{
    // pick(bound) draws uniformly from 0 to bound-1, so bound must be at least 1.
    auto pick = [&](size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(random); };
    // The byte is drawn before the empty check, so an empty input still consumes a draw and
    // becomes one random byte.
    const auto byte = static_cast<uint8_t>(pick(256));
    if (bytes.empty()) {
        bytes.push_back(byte);
        return;
    }
    const size_t at = pick(bytes.size());
    switch (pick(6)) {
    case 0:
        bytes[at] ^= static_cast<uint8_t>(1u << pick(8));
        break;
    case 1:
        bytes[at] = byte;
        break;
    case 2:
        bytes.insert(bytes.begin() + static_cast<long>(at), byte);
        break;
    case 3:
        bytes.erase(bytes.begin() + static_cast<long>(at));
        break;
    case 4: {
        // The slice starts at `at` and holds 1 to min(16, remaining) bytes, so it never runs past
        // the end. Example: with size 10 and at = 7 it copies 1 to 3 bytes, then inserts them at
        // any position.
        const size_t length = 1 + pick(std::min<size_t>(16, bytes.size() - at));
        const std::vector<uint8_t> slice(bytes.begin() + static_cast<long>(at),
                                         bytes.begin() + static_cast<long>(at + length));
        bytes.insert(bytes.begin() + static_cast<long>(pick(bytes.size())), slice.begin(), slice.end());
        break;
    }
    default:
        // Cuts the tail at `at`, leaving 0 to size-1 bytes.
        bytes.resize(at);
        break;
    }
}

TEST(HidDescriptorMutation, MutatedRealDescriptorsParseSoundlyOrAreRefused)
{
    const std::vector<std::filesystem::path> files = test::DescriptorCorpus();
    if (files.empty())
        GTEST_SKIP() << "no fixtures at " << test::DescriptorCorpusFolder();

    std::mt19937 random(kFixedStream);
    size_t accepted = 0;
    size_t total = 0;
    for (const std::filesystem::path& file : files) {
        const std::vector<uint8_t> original = test::ReadBinary(file);
        for (int mutant = 0; mutant < kMutantsPerDescriptor; ++mutant) {
            std::vector<uint8_t> bytes = original;
            const int edits = 1 + static_cast<int>(random() % kMaxEditsPerMutant);
            for (int e = 0; e < edits; ++e)
                Edit(bytes, random);
            const HidDescriptorParse parse = ParseHidReportDescriptor(bytes);
            ++total;
            accepted += parse.ok ? 1 : 0;
            test::ExpectSoundParse(bytes, parse);
            // Stops at the first mutant that breaks a check and reports its file, index and bytes.
            if (HasFailure()) {
                ADD_FAILURE() << file.filename() << " mutant " << mutant << ": " << Hex(bytes);
                return;
            }
        }
    }
    std::printf("%zu of %zu mutants accepted\n", accepted, total);
}

} // namespace
} // namespace t47
