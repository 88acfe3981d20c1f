#include "update/HttpClient.h"

#include "update/CurlLibrary.h"

#include <csignal>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>

namespace t47 {
namespace {

using Clock = std::chrono::steady_clock;

/// How often the request loop looks at its idle time-outs when nothing happens.
constexpr long kIdleCheckMs = 200;

/// The loaded library. Only called where a handle shows it was loaded (InitCurlOnce succeeded).
const CurlLibrary& Curl()
{
    return *LoadCurlLibrary();
}

/// Loads libcurl and readies it once for the process; false when it cannot be loaded.
bool InitCurlOnce()
{
    if (LoadCurlLibrary() == nullptr)
        return false;
    static std::once_flag once;
    std::call_once(once, [] {
        Curl().global_init(CURL_GLOBAL_DEFAULT);
        // A server that closes while we write must not end the program: the requests run on a
        // worker thread without libcurl's per-call signal juggling (CURLOPT_NOSIGNAL), so a
        // default SIGPIPE is turned off once for the process.
        struct sigaction current{};
        if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            ::signal(SIGPIPE, SIG_IGN);
    });
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

struct CurlHeaders
{
    curl_slist* list = nullptr;
    ~CurlHeaders() { Curl().slist_free_all(list); }
    bool Append(const std::string& header)
    {
        curl_slist* grown = Curl().slist_append(list, header.c_str());
        if (grown == nullptr)
            return false;
        list = grown;
        return true;
    }
};

} // namespace

/// What one attempt works with: the request and where its answer goes.
struct HttpClient::Transfer
{
    HttpClient* client;
    bool post;
    const std::string& url;
    std::string_view body;
    bool useExplicitProxy;
    std::vector<char>& response;
    size_t capacity;
    // Progress as libcurl reports it, for the idle time-outs.
    curl_off_t uploaded = 0;
    curl_off_t downloaded = 0;
    curl_off_t uploadTotal = 0;
};

namespace {

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<HttpClient::Transfer*>(user);
    const size_t bytes = size * count;
    const size_t room = transfer->capacity - std::min(transfer->capacity, transfer->response.size());
    const size_t taken = std::min(room, bytes);
    transfer->response.insert(transfer->response.end(), data, data + taken);
    // Anything beyond the capacity ends the transfer: returning less than offered stops libcurl.
    return taken;
}

int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
               curl_off_t uploaded)
{
    (void)downloadTotal;
    auto* transfer = static_cast<HttpClient::Transfer*>(user);
    transfer->downloaded = downloaded;
    transfer->uploaded = uploaded;
    transfer->uploadTotal = uploadTotal;
    return transfer->client->Aborted() ? 1 : 0;
}

} // namespace

HttpClient::HttpClient(HttpClientSettings settings, ProxySource* proxies)
    : settings_(std::move(settings)), proxies_(proxies)
{
    // Without libcurl no request can be sent: each fails as a failed initialisation.
    if (InitCurlOnce())
        multi_ = Curl().multi_init();
}

HttpClient::~HttpClient()
{
    std::lock_guard lock(multiLock_);
    if (multi_ != nullptr)
        Curl().multi_cleanup(static_cast<CURLM*>(multi_));
    multi_ = nullptr;
}

void HttpClient::SetExplicitProxy(std::string proxy, std::string user, std::string password)
{
    explicitProxy_ = std::move(proxy);
    proxyUser_ = std::move(user);
    proxyPassword_ = std::move(password);
}

