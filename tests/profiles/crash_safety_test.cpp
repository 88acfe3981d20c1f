// Profiles survive a kill at any moment: ~50 kills here, many more in the slow run.
#include "CrashLoop.h"

namespace t47::test {
namespace {

TEST(CrashSafety, ProfilesSurviveKillsAtRandomMoments)
{
    CrashLoop loop;
    const CrashLoopFigures figures = loop.Run(50, 17);
    PrintFigures(figures);
    EXPECT_EQ(figures.problems, 0);
    EXPECT_GT(figures.filesChecked, 0);
}

} // namespace
} // namespace t47::test
