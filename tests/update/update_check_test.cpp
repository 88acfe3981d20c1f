// The update check against the tests' loopback server for every kind of answer, the list's
// passes and status, the installer's messages, and the worker stopping during a stalled request.

#include "LoopbackServer.h"
#include "UpdateTestSupport.h"
#include "sim/ManualDispatcher.h"
#include "update/UpdateCheck.h"
#include "update/UpdateList.h"

#include <gtest/gtest.h>

namespace t47 {
namespace {

using test::HttpReply;
using test::HttpRequestSeen;
using test::LoopbackServer;

// The 500 ms send and receive timeouts make the silent and hang-up scenarios end quickly.
// Connecting gets 5 s so a slow start of the loopback server is not taken for a failure.
HttpClientSettings QuickSettings()
{
    HttpClientSettings settings;
    settings.connectTimeoutMs = 5000;
    settings.sendTimeoutMs = 500;
    settings.receiveTimeoutMs = 500;
    return settings;
}

/// The answers a test server gives, chosen by the request's version.
HttpReply Scenario(const std::string& name)
{
    // The "current" reply repeats the mouse row's installed 0105, so the row is answered but not
    // newer.
    if (name == "current")
        return {200, R"({"version":"0105","name":"Q38","path":""})"};
    if (name == "firmware")
        return {200, R"({"version":"0106","name":"Q38","path":"https://files.example/q38.bin","device_id":2})"};
    if (name == "app")
        return {200, R"({"version":"233","version_name":"2.3.3","path":"https://files.example/t47.run"})"};
    if (name == "404")
        return {404, R"({"version":"9999","message":"not found"})"};
    if (name == "garbage")
        return {200, "\x89PNG\r\n\x1a\n garbage {version"};
    // The padding makes the body larger than 110 KB, above the 100 KB that the cases below treat
    // as telling nothing.
    if (name == "huge")
        return {200, R"({"version":"0106","padding":")" + std::string(110 * 1024, 'x') + "\"}"};
    // "silent" sets the reply's third field. Any other name, such as "hangup", falls through to a
    // reply that sets the fourth field instead. Both end as NoAnswer below.
    if (name == "silent")
        return {200, "", true};
    return {200, "", false, true};
}

// Same lookup as in the answer tests, except that a missing kind silently yields a default row.
UpdateCatalogueRow Row(int kind, uint32_t version)
{
    for (UpdateCatalogueRow row : UpdateCatalogue()) {
        if (row.kind == kind) {
            row.version = version;
            return row;
        }
    }
    return {};
}

// Every test in this fixture begins with test::ClearProxyEnvironment, so proxy settings in the
// environment cannot steer the loopback requests.
class UpdateCheckTest : public ::testing::Test
{
  protected:
    void SetUp() override { test::ClearProxyEnvironment(); }
};

// Each case gets a fresh server, so its request count starts at zero. Every case must send exactly
// one POST to /api/updates whose body equals UpdateRequestBody for the row. A current answer
// repeats the installed label as the available one. Failures leave the available label empty and
// the status current, so nothing is offered.
TEST_F(UpdateCheckTest, EachKindOfAnswerGivesItsRowResult)
{
    struct Case
    {
        std::string scenario;
        UpdateCatalogueRow row;
        UpdateCheckOutcome outcome;
        int status;
        std::string installed;
        std::string available;
    };
    const UpdateCatalogueRow mouse = Row(kUpdateKindMouse, 0x0105);
    const UpdateCatalogueRow app = Row(kUpdateKindApp, 232);
    const std::vector<Case> cases = {
        {"current", mouse, UpdateCheckOutcome::Answered, kUpdateStatusCurrent, "V0105", "V0105"},
        {"firmware", mouse, UpdateCheckOutcome::Answered, kUpdateStatusNeeded, "V0105", "V0106"},
        {"app", app, UpdateCheckOutcome::Answered, kUpdateStatusNeeded, "V232", "2.3.3"},
        // An error page, garbage, an answer over 100 KB, silence and a hang-up tell nothing.
        {"404", mouse, UpdateCheckOutcome::NoAnswer, kUpdateStatusCurrent, "V0105", ""},
        {"garbage", mouse, UpdateCheckOutcome::NoAnswer, kUpdateStatusCurrent, "V0105", ""},
        {"huge", mouse, UpdateCheckOutcome::NoAnswer, kUpdateStatusCurrent, "V0105", ""},
        {"silent", mouse, UpdateCheckOutcome::NoAnswer, kUpdateStatusCurrent, "V0105", ""},
        {"hangup", app, UpdateCheckOutcome::NoAnswer, kUpdateStatusCurrent, "V232", ""},
    };
    for (const Case& c : cases) {
        LoopbackServer server([&](const HttpRequestSeen&) { return Scenario(c.scenario); });
        HttpClient client(QuickSettings());
        const UpdateInfo info = CheckUpdateRow(client, server.Address(), c.row);
        EXPECT_EQ(info.outcome, c.outcome) << c.scenario;
        EXPECT_EQ(info.status, c.status) << c.scenario;
        EXPECT_EQ(info.installedLabel, c.installed) << c.scenario;
        EXPECT_EQ(info.availableLabel, c.available) << c.scenario;
        ASSERT_EQ(server.Requests().size(), 1u) << c.scenario;
        EXPECT_EQ(server.Requests()[0].requestLine, "POST /api/updates HTTP/1.1");
        EXPECT_EQ(server.Requests()[0].body, UpdateRequestBody(c.row));
    }
}

// A closed port and an empty address both give NoServer. The TLS server presents a self-signed
// certificate made in a mkdtemp folder; mkdtemp fills in the XXXXXX in place, which is why the
// buffer is writable. The client must treat that server as absent and must not take its newer
// version.
TEST_F(UpdateCheckTest, NoServerAndUntrustedServerAreBothNoServer)
{
    HttpClient client(QuickSettings());
    EXPECT_EQ(CheckUpdateRow(client, test::ClosedLoopbackAddress(), Row(kUpdateKindApp, 10)).outcome,
              UpdateCheckOutcome::NoServer);
    EXPECT_EQ(CheckUpdateRow(client, "", Row(kUpdateKindApp, 10)).outcome, UpdateCheckOutcome::NoServer);

    std::string pattern = (std::filesystem::temp_directory_path() / "t47-tls-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(pattern.data());
    ASSERT_TRUE(test::MakeSelfSignedCertificate(folder));
    {
        LoopbackServer tls([](const HttpRequestSeen&) { return Scenario("firmware"); }, folder);
        const UpdateInfo info = CheckUpdateRow(client, tls.Address(), Row(kUpdateKindMouse, 0x0105));
        EXPECT_EQ(info.outcome, UpdateCheckOutcome::NoServer);
        EXPECT_EQ(info.status, kUpdateStatusCurrent) << "a forged answer must not offer an update";
    }
    // The folder is removed only after the inner scope has destroyed the server that used the
    // certificate.
    std::filesystem::remove_all(folder);
}

// A connected row of version 0 is NotAsked, and the server sees no request at all.
TEST_F(UpdateCheckTest, ARowOfUnknownVersionIsNotAsked)
{
    LoopbackServer server([](const HttpRequestSeen&) { return Scenario("firmware"); });
    HttpClient client(QuickSettings());
    UpdateCatalogueRow mouse = Row(kUpdateKindMouse, 0);
    mouse.connected = true;
    const UpdateInfo info = CheckUpdateRow(client, server.Address(), mouse);
    EXPECT_EQ(info.outcome, UpdateCheckOutcome::NotAsked);
    EXPECT_EQ(info.status, kUpdateStatusCurrent);
    EXPECT_TRUE(server.Requests().empty()) << "an answer could not be compared with anything";
}

// Dereferences EvaluateAnswer's result, so it may be called only with versions that evaluation
// accepts.
UpdateInfo Answered(const UpdateCatalogueRow& row, const std::string& version)
{
    UpdateAnswer answer;
    answer.version = version;
    return *EvaluateAnswer(row, answer);
}

// Starts from the first-pass info, so labels and status stay as before any answer, and only the
// outcome is replaced.
UpdateInfo Unanswered(const UpdateCatalogueRow& row, UpdateCheckOutcome outcome)
{
    UpdateInfo info = FirstPassInfo(row);
    info.outcome = outcome;
    return info;
}

// Any newer row makes updates available. Any answered row with nothing newer means up to date,
// even when other rows failed. No answered row at all means no information, whether the rows got
// NoServer, NoAnswer or a mix.
TEST(UpdateListStatus, FollowsWhatTheRowsGot)
{
    const UpdateCatalogueRow mouse = Row(kUpdateKindMouse, 0x0105);
    const UpdateCatalogueRow app = Row(kUpdateKindApp, 232);
    struct Case
    {
        std::string what;
        UpdateInfo mouse, app;
        int status;
    };
    const std::vector<Case> cases = {
        {"all unreachable", Unanswered(mouse, UpdateCheckOutcome::NoServer), Unanswered(app, UpdateCheckOutcome::NoServer),
         update_status::kNoInformation},
        {"all current", Answered(mouse, "0105"), Answered(app, "232"), update_status::kUpToDate},
        {"one newer, one unreachable", Answered(mouse, "0106"), Unanswered(app, UpdateCheckOutcome::NoServer),
         update_status::kAvailable},
        // Nothing newer where an answer came: up to date as of this check; the row that could
        // not be checked says so itself.
        {"current and garbage", Answered(mouse, "0105"), Unanswered(app, UpdateCheckOutcome::NoAnswer),
         update_status::kUpToDate},
        {"unreachable and current", Unanswered(mouse, UpdateCheckOutcome::NoServer), Answered(app, "232"),
         update_status::kUpToDate},
        {"garbage everywhere", Unanswered(mouse, UpdateCheckOutcome::NoAnswer),
         Unanswered(app, UpdateCheckOutcome::NoAnswer), update_status::kNoInformation},
        {"unreachable and garbage", Unanswered(mouse, UpdateCheckOutcome::NoServer),
         Unanswered(app, UpdateCheckOutcome::NoAnswer), update_status::kNoInformation},
    };
    // The status reads checking from Begin until Finish, whatever results were applied in between.
    for (const Case& c : cases) {
        UpdateList list;
        list.Begin({mouse, app});
        EXPECT_EQ(list.Status(), update_status::kChecking);
        list.ApplyResult(0, c.mouse);
        list.ApplyResult(1, c.app);
        list.Finish();
        EXPECT_EQ(list.Status(), c.status) << c.what;
        EXPECT_EQ(list.AnsweredAny(), c.mouse.outcome == UpdateCheckOutcome::Answered ||
                                          c.app.outcome == UpdateCheckOutcome::Answered)
            << c.what;
        // Exactly the rows that need an update are ticked and can be changed.
        for (const UpdateListRow& row : list.Rows()) {
            EXPECT_EQ(row.checked, row.state == update_state::kNeeded) << c.what;
            EXPECT_EQ(row.checkEnabled, row.state == update_state::kNeeded) << c.what;
        }
    }
}

// The keyboard (0101 against 0102) and the mouse (0105 against 0106) need updates, and the program
// is current, so the list starts as available.
TEST(UpdateListInstall, InstallerMessagesMoveTheWaitingRows)
{
    const UpdateCatalogueRow mouse = Row(kUpdateKindMouse, 0x0105);
    const UpdateCatalogueRow keyboard = Row(kUpdateKindKeyboard, 0x0101);
    const UpdateCatalogueRow app = Row(kUpdateKindApp, 232);
    UpdateList list;
    list.Begin({keyboard, mouse, app});
    list.ApplyResult(0, Answered(keyboard, "0102"));
    list.ApplyResult(1, Answered(mouse, "0106"));
    list.ApplyResult(2, Answered(app, "232"));
    list.Finish();
    ASSERT_EQ(list.Status(), update_status::kAvailable);

    // The user keeps only the mouse ticked and confirms.
    EXPECT_TRUE(list.SetChecked(0, false));
    // A row that needs no update cannot be ticked, so SetChecked returns false.
    EXPECT_FALSE(list.SetChecked(2, true)) << "a row without update cannot be ticked";
    // After confirming, the unticked keyboard stays needed but its tick is locked, and the ticked
    // mouse waits for the installer.
    EXPECT_TRUE(list.ConfirmUpdate());
    EXPECT_EQ(list.Rows()[0].state, update_state::kNeeded);
    EXPECT_FALSE(list.Rows()[0].checkEnabled);
    EXPECT_EQ(list.Rows()[1].state, update_state::kWaiting);
    // Nothing runs yet: without an installer the window may still close.
    EXPECT_FALSE(list.RefusesClose());

    // Row starts at 99, so the later check that it is 1 proves OnInstallerMessage wrote it. Code 7
    // is not one of the installer codes and changes nothing.
    size_t row = 99;
    EXPECT_EQ(list.OnInstallerMessage(7, 50, &row), UpdateList::InstallEffect::None);
    // The first progress message goes to the waiting row, index 1. It moves that row to installing
    // and the list to updating, and from then on the window refuses to close.
    EXPECT_EQ(list.OnInstallerMessage(kInstallProgress, 40, &row), UpdateList::InstallEffect::Progress);
    EXPECT_EQ(row, 1u);
    EXPECT_EQ(list.Rows()[1].progress, 40);
    EXPECT_EQ(list.Rows()[1].state, update_state::kInstalling);
    EXPECT_EQ(list.Status(), update_status::kUpdating);
    EXPECT_TRUE(list.RefusesClose());

    // When the row is done, its installed label takes the version just installed, its available
    // label is cleared and its tick removed. With no installer running, closing is allowed again
    // and the keyboard's tick unlocks.
    EXPECT_EQ(list.OnInstallerMessage(kInstallRowDone, 0, &row), UpdateList::InstallEffect::RowDone);
    const UpdateListRow& done = list.Rows()[1];
    EXPECT_EQ(done.state, update_state::kUpdated);
    EXPECT_EQ(done.info.installedLabel, "V0106");
    EXPECT_TRUE(done.info.availableLabel.empty());
    EXPECT_FALSE(done.checked);
    EXPECT_FALSE(list.RefusesClose());
    // The keyboard still needs its update: it can be ticked again and the status says so.
    EXPECT_TRUE(list.Rows()[0].checkEnabled);
    EXPECT_EQ(list.Status(), update_status::kAvailable);
    // Nothing left to install: messages change nothing.
    EXPECT_EQ(list.OnInstallerMessage(kInstallRowDone, 0), UpdateList::InstallEffect::None);
}

// The program row's key contains "ALL", so it gets the program reply and the mouse gets the
// firmware reply. Results reach the callbacks only when the test pumps the ManualDispatcher, so
// the UpdateList is touched only on the test's thread. PumpUntil gives up after 30 s.
TEST_F(UpdateCheckTest, WorkerHandsEveryRowToTheUiThreadInOrder)
{
    LoopbackServer server([](const HttpRequestSeen& request) {
        return Scenario(request.body.find("ALL") != std::string::npos ? "app" : "firmware");
    });
    sim::ManualDispatcher ui;
    UpdateCheckThread worker(ui, {server.Address(), QuickSettings(), nullptr});
    const std::vector<UpdateCatalogueRow> rows = {Row(kUpdateKindMouse, 0x0105), Row(kUpdateKindApp, 232)};
    UpdateList list;
    list.Begin(rows);
    std::vector<size_t> order;
    bool finished = false;
    worker.Start(rows,
                 [&](size_t index, const UpdateInfo& info) {
                     order.push_back(index);
                     list.ApplyResult(index, info);
                 },
                 [&] {
                     list.Finish();
                     finished = true;
                 });
    ASSERT_TRUE(ui.PumpUntil([&] { return finished; }, std::chrono::seconds(30)));
    EXPECT_EQ(order, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(list.Status(), update_status::kAvailable);
    EXPECT_EQ(list.Rows()[1].info.availableLabel, "2.3.3");
}

// With an hour's receive timeout, only Stop can end the stalled request. WaitForStall makes sure
// the worker is inside it. RunPending then drains anything already posted: no row result and no
// finish callback may arrive after the stop, and the second row must never open a connection.
TEST_F(UpdateCheckTest, StoppingDuringAStalledRequestEndsTheWorkerWithoutResults)
{
    LoopbackServer server([](const HttpRequestSeen&) { return Scenario("silent"); });
    sim::ManualDispatcher ui;
    HttpClientSettings patient;
    patient.receiveTimeoutMs = 3600 * 1000; // only the stop can end the request
    UpdateCheckThread worker(ui, {server.Address(), patient, nullptr});
    int results = 0;
    worker.Start({Row(kUpdateKindMouse, 0x0105), Row(kUpdateKindApp, 232)},
                 [&](size_t, const UpdateInfo&) { ++results; }, [&] { ++results; });
    server.WaitForStall();
    worker.Stop(); // returns only when the worker has ended
    EXPECT_FALSE(worker.Started());
    ui.RunPending();
    EXPECT_EQ(results, 0);
    EXPECT_EQ(server.Connections(), 1) << "the second row must not be asked after the stop";
}

} // namespace
} // namespace t47
