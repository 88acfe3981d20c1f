// The settings window's update list against the tests' loopback server, for every kind of answer:
// the rows, their texts and ticks, the status line, the notice, the last-check file; the window
// closing during a stalled request; an installation reported by an outside installer.

#include "app/AppTestSupport.h"
#include "app/CAboutWnd.h"
#include "app/CSetWnd.h"
#include "app/MainWndMessages.h"
#include "profiles/UpdateTimeFile.h"
#include "ui/CUpdateInfoListItemUI.h"
#include "ui/LanguageText.h"
#include "update/LoopbackServer.h"
#include "update/UpdateTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QStackedWidget>

#include <atomic>

namespace t47 {
namespace {

using test::HttpReply;
using test::HttpRequestSeen;
using test::LoopbackServer;

// Installed versions given to BuildUpdateRows; the list shows them as "V" plus four hex digits,
// e.g. 0x0105 as "V0105".
constexpr uint32_t kKeyboardVersion = 0x0105;
constexpr uint32_t kMouseVersion = 0x0210;
constexpr uint32_t kHeadsetVersion = 0x0100;
constexpr uint32_t kProgramVersion = 10; // "0.1.0"

// Pairs of device kind and version, given mouse, keyboard, headset; the tests expect the list in
// keyboard, mouse, headset order with the program last.
std::vector<UpdateCatalogueRow> ConnectedRows()
{
    return BuildUpdateRows({{2, kMouseVersion}, {1, kKeyboardVersion}, {7, kHeadsetVersion}}, kProgramVersion);
}

/// The version a request asks about, as sent ("version=…").
std::string AskedVersion(const HttpRequestSeen& request)
{
    // No "version=" in the body gives an empty version rather than a failed substr.
    const size_t at = request.body.find("version=");
    const std::string version = at == std::string::npos ? std::string() : request.body.substr(at + 8);
    // Cuts at the zero byte that ends the body, e.g. "app_key=NULL&version=0210\0" gives "0210".
    return version.substr(0, version.find('\0'));
}

/// The loopback server's answer in each scenario, to any of the window's rows.
HttpReply Answer(const std::string& scenario, const HttpRequestSeen& request)
{
    // The answer that says "nothing newer": the asked version echoed with an empty path.
    const std::string current = R"({"version":")" + AskedVersion(request) + R"(","path":""})";
    // The mouse and program requests are told apart by these tags in the body.
    const bool mouse = request.body.find("Zelta_2_") != std::string::npos;
    const bool program = request.body.find("Zelta_0_") != std::string::npos;
    if (scenario == "up_to_date")
        return {200, current};
    if (scenario == "newer_firmware")
        return {200, mouse ? R"({"version":"0211","path":"https://files.example/q38.bin"})" : current};
    if (scenario == "newer_app")
        return {200, program ? R"({"version":"11","version_name":"0.1.1","path":"https://files.example/t47"})" : current};
    if (scenario == "not_found")
        return {404, R"({"message":"no such product"})"};
    if (scenario == "garbage")
        return {200, "<html><body>Service moved</body></html>"};
    if (scenario == "garbage_for_mouse")
        return {200, mouse ? "<html><body>Service moved</body></html>" : current};
    if (scenario == "too_big")
        return {200, R"({"version":"ffff","padding":")" + std::string(120 * 1024, ' ') + "\"}"};
    if (scenario == "no_answer")
        return {200, "", true};
    // The server for this case speaks TLS with a self-signed certificate, so the client never
    // sends its request.
    return {200, current}; // "untrusted_certificate": the answer never gets through
}

// Each test gets a fresh settings window and no last-check file, so the date it reads was written
// by its own check.
class SettingsUpdateTest : public test::AppTest
{
  protected:
    void SetUp() override
    {
        AppTest::SetUp();
        test::ClearProxyEnvironment();
        std::filesystem::remove(UpdateTimePathIn(UserDataFolder()));
    }

    // Closes a window a test left open before it is destroyed.
    void TearDown() override
    {
        if (window)
            window->Close(0);
        window.reset();
    }

    // Rows and address are set before Create; the check starts without any further call, as the
    // stall test shows.
    void Open(const std::string& address, std::vector<UpdateCatalogueRow> rows, HttpClientSettings http)
    {
        window = std::make_unique<CSetWnd>(nullptr, 1);
        window->SetUpdateRows(std::move(rows));
        window->SetUpdateCheckConfig({address, http, nullptr});
        ASSERT_TRUE(window->Create());
        window->show();
    }

    // Send and receive time-outs of 400 ms keep the unanswered cases short; the connect time-out
    // stays at 5 s.
    static HttpClientSettings Quick()
    {
        HttpClientSettings http;
        http.connectTimeoutMs = 5000;
        http.sendTimeoutMs = 400;
        http.receiveTimeoutMs = 400;
        return http;
    }

    // Waits up to 60 seconds.
    bool WaitForCheck() { return test::PumpUntil(nullptr, [this] { return window->Updates().CheckFinished(); }, 60000); }

    QString Text(const char* name) const
    {
        QWidget* control = window->FindControl(QLatin1String(name));
        // A missing control gives an empty text, so the assertion fails instead of dereferencing
        // null.
        return control != nullptr ? ui::GetControlText(control) : QString();
    }
    bool Visible(const char* name) const
    {
        QWidget* control = window->FindControl(QLatin1String(name));
        // Visibility relative to the window, not to the screen.
        return control != nullptr && control->isVisibleTo(window.get());
    }
    QString RowStatus(int row) const
    {
        auto* label = window->UpdateRowItem(row)->findChild<QLabel*>(QStringLiteral("update_state_text"));
        return label != nullptr ? label->text() : QString();
    }
    // Sends the same "click" notification the window's controls raise when clicked.
    void Click(const char* name) { window->PaintManager().SendNotify(window->FindControl(QLatin1String(name)), QStringLiteral("click")); }

    void SaveScreenshot(const std::string& name)
    {
        const QByteArray folder = qgetenv("T47_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QCoreApplication::processEvents();
        window->grab().save(QString::fromUtf8(folder) + QStringLiteral("/settings_update_%1.png").arg(QString::fromStdString(name)));
    }

    std::unique_ptr<CSetWnd> window;
};

TEST_F(SettingsUpdateTest, EachKindOfAnswerFillsTheListTruthfully)
{
    struct Case
    {
        std::string scenario;
        QString status;          ///< the status line starts with this
        int neededRow;           ///< the row offered for update, -1 for none
        QString neededAvailable; ///< its available label
        bool answered;           ///< the rows say what the server said
        // Set only for garbage_for_mouse, where the mouse row is the one left unchecked.
        int unansweredRow = -1;  ///< a row that alone could not be checked
    };
    // Rows: keyboard, mouse, headset, program.
    const std::vector<Case> cases = {
        {"up_to_date", "Everything is up to date. Last check: ", -1, "", true},
        {"newer_firmware", "Updates are available", 1, "V0211", true},
        {"newer_app", "Updates are available", 3, "V0.1.1", true},
        {"not_found", "No update information could be obtained", -1, "", false},
        {"garbage", "No update information could be obtained", -1, "", false},
        {"garbage_for_mouse", "Everything is up to date. Last check: ", -1, "", true, 1},
        {"too_big", "No update information could be obtained", -1, "", false},
        {"no_answer", "No update information could be obtained", -1, "", false},
        {"untrusted_certificate", "No update information could be obtained", -1, "", false},
    };
    std::string pattern = (std::filesystem::temp_directory_path() / "t47-tls-XXXXXX").string();
    // mkdtemp fills in the X's and creates the folder; one certificate serves all cases.
    const std::filesystem::path tlsFolder = ::mkdtemp(pattern.data());
    ASSERT_TRUE(test::MakeSelfSignedCertificate(tlsFolder));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        // Removed before each case, so the date check below sees this case's write.
        std::filesystem::remove(UpdateTimePathIn(UserDataFolder()));
        LoopbackServer server([&](const HttpRequestSeen& request) { return Answer(c.scenario, request); },
                              c.scenario == "untrusted_certificate" ? tlsFolder : std::filesystem::path());
        Open(server.Address(), ConnectedRows(), Quick());
        ASSERT_TRUE(WaitForCheck());

        ASSERT_EQ(window->Updates().Rows().size(), 4u);
        const std::vector<std::pair<QString, QString>> names = {
            {"Keyboard MW7", "V0105"}, {"Mouse Q38", "V0210"}, {"Headset H65", "V0100"}, {"Program", ProgramVersionText()}};
        for (int row = 0; row < 4; ++row) {
            ui::CUpdateInfoListItemUI* item = window->UpdateRowItem(row);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->GetItemName(), names[size_t(row)].first);
            const bool needed = row == c.neededRow;
            EXPECT_EQ(item->GetInstalledVersion(), names[size_t(row)].second);
            EXPECT_EQ(item->GetAvailableVersion(), needed ? c.neededAvailable : QString());
            // For garbage_for_mouse, answered is true but unansweredRow is 1, so row 1 reads
            // "Could not be checked" and the others "Up to date".
            const bool answered = c.answered && row != c.unansweredRow;
            EXPECT_EQ(RowStatus(row), needed ? QString("Update available")
                                             : (answered ? QString("Up to date") : QString("Could not be checked")));
            EXPECT_EQ(item->IsChecked(), needed);
            // Only the row offered for update is ticked and can be unticked.
            EXPECT_EQ(item->IsCheckEnabled(), needed);
        }
        EXPECT_TRUE(Text("Update_Status_text").startsWith(c.status)) << Text("Update_Status_text").toStdString();
        EXPECT_EQ(Visible("update_status_ring"), false);
        EXPECT_EQ(Visible("update_fw_and_ap"), c.neededRow >= 0);
        EXPECT_EQ(Visible("update_tishi_layout"), c.neededRow >= 0) << "the notice only tells of real updates";
        // The retry button shows when any row went unanswered, including a single one.
        EXPECT_EQ(Visible("update_retry_btn"), !c.answered || c.unansweredRow >= 0)
            << "unanswered rows can be checked again";
        // The file keeps the date of the last check, answered or not.
        const std::optional<std::string> date = ReadLastUpdateDate(UpdateTimePathIn(UserDataFolder()));
        // Failed checks write today's date too.
        EXPECT_EQ(date, std::optional<std::string>(TodayUpdateDate()));
        if (c.scenario == "up_to_date") {
            EXPECT_EQ(Text("Update_Status_text"),
                      "Everything is up to date. Last check: " + QString::fromStdString(TodayUpdateDate()));
        }
        if (c.scenario == "untrusted_certificate") {
            // The handshake fails, so the server never receives a request.
            EXPECT_TRUE(server.Requests().empty());
        }
        SaveScreenshot(c.scenario);
        ASSERT_TRUE(window->Close(0));
        // Resets so that the next case opens a new window against a new server.
        window.reset();
    }
    std::filesystem::remove_all(tlsFolder);
}

TEST_F(SettingsUpdateTest, WithoutDevicesOnlyTheProgramIsListed)
{
    LoopbackServer server([](const HttpRequestSeen& request) { return Answer("up_to_date", request); });
    // No devices, so only the program row is built.
    Open(server.Address(), BuildUpdateRows({}, kProgramVersion), Quick());
    ASSERT_TRUE(WaitForCheck());
    ASSERT_EQ(window->Updates().Rows().size(), 1u);
    EXPECT_EQ(window->UpdateRowItem(0)->GetItemName(), "Program");
    EXPECT_EQ(window->UpdateRowItem(1), nullptr);
    SaveScreenshot("no_device");
}

TEST_F(SettingsUpdateTest, RowsThatCouldNotBeCheckedCanBeCheckedAgain)
{
    // Atomic because the server's handler reads it on another thread while the test sets it.
    std::atomic<bool> serverUp{false};
    LoopbackServer server([&serverUp](const HttpRequestSeen& request) {
        return Answer(serverUp ? "up_to_date" : "not_found", request);
    });
    Open(server.Address(), BuildUpdateRows({}, kProgramVersion), Quick());
    ASSERT_TRUE(WaitForCheck());
    EXPECT_EQ(RowStatus(0), "Could not be checked");
    EXPECT_TRUE(Visible("update_retry_btn")) << "a way to try again";

    serverUp = true;
    Click("update_retry_btn");
    // Clicking starts a new check at once and hides the button until it ends.
    EXPECT_FALSE(Visible("update_retry_btn")) << "nothing to retry while the check runs";
    ASSERT_TRUE(WaitForCheck());
    EXPECT_NE(RowStatus(0), "Could not be checked");
    EXPECT_FALSE(Visible("update_retry_btn"));
}

TEST_F(SettingsUpdateTest, ADeviceOfUnknownVersionIsListedAndSaysSo)
{
    LoopbackServer server([](const HttpRequestSeen& request) { return Answer("up_to_date", request); });
    // Version 0 stands for a mouse of unknown version.
    Open(server.Address(), BuildUpdateRows({{2, 0}, {1, kKeyboardVersion}}, kProgramVersion), Quick());
    ASSERT_TRUE(WaitForCheck());
    ASSERT_EQ(window->Updates().Rows().size(), 3u);
    EXPECT_EQ(window->UpdateRowItem(1)->GetItemName(), "Mouse Q38");
    EXPECT_EQ(window->UpdateRowItem(1)->GetInstalledVersion(), "Version unknown");
    EXPECT_EQ(RowStatus(1), "Could not be checked");
    EXPECT_FALSE(window->UpdateRowItem(1)->IsCheckEnabled());
    // The mouse row is listed but never asked, so two requests reach the server.
    EXPECT_EQ(server.Requests().size(), 2u) << "the keyboard and the program only";
    EXPECT_TRUE(Text("Update_Status_text").startsWith("Everything is up to date"));
    EXPECT_FALSE(Visible("update_retry_btn")) << "a row that is never asked has nothing to retry";
}

TEST_F(SettingsUpdateTest, ClosingDuringAStalledRequestEndsTheCheckAtOnce)
{
    LoopbackServer server([](const HttpRequestSeen& request) { return Answer("no_answer", request); });
    HttpClientSettings patient = Quick();
    // One hour, so only closing the window can end the request.
    patient.receiveTimeoutMs = 3600 * 1000; // only the close can end the request
    Open(server.Address(), ConnectedRows(), patient);
    // Waits until the server holds the request unanswered.
    ASSERT_TRUE(test::PumpUntil(nullptr, [&] { return server.Stalling(); }, 30000));
    // The window keeps working while the request hangs: it shows that it is checking.
    QCoreApplication::processEvents();
    EXPECT_EQ(Text("Update_Status_text"), "Checking for updates…");
    EXPECT_TRUE(Visible("update_status_ring"));
    EXPECT_EQ(RowStatus(0), "Checking…");
    EXPECT_FALSE(Visible("update_tishi_layout")) << "nothing is claimed while nothing was checked";
    SaveScreenshot("checking");

    // Close waits for the worker, so the check is over when it returns true.
    EXPECT_TRUE(window->Close(0)); // returns once the worker has ended
    EXPECT_FALSE(window->Updates().CheckFinished());
    // One connection: after the close the check asked no further row.
    EXPECT_EQ(server.Connections(), 1);
}

TEST_F(SettingsUpdateTest, AnOutsideInstallerReportsThroughTheWindowWhichStaysOpenMeanwhile)
{
    LoopbackServer server([](const HttpRequestSeen& request) { return Answer("newer_firmware", request); });
    Open(server.Address(), ConnectedRows(), Quick());
    ASSERT_TRUE(WaitForCheck());
    // Page 0 is the list, page 1 the confirmation reached from the update button.
    auto* pages = window->FindControl<QStackedWidget>(QStringLiteral("get_update_tab_layout"));
    ASSERT_NE(pages, nullptr);

    // The user clears and ticks the mouse again: the update button follows the ticks.
    QCheckBox* mouseTick = window->UpdateRowItem(1)->GetCheckBox();
    mouseTick->click();
    // With no row ticked the update button hides.
    EXPECT_FALSE(Visible("update_fw_and_ap"));
    mouseTick->click();
    EXPECT_TRUE(Visible("update_fw_and_ap"));

    Click("update_fw_and_ap");
    EXPECT_EQ(pages->currentIndex(), 1);
    Click("update_OK_btn");
    EXPECT_EQ(pages->currentIndex(), 0);
    // Confirming only marks the row as waiting; the progress comes from outside through
    // OnUpdateServiceMessage.
    EXPECT_EQ(window->Updates().Rows()[1].state, update_state::kWaiting);
    EXPECT_EQ(RowStatus(1), "Waiting to download");
    EXPECT_FALSE(Visible("update_fw_and_ap")) << "nothing more to start meanwhile";

    window->OnUpdateServiceMessage(kInstallProgress, 40);
    EXPECT_EQ(window->Updates().Rows()[1].state, update_state::kInstalling);
    auto* progress = window->UpdateRowItem(1)->findChild<QLabel*>(QStringLiteral("update_progress_value"));
    EXPECT_EQ(progress->text(), "40%");
    EXPECT_TRUE(progress->isVisibleTo(window.get()));
    EXPECT_TRUE(Text("Update_Status_text").startsWith("Updating"));
    SaveScreenshot("installing");
    // Close refuses while a row is installing, and the window stays shown.
    EXPECT_FALSE(window->Close(0)) << "an installation is running";
    EXPECT_TRUE(window->isVisible());

    // The finished row takes the version the server offered.
    window->OnUpdateServiceMessage(kInstallRowDone, 0);
    EXPECT_EQ(window->UpdateRowItem(1)->GetInstalledVersion(), "V0211");
    EXPECT_EQ(RowStatus(1), "Up to date");
    EXPECT_TRUE(Text("Update_Status_text").startsWith("Everything is up to date"));
    EXPECT_TRUE(window->Close(0));
}

} // namespace
} // namespace t47
