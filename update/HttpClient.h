#pragma once
// One blocking HTTP request at a time on libcurl, for the update check's worker. Every request
// sends the same headers, uses the same time-outs and collects at most the caller's capacity of
// body bytes. When the server cannot be reached directly, the desktop's proxy setting is tried.
// TLS certificates are always verified: an update answer decides what the user is told to
// install, so an answer from a host that cannot prove who it is must not count.
//
// Another thread may call Abort() to end a request at once (the settings window closing).

#include "update/SystemProxy.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace t47 {

struct HttpClientSettings
{
    std::string userAgent = "WinHTTP Client/1.0";
    long connectTimeoutMs = 60000;
    /// No byte sent or received for this long ends the request.
    long sendTimeoutMs = 30000;
    long receiveTimeoutMs = 30000;
    /// Extra certificate authority file trusted besides the system's (empty: the system's only).
    std::string extraCaFile;
};

class HttpClient
{
  public:
    /// Result text when no request could be sent: the caller tells "no server" from this.
    static constexpr std::string_view kNoLinkServer = "NO_LINK_SERVER";
    /// The response capacity the update check gives.
    static constexpr size_t kUpdateResponseCapacity = 102400;

    static constexpr int kErrorBadMethod = 87;
    static constexpr int kErrorEmptyUrl = 3;
    /// Ended by Abort().
    static constexpr int kErrorAborted = 1235;

    /// `proxies` is asked when a request cannot be sent directly; nullptr: no fallback.
    explicit HttpClient(HttpClientSettings settings = {}, ProxySource* proxies = nullptr);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Sends one request ("GET" or "POST", any case) with `body` and fills `response` with at
    /// most `capacity` body bytes. Returns the number of body bytes received; 0 with `response`
    /// holding "NO_LINK_SERVER" when no request could be sent (unreachable, refused, failed TLS
    /// verification, aborted); -1 for another method (last error 87) or an empty URL (3).
    /// An HTTP error status is not special here: its body is returned; see StatusCode().
    long Request(std::string_view method, const std::string& url, std::string_view body,
                 std::vector<char>& response, size_t capacity = kUpdateResponseCapacity,
                 bool useExplicitProxy = false);

    /// 87, 3, kErrorAborted, or the libcurl code of the last failed step; 0 after success.
    int LastError() const { return lastError_; }
    /// The HTTP status of the last answer; 0 when none came.
    long StatusCode() const { return statusCode_; }
    /// The last answer was longer than the capacity; what was received stops at the capacity.
    bool Truncated() const { return truncated_; }

    /// An explicit proxy ("host:port") for requests that ask for one.
    void SetExplicitProxy(std::string proxy, std::string user = {}, std::string password = {});

    /// Ends the running request (and every later one) as soon as possible; any thread.
    void Abort();
    bool Aborted() const { return aborted_; }

    /// One attempt's request and answer, shared with libcurl's callbacks.
    struct Transfer;

  private:
    enum class Attempt { Sent, NotSent };
    Attempt Perform(Transfer& transfer, const ProxyConfig* proxy);
    void Reset();

    HttpClientSettings settings_;
    ProxySource* proxies_;
    std::string explicitProxy_, proxyUser_, proxyPassword_;
    int lastError_ = 0;
    long statusCode_ = 0;
    bool truncated_ = false;
    std::atomic<bool> aborted_{false};
    std::mutex multiLock_;
    void* multi_ = nullptr; ///< CURLM*, kept for Abort's wake-up
};

} // namespace t47
