// Reading, writing and atomically replacing JSON files; time-stamp names.
#include "TestFolder.h"

#include "profiles/AtomicFile.h"
#include "profiles/JsonFileIO.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace t47 {
namespace {

using test::ReadText;
using test::TestFolder;
using test::WriteText;

// Fixture for tests that install a write hook; the destructor clears it, so a hook set by one
// test, even one that fails part way, never reaches the next test.
class HookReset : public ::testing::Test
{
  protected:
    ~HookReset() override { SetAtomicWriteHookForTesting({}); }
    TestFolder folder;
};

// Every unreadable input, from an empty file to nesting far deeper than any real profile, must
// come back as a null value rather than throwing or crashing.
TEST(ReadJsonFile, UnreadableContentReadsAsNull)
{
    TestFolder folder;
    struct Case
    {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not json", "{ \"Device\": [ 1, 2"},
        {"text", "profile"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
    };
    for (const auto& c : cases) {
        WriteText(folder / c.name, c.content);
        EXPECT_TRUE(readjsonFile(folder / c.name).isNull()) << c.name;
    }
    // A missing file and a path that names a folder also read as null.
    EXPECT_TRUE(readjsonFile(folder / "missing.Json").isNull());
    EXPECT_TRUE(readjsonFile(folder.Path()).isNull()) << "a folder is no file";
}

TEST(ReadJsonFile, AcceptsCommentsAndUtf8)
{
    TestFolder folder;
    // A line comment and a block comment surround the object, and the non-ASCII bytes of the name
    // must come back byte for byte.
    WriteText(folder / "a.Json", "// saved by hand\n{ \"profilename\": \"Spiel \xC3\xBC\" /* name */ }\n");
    const Json::Value value = readjsonFile(folder / "a.Json");
    EXPECT_EQ(value["profilename"].asString(), "Spiel \xC3\xBC");
}

TEST_F(HookReset, WritesStyledTextThatReadsBack)
{
    Json::Value value;
    value["b"] = 2;
    value["a"]["list"].append(1);
    value["name"] = "\xE9\x85\x8D\xE7\xBD\xAE";
    ASSERT_TRUE(writejsonFile(folder / "doc.Json", value));
    EXPECT_EQ(readjsonFile(folder / "doc.Json"), value);
    const std::string text = ReadText(folder / "doc.Json");
    // The keys were inserted as "b" and then "a", so finding "a" first shows that the writer sorts
    // members instead of keeping insertion order.
    EXPECT_LT(text.find("\"a\""), text.find("\"b\"")) << "members in key order";
    EXPECT_NE(text.find("\n   \"b\" : 2"), std::string::npos) << "three-space indentation:\n" << text;
}

TEST_F(HookReset, FailedWriteLeavesOldFileAndNoTemporary)
{
    const auto path = folder / "profile.Json";
    Json::Value old;
    old["Device"][0]["LightInfo"]["Light"] = 3;
    ASSERT_TRUE(writejsonFile(path, old));
    const std::string before = ReadText(path);

    Json::Value big;
    for (int i = 0; i < 2000; ++i) {
        big["Device"][0]["KeyList"][i]["Assignment"] = i;
    }
    // With failAt 0 the hook refuses its first call, before any byte is written. With three
    // chunks, part of the new text reaches the temporary file first, which needs big, with its
    // 2000 keys, to be longer than three chunks.
    for (std::size_t failAt : {std::size_t{0}, kAtomicWriteChunk * 3}) {
        // The hook gets the count of bytes written so far, and the write stops with a failure as
        // soon as the hook returns false.
        SetAtomicWriteHookForTesting([failAt](const auto&, std::size_t written) { return written < failAt; });
        EXPECT_FALSE(writejsonFile(path, big)) << "failing at " << failAt;
        EXPECT_EQ(ReadText(path), before);
        EXPECT_EQ(test::CountEntries(folder.Path()), 1) << "temporary file left behind";
    }
    // With the hook cleared, the same document writes fine, so both failures came from the hook
    // alone.
    SetAtomicWriteHookForTesting({});
    EXPECT_TRUE(writejsonFile(path, big));
    EXPECT_EQ(readjsonFile(path), big);
}

TEST_F(HookReset, WriterKilledMidWriteLeavesOldFile)
{
    const auto path = folder / "profile.Json";
    Json::Value old;
    old["profilename"] = "old";
    ASSERT_TRUE(writejsonFile(path, old));
    const std::string before = ReadText(path);

    // The write runs in a child process so that SIGKILL, which no handler can catch, can end it
    // part way; the parent then checks what is left on disk.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The writer dies after part of the new content has reached the disk.
        SetAtomicWriteHookForTesting([](const auto&, std::size_t written) {
            // The 5000-key document must be longer than two chunks. Otherwise the child reaches
            // _exit(0) and the WIFSIGNALED check below fails.
            if (written >= 2 * kAtomicWriteChunk) {
                ::raise(SIGKILL);
            }
            return true;
        });
        Json::Value big;
        for (int i = 0; i < 5000; ++i) {
            big["Device"][0]["KeyList"][i]["Assignment"] = i;
        }
        writejsonFile(path, big);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was expected to be killed";
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(readjsonFile(path)["profilename"].asString(), "old");
}

// What a killed writer leaves (".<name>.tmp-XXXXXX") goes at the next start; other files stay,
// and so does the temporary file of a write still running in this process.
TEST_F(HookReset, StaleTemporaryFilesOfOurPatternAreRemoved)
{
    // Each of these fits the pattern: a leading dot, a non-empty name, ".tmp-" and then exactly
    // six letters or digits.
    for (const char* name : {".ProfileList.ini.tmp-Ab3xY9", ".2024_01_01.Json.tmp-000000", ".a.tmp-zzzzzz"})
        WriteText(folder / name, "{ \"half\": ");
    // Each of these misses the pattern in one way: no leading dot, five or seven characters after
    // "tmp-", a space among them, or an empty name part; profile.Json is an ordinary file.
    const char* kept[] = {"notes.tmp-123456", ".x.tmp-12345", ".x.tmp-1234567", ".x.tmp-12 456", "..tmp-abcdef",
                          "profile.Json"};
    for (const char* name : kept)
        WriteText(folder / name, "{}");
    EXPECT_EQ(RemoveStaleTempFiles(folder.Path()), 3);
    EXPECT_EQ(test::CountEntries(folder.Path()), static_cast<int>(std::size(kept)));

    int removedMidWrite = -1;
    // When written is 0 the write has already begun, so cleanup run from inside the hook must
    // spare this process's own temporary file and report 0 removed.
    SetAtomicWriteHookForTesting([&](const auto&, std::size_t written) {
        if (written == 0)
            removedMidWrite = RemoveStaleTempFiles(folder.Path());
        return true;
    });
    EXPECT_TRUE(writejsonFile(folder / "busy.Json", Json::Value("x")));
    EXPECT_EQ(removedMidWrite, 0) << "the running write keeps its temporary file";
    EXPECT_EQ(readjsonFile(folder / "busy.Json").asString(), "x");
}

TEST(WriteJsonFile, FailsIntoMissingFolder)
{
    TestFolder folder;
    EXPECT_FALSE(writejsonFile(folder / "no" / "such" / "x.Json", Json::Value(1)));
}

TEST(CopyFileAtomically, MissingSourceLeavesTarget)
{
    TestFolder folder;
    WriteText(folder / "target", "keep");
    EXPECT_FALSE(CopyFileAtomically(folder / "missing", folder / "target"));
    // A folder as the source fails as well, and neither failure may touch the target.
    EXPECT_FALSE(CopyFileAtomically(folder.Path(), folder / "target"));
    EXPECT_EQ(ReadText(folder / "target"), "keep");
    // The source holds a NUL byte between two letters, so the copy must treat the content as bytes
    // and not as a C string.
    WriteText(folder / "source", std::string("a\0b", 3));
    EXPECT_TRUE(CopyFileAtomically(folder / "source", folder / "target"));
    EXPECT_EQ(ReadText(folder / "target"), std::string("a\0b", 3));
}

TEST(MakeTimestampName, LocalTimeFormatAndDistinctWithinAMillisecond)
{
    // Year, month, day, hour, minute, second and milliseconds, joined by underscores.
    const std::regex format(R"(\d{4}_\d{2}_\d{2}_\d{2}_\d{2}_\d{2}_\d{3})");
    std::set<std::string> names;
    std::string previous;
    // Consecutive calls can fall within one millisecond, yet each name must be new and compare
    // greater than the one before, so plain string order is also creation order.
    for (int i = 0; i < 3000; ++i) {
        const std::string name = MakeTimestampName();
        EXPECT_TRUE(std::regex_match(name, format)) << name;
        EXPECT_TRUE(names.insert(name).second) << "repeated " << name;
        EXPECT_LT(previous, name) << "names must move forward";
        previous = name;
    }
}

} // namespace
} // namespace t47
