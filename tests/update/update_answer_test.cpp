// The catalogue rows a check asks about, the request it sends and what it makes of an answer.

#include "update/UpdateAnswer.h"
#include "update/UpdateCatalogue.h"

#include <gtest/gtest.h>

namespace t47 {
namespace {

// Copies the first catalogue row of the given kind and sets its version. If the catalogue has no
// row of that kind, it records a test failure and returns a default row so the test can go on.
UpdateCatalogueRow RowOfKind(int kind, uint32_t version)
{
    for (UpdateCatalogueRow row : UpdateCatalogue()) {
        if (row.kind == kind) {
            row.version = version;
            return row;
        }
    }
    ADD_FAILURE() << "no catalogue row of kind " << kind;
    return {};
}

// With no devices and program version 232, exactly one row is built: the program's, named "AP",
// carrying 232.
TEST(UpdateRows, WithoutDevicesOnlyTheProgramIsAskedAbout)
{
    const std::vector<UpdateCatalogueRow> rows = BuildUpdateRows({}, 232);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].IsApp());
    EXPECT_EQ(rows[0].version, 232u);
    EXPECT_EQ(UpdateRowName(rows[0]), "AP");
}

// Rows come out in catalogue order rather than input order: the keyboard row comes first though
// its device was second in the list, and the program row comes last. Each row takes its device's
// version.
TEST(UpdateRows, EachConnectedDeviceFillsARowOfItsKind)
{
    // Tab order: mouse, keyboard through its receiver, mouse pad, headset.
    const std::vector<UpdateCatalogueRow> rows =
        BuildUpdateRows({{2, 0x0210}, {9, 0x0105}, {3, 0x0103}, {7, 0x0100}}, 10);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].kind, kUpdateKindKeyboard);
    EXPECT_EQ(rows[0].version, 0x0105u);
    EXPECT_EQ(rows[1].kind, kUpdateKindMouse);
    EXPECT_EQ(rows[1].version, 0x0210u);
    EXPECT_EQ(rows[2].kind, kUpdateKindMousePad);
    EXPECT_EQ(rows[3].kind, kUpdateKindHeadset);
    EXPECT_TRUE(rows[4].IsApp());
    // Without an installed version the program is not asked about either.
    EXPECT_TRUE(BuildUpdateRows({}, 0).empty());
}

// A device reporting version 0 still gets its row, marked connected. VersionUnknown flags it, and
// its installed label stays empty instead of showing V0000.
TEST(UpdateRows, ADeviceWhoseVersionIsUnknownKeepsItsRow)
{
    // The mouse's interface reports no release number; the keyboard's does.
    const std::vector<UpdateCatalogueRow> rows = BuildUpdateRows({{2, 0}, {1, 0x0105}}, 10);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].kind, kUpdateKindKeyboard);
    EXPECT_FALSE(VersionUnknown(rows[0]));
    EXPECT_EQ(rows[1].kind, kUpdateKindMouse);
    EXPECT_TRUE(rows[1].connected);
    EXPECT_TRUE(VersionUnknown(rows[1]));
    EXPECT_EQ(InstalledVersionLabel(rows[1]), "") << "no made-up V0000";
    EXPECT_TRUE(rows[2].IsApp());
    // Two keyboards of unknown version take the two keyboard rows, not one.
    const std::vector<UpdateCatalogueRow> two = BuildUpdateRows({{1, 0}, {1, 0}}, 10);
    ASSERT_EQ(two.size(), 3u);
    EXPECT_EQ(two[0].displayName, "MW7");
    EXPECT_EQ(two[1].displayName, "MW4");
}

