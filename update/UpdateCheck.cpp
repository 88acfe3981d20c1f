/*
 * Runs the update check. CheckUpdateRow sends one POST per row through HttpClient and maps what
 * came back to an UpdateInfo. UpdateCheckThread walks the rows on its worker thread and posts each
 * result to the UI dispatcher. The shared listening_ flag, cleared by Stop before it aborts and
 * joins, turns results already queued on the UI side into no-ops.
 */
#include "update/UpdateCheck.h"

#include "transport/Dispatcher.h"
#include "transport/ThreadName.h"

#include <cstdlib>

#ifndef T47_UPDATE_SERVER_URL
#error "T47_UPDATE_SERVER_URL is given by the build"
#endif

namespace t47 {
namespace {

bool IsSuccessStatus(long status)
{
    return status >= 200 && status < 300;
}

} // namespace

std::string UpdateServerAddress()
{
    // A set variable wins even when it is empty; an empty address then makes every asked row
    // NoServer.
    if (const char* address = std::getenv(kUpdateServerVariable); address != nullptr)
        return address;
    return T47_UPDATE_SERVER_URL;
}

UpdateCheckConfig DefaultUpdateCheckConfig()
{
    UpdateCheckConfig config;
    config.serverAddress = UpdateServerAddress();
    config.proxies = std::make_shared<DesktopProxySource>();
    return config;
}

UpdateInfo CheckUpdateRow(HttpClient& client, const std::string& serverAddress, const UpdateCatalogueRow& row)
{
    UpdateInfo info = FirstPassInfo(row);
    // The unknown-version test comes first, so such rows report NotAsked even when no server is
    // configured.
    if (VersionUnknown(row)) {
        info.outcome = UpdateCheckOutcome::NotAsked;
        return info;
    }
    if (serverAddress.empty()) {
        info.outcome = UpdateCheckOutcome::NoServer;
        return info;
    }
    const std::string body = UpdateRequestBody(row);
    std::vector<char> response;
    const long received =
        client.Request("POST", UpdateRequestUrl(serverAddress), body, response, HttpClient::kUpdateResponseCapacity);
    const std::string_view text(response.data(), response.size());
    // A zero count whose response holds the client's kNoLinkServer text means no request was sent;
    // any other failure ends as NoAnswer.
    if (received == 0 && text == HttpClient::kNoLinkServer) {
        info.outcome = UpdateCheckOutcome::NoServer;
        return info;
    }
    // An error page, a cut-off answer or one that is not ours tells nothing about the versions.
    if (received <= 0 || client.Truncated() || !IsSuccessStatus(client.StatusCode()))
        return info;
    const std::optional<UpdateAnswer> answer = ParseUpdateAnswer(text);
    if (!answer)
        return info;
    // An answer whose version is no number in the row's base keeps the first-pass values and
    // NoAnswer.
    if (std::optional<UpdateInfo> answered = EvaluateAnswer(row, *answer))
        return *answered;
    return info;
}

UpdateCheckThread::UpdateCheckThread(Dispatcher& ui, UpdateCheckConfig config)
    : ui_(ui), config_(std::move(config)), client_(config_.http, config_.proxies.get()),
      listening_(std::make_shared<bool>(true))
{
}

UpdateCheckThread::~UpdateCheckThread()
{
    Stop();
}

void UpdateCheckThread::Start(std::vector<UpdateCatalogueRow> rows, RowDone rowDone, AllDone allDone)
{
    if (worker_.joinable())
        return;
    worker_ = std::thread(&UpdateCheckThread::Run, this, std::move(rows), std::move(rowDone), std::move(allDone));
}

void UpdateCheckThread::Stop()
{
    *listening_ = false;
    client_.Abort();
    if (worker_.joinable())
        worker_.join();
}

void UpdateCheckThread::Run(std::vector<UpdateCatalogueRow> rows, RowDone rowDone, AllDone allDone)
{
    NameThisThread("t47-update");
    for (size_t index = 0; index < rows.size() && !client_.Aborted(); ++index) {
        UpdateInfo info = CheckUpdateRow(client_, config_.serverAddress, rows[index]);
        // Checking again after the request means a result cut short by an abort is never posted.
        if (client_.Aborted())
            return;
        // Each posted task holds its own share of the flag, so it can still read it after the
        // thread object is gone.
        ui_.Post([listening = listening_, rowDone, index, info = std::move(info)] {
            if (*listening)
                rowDone(index, info);
        });
    }
    if (client_.Aborted())
        return;
    ui_.Post([listening = listening_, allDone] {
        if (*listening)
            allDone();
    });
}

} // namespace t47
