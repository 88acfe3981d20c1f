#pragma once
// The update check: one request per catalogue row, on a worker thread of its own so that the
// window never waits for the network. Results reach the UI thread through the dispatcher, one row
// at a time; stopping aborts a request in flight and joins the worker at once.

#include "update/HttpClient.h"
#include "update/UpdateAnswer.h"
#include "update/UpdateCatalogue.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace t47 {

class Dispatcher;

/// Where and how the check asks.
struct UpdateCheckConfig
{
    std::string serverAddress; ///< "scheme://host[:port]"; empty: no server is configured
    HttpClientSettings http;
    std::shared_ptr<ProxySource> proxies; ///< nullptr: no proxy fallback
};

/// The environment variable that replaces the build's server address (tests, staging servers).
inline constexpr const char* kUpdateServerVariable = "T47_UPDATE_SERVER";

/// The server address from the environment, else the one the build was configured with.
std::string UpdateServerAddress();
/// The build's configuration with the desktop's proxy fallback.
UpdateCheckConfig DefaultUpdateCheckConfig();

/// Asks about one row and returns its result: the answer's labels and status, or the first-pass
/// values with the outcome that says why there is no answer.
UpdateInfo CheckUpdateRow(HttpClient& client, const std::string& serverAddress, const UpdateCatalogueRow& row);

class UpdateCheckThread
{
  public:
    using RowDone = std::function<void(size_t index, const UpdateInfo& info)>;
    using AllDone = std::function<void()>;

    UpdateCheckThread(Dispatcher& ui, UpdateCheckConfig config);
    ~UpdateCheckThread();
    UpdateCheckThread(const UpdateCheckThread&) = delete;
    UpdateCheckThread& operator=(const UpdateCheckThread&) = delete;

    /// Checks `rows` in order; `rowDone` and then `allDone` run on the UI thread. Once only.
    void Start(std::vector<UpdateCatalogueRow> rows, RowDone rowDone, AllDone allDone);
    /// Aborts the request in flight and joins the worker; callbacks not yet run are dropped.
    /// Call on the UI thread.
    void Stop();
    bool Started() const { return worker_.joinable(); }

  private:
    void Run(std::vector<UpdateCatalogueRow> rows, RowDone rowDone, AllDone allDone);

    Dispatcher& ui_;
    UpdateCheckConfig config_;
    HttpClient client_;
    /// Read and cleared on the UI thread only: a posted result runs only while this is set.
    std::shared_ptr<bool> listening_;
    std::thread worker_;
};

} // namespace t47