// Dots are removed and the digits read as one number: "2.3.2" gives 232, and "0.1.0" gives 10
// because the leading zero has no value. Empty text, a letter, a sign and the ten-digit
// "1234567890" all give 0.
TEST(UpdateRows, ProgramVersionDropsTheDots)
{
    const std::vector<std::pair<std::string, uint32_t>> cases = {
        {"2.3.2", 232}, {"0.1.0", 10}, {"10", 10}, {"", 0}, {"2.x", 0}, {"-1", 0}, {"1234567890", 0},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(AppVersionNumber(text), number) << text;
}

// The mouse's version 0x0105 is sent as "105": its hexadecimal digits without leading zeros. The
// explicit lengths 45 and 46 keep the trailing zero byte, which constructing from the literal
// alone would drop. A keyboard row of version 0 gets the key "NULL". The request URL appends
// "api/updates" to a base that ends in a slash.
TEST(UpdateRequest, KeyAndBodyNameTheRowAndEndInAZeroByte)
{
    const UpdateCatalogueRow mouse = RowOfKind(kUpdateKindMouse, 0x0105);
    EXPECT_EQ(AppKey(mouse), "Zelta_2_T47MOUSE38_Q38_1");
    EXPECT_EQ(UpdateRequestBody(mouse), std::string("app_key=Zelta_2_T47MOUSE38_Q38_1&version=105\0", 45));

    const UpdateCatalogueRow app = RowOfKind(kUpdateKindApp, 232);
    EXPECT_EQ(UpdateRequestBody(app), std::string("app_key=Zelta_0_ALL_T47KEYBOARD_1&version=232\0", 46));
    EXPECT_EQ(AppKey(RowOfKind(kUpdateKindKeyboard, 0)), "NULL");

    EXPECT_EQ(UpdateRequestUrl("https://updates.example/"), "https://updates.example/api/updates");
}

// Accepted: an object whose version is a string, or a non-negative number (233 becomes "233");
// bytes after a zero byte are ignored. Rejected: a negative or boolean version, no version, a
// top-level array, HTML, truncated JSON, 5000 levels of nested brackets, and an empty body.
TEST(UpdateAnswerParsing, AcceptsOnlyObjectsWithAVersion)
{
    struct Case
    {
        std::string body;
        bool accepted;
        std::string version;
    };
    const std::vector<Case> cases = {
        {R"({"version":"0106","name":"Q38","version_name":"1.06","path":"/f/q38.bin","device_id":7})", true, "0106"},
        {R"({"version":233})", true, "233"},
        {std::string(R"({"version":"1"})") + '\0' + "trailing bytes after the zero", true, "1"},
        {R"({"version":-3})", false, ""},
        {R"({"version":true})", false, ""},
        {R"({"name":"no version"})", false, ""},
        {R"(["version","1"])", false, ""},
        {"<html>404 Not Found</html>", false, ""},
        {R"({"version":"1")", false, ""},
        {std::string(5000, '[') + std::string(5000, ']'), false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        const std::optional<UpdateAnswer> answer = ParseUpdateAnswer(c.body);
        EXPECT_EQ(answer.has_value(), c.accepted) << c.body.substr(0, 60);
        if (answer) {
            EXPECT_EQ(answer->version, c.version);
        }
    }
    // The other fields map as path to path, version_name to versionName and device_id to the
    // integer deviceId.
    const UpdateAnswer full = *ParseUpdateAnswer(
        R"({"version":"0106","name":"Q38","version_name":"1.06","path":"/f/q38.bin","device_id":7})");
    EXPECT_EQ(full.path, "/f/q38.bin");
    EXPECT_EQ(full.versionName, "1.06");
    EXPECT_EQ(full.deviceId, 7);
}

TEST(UpdateAnswerEvaluation, ComparesInTheRowsNumberBase)
{
    // Firmware 0x0105 against "0106": newer, labels in hexadecimal.
    const UpdateCatalogueRow mouse = RowOfKind(kUpdateKindMouse, 0x0105);
    const UpdateInfo firmware = *EvaluateAnswer(mouse, *ParseUpdateAnswer(R"({"version":"0106","path":"p"})"));
    EXPECT_EQ(firmware.status, kUpdateStatusNeeded);
    EXPECT_EQ(firmware.installedLabel, "V0105");
    EXPECT_EQ(firmware.availableLabel, "V0106");
    EXPECT_EQ(firmware.downloadPath, "p");
    EXPECT_EQ(firmware.outcome, UpdateCheckOutcome::Answered);

    // The program 2.3.2 against 233: newer, the available label is the version's name.
    const UpdateCatalogueRow app = RowOfKind(kUpdateKindApp, AppVersionNumber("2.3.2"));
    const UpdateInfo program =
        *EvaluateAnswer(app, *ParseUpdateAnswer(R"({"version":"233","version_name":"2.3.3"})"));
    EXPECT_EQ(program.status, kUpdateStatusNeeded);
    EXPECT_EQ(program.installedLabel, "V232");
    EXPECT_EQ(program.availableLabel, "2.3.3");

    // Firmware versions are read as hexadecimal: "01a0" is 0x1A0, above 0x105, so it is needed.
    // The program's "2.3.3" drops its dots to 233, above 232. "23a" for the program, and "v106",
    // empty text or nine digits for the mouse, give no result at all.
    struct Case
    {
        UpdateCatalogueRow row;
        std::string version;
        std::optional<int> status;
    };
    const std::vector<Case> cases = {
        {mouse, "0105", kUpdateStatusCurrent}, {mouse, "0104", kUpdateStatusCurrent},
        {mouse, "01a0", kUpdateStatusNeeded},  {app, "2.3.3", kUpdateStatusNeeded},
        {app, "232", kUpdateStatusCurrent},    {app, "23a", std::nullopt},
        {mouse, "v106", std::nullopt},         {mouse, "", std::nullopt},
        {mouse, "123456789", std::nullopt},
    };
    for (const Case& c : cases) {
        UpdateAnswer answer;
        answer.version = c.version;
        const std::optional<UpdateInfo> info = EvaluateAnswer(c.row, answer);
        ASSERT_EQ(info.has_value(), c.status.has_value()) << c.version;
        if (info) {
            EXPECT_EQ(info->status, *c.status) << c.version;
        }
    }
}

// A first pass shows the keyboard's installed label V0105 with no available label, status current
// and an outcome other than Answered, because no server has been asked yet.
TEST(UpdateAnswerEvaluation, FirstPassShowsTheInstalledVersionOnly)
{
    const UpdateInfo info = FirstPassInfo(RowOfKind(kUpdateKindKeyboard, 0x0105));
    EXPECT_EQ(info.name, "MW7");
    EXPECT_EQ(info.installedLabel, "V0105");
    EXPECT_TRUE(info.availableLabel.empty());
    EXPECT_EQ(info.status, kUpdateStatusCurrent);
    EXPECT_NE(info.outcome, UpdateCheckOutcome::Answered);
}

} // namespace
} // namespace t47
