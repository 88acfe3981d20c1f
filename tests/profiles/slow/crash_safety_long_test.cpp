// The crash-safety loop at length: 600 kills.
#include "tests/profiles/CrashLoop.h"

namespace t47::test {
namespace {

TEST(CrashSafetyLong, ProfilesSurviveManyKills)
{
    CrashLoop loop;
    const CrashLoopFigures figures = loop.Run(600, 47);
    PrintFigures(figures);
    EXPECT_EQ(figures.problems, 0);
}

} // namespace
} // namespace t47::test