void HttpClient::Abort()
{
    aborted_ = true;
    std::lock_guard lock(multiLock_);
    if (multi_ != nullptr)
        Curl().multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpClient::Reset()
{
    lastError_ = 0;
    statusCode_ = 0;
    truncated_ = false;
}

long HttpClient::Request(std::string_view method, const std::string& url, std::string_view body,
                         std::vector<char>& response, size_t capacity, bool useExplicitProxy)
{
    Reset();
    response.clear();
    const bool post = EqualsNoCase(method, "POST");
    if (!post && !EqualsNoCase(method, "GET")) {
        lastError_ = kErrorBadMethod;
        return -1;
    }
    if (url.empty()) {
        lastError_ = kErrorEmptyUrl;
        return -1;
    }
    Transfer transfer{this, post, url, body, useExplicitProxy, response, capacity};
    Attempt attempt = Perform(transfer, nullptr);
    if (attempt == Attempt::NotSent && !aborted_ && proxies_ != nullptr) {
        if (const std::optional<ProxyConfig> proxy = proxies_->ProxyFor(url)) {
            response.clear();
            attempt = Perform(transfer, &*proxy);
        }
    }
    if (attempt == Attempt::NotSent) {
        response.assign(kNoLinkServer.begin(), kNoLinkServer.end());
        if (aborted_)
            lastError_ = kErrorAborted;
        return 0;
    }
    return static_cast<long>(response.size());
}

HttpClient::Attempt HttpClient::Perform(Transfer& transfer, const ProxyConfig* proxy)
{
    auto* multi = static_cast<CURLM*>(multi_);
    if (multi == nullptr) {
        lastError_ = CURLE_FAILED_INIT;
        return Attempt::NotSent;
    }
    const CurlLibrary& curl = Curl();
    CURL* easy = curl.easy_init();
    if (easy == nullptr) {
        lastError_ = CURLE_FAILED_INIT;
        return Attempt::NotSent;
    }
    transfer.uploaded = transfer.downloaded = transfer.uploadTotal = 0;

    CurlHeaders headers;
    const bool headersAdded = headers.Append("Content-Length: " + std::to_string(transfer.body.size())) &&
                              headers.Append("Content-Type: application/x-www-form-urlencoded") &&
                              headers.Append("Accept:application/prs.Zelta.v1+json");
    if (!headersAdded)
        lastError_ = CURLE_OUT_OF_MEMORY; // the request goes on without them

    curl.easy_setopt(easy, CURLOPT_URL, transfer.url.c_str());
    curl.easy_setopt(easy, CURLOPT_USERAGENT, settings_.userAgent.c_str());
    curl.easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // No connection outlives its request: each call stands alone, as the client promises, and
    // no idle socket to the server stays open between the rare checks.
    curl.easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
    // Only the web's two schemes: a redirect or a configured address never opens anything else.
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.extraCaFile.empty())
        curl.easy_setopt(easy, CURLOPT_CAINFO, settings_.extraCaFile.c_str());
    if (transfer.post) {
        curl.easy_setopt(easy, CURLOPT_POST, 1L);
    } else if (!transfer.body.empty()) {
        curl.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET");
    }
    if (transfer.post || !transfer.body.empty()) {
        curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.body.size()));
        curl.easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.body.data());
    }
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl.easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl.easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    if (transfer.useExplicitProxy && !explicitProxy_.empty()) {
        curl.easy_setopt(easy, CURLOPT_PROXY, explicitProxy_.c_str());
        if (!proxyUser_.empty()) {
            curl.easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxyUser_.c_str());
            curl.easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxyPassword_.c_str());
        }
    } else if (proxy != nullptr) {
        curl.easy_setopt(easy, CURLOPT_PROXY, proxy->proxy.c_str());
        curl.easy_setopt(easy, CURLOPT_NOPROXY, proxy->noProxy.c_str());
    }

    curl.multi_add_handle(multi, easy);
    CURLcode result = CURLE_OK;
    curl_off_t lastUp = -1, lastDown = -1;
    Clock::time_point lastActivity = Clock::now();
    for (;;) {
        int running = 0;
        curl.multi_perform(multi, &running);
        if (running == 0) {
            int queued = 0;
            if (CURLMsg* message = curl.multi_info_read(multi, &queued); message != nullptr && message->msg == CURLMSG_DONE)
                result = message->data.result;
            break;
        }
        if (aborted_) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Once connected, the send and receive time-outs count the time without any progress.
        curl_off_t connectTime = 0;
        curl.easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime);
        if (connectTime > 0) {
            if (transfer.uploaded != lastUp || transfer.downloaded != lastDown) {
                lastUp = transfer.uploaded;
                lastDown = transfer.downloaded;
                lastActivity = Clock::now();
            }
            const bool sending = transfer.uploaded < transfer.uploadTotal;
            const long idleLimit = sending ? settings_.sendTimeoutMs : settings_.receiveTimeoutMs;
            const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastActivity);
            if (idle.count() >= idleLimit) {
                result = CURLE_OPERATION_TIMEDOUT;
                break;
            }
        } else {
            lastActivity = Clock::now();
        }
        curl.multi_poll(multi, nullptr, 0, kIdleCheckMs, nullptr);
    }

    long requestSize = 0;
    curl.easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestSize);
    long status = 0;
    curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl.multi_remove_handle(multi, easy);
    curl.easy_cleanup(easy);

    statusCode_ = status;
    if (result == CURLE_WRITE_ERROR && transfer.response.size() >= transfer.capacity) {
        truncated_ = true;
        result = CURLE_OK;
    }
    if (result != CURLE_OK)
        lastError_ = aborted_ ? kErrorAborted : static_cast<int>(result);
    // Sent means the request went out: a failure after that still returns what arrived.
    return requestSize > 0 && !aborted_ ? Attempt::Sent : Attempt::NotSent;
}

} // namespace t47
