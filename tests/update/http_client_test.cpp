// The HTTP client against the tests' own loopback server: what it sends, what it returns for each
// kind of answer, the proxy fallback, certificate checks and an abort from another thread.

#include "LoopbackServer.h"
#include "UpdateTestSupport.h"
#include "update/HttpClient.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

namespace t47 {
namespace {

using test::HttpReply;
using test::HttpRequestSeen;
using test::LoopbackServer;

// The response bytes as a string, for comparisons.
std::string Text(const std::vector<char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Short send and receive time-outs, so the silent cases end quickly.
HttpClientSettings QuickSettings()
{
    HttpClientSettings settings;
    settings.connectTimeoutMs = 5000;
    settings.sendTimeoutMs = 500;
    settings.receiveTimeoutMs = 500;
    return settings;
}

class HttpClientTest : public ::testing::Test
{
  protected:
    // Without proxy variables the client goes straight to the loopback server.
    void SetUp() override { test::ClearProxyEnvironment(); }
};

// Scans the process's memory maps for a mapping whose path contains "libcurl".
bool LibcurlMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libcurl") != std::string::npos)
            return true;
    return false;
}

// First in the file, so that it runs before any other test of the process has made a client.
TEST_F(HttpClientTest, LibcurlArrivesWithTheFirstClientNotWithTheProgram)
{
    // Absent before the first client is built and present after, so the library is loaded by the
    // client, not at program start.
    EXPECT_FALSE(LibcurlMapped());
    HttpClient client;
    EXPECT_TRUE(LibcurlMapped());
    std::vector<char> response;
    // Nothing listens on loopback port 1; the result is 0 with the kNoLinkServer text as response.
    EXPECT_EQ(client.Request("GET", "http://127.0.0.1:1/", "", response), 0);
    EXPECT_EQ(Text(response), HttpClient::kNoLinkServer) << "and it works";
}

TEST_F(HttpClientTest, RefusesOtherMethodsAndEmptyUrls)
{
    HttpClient client;
    std::vector<char> response;
    // Rejected arguments return -1 and say why in LastError.
    EXPECT_EQ(client.Request("PUT", "http://127.0.0.1:1/", "", response), -1);
    EXPECT_EQ(client.LastError(), HttpClient::kErrorBadMethod);
    EXPECT_EQ(client.Request("POST", "", "", response), -1);
    EXPECT_EQ(client.LastError(), HttpClient::kErrorEmptyUrl);
}

TEST_F(HttpClientTest, SendsTheFixedHeadersAndTheBodyWithItsZeroByte)
{
    // The server would keep each connection for the next request.
    LoopbackServer server([](const HttpRequestSeen&) {
        HttpReply reply{200, R"({"version":"1"})"};
        reply.keepAlive = true;
        return reply;
    });
    HttpClient client(QuickSettings());
    std::vector<char> response;
    // The explicit length keeps the trailing zero byte: 22 characters plus the zero make 23.
    const std::string body("app_key=NULL&version=0\0", 23);
    // The method is compared without regard to case.
    EXPECT_EQ(client.Request("post", server.Address() + "/api/updates", body, response), 15);
    EXPECT_EQ(Text(response), R"({"version":"1"})");
    EXPECT_EQ(client.StatusCode(), 200);

    const std::vector<HttpRequestSeen> seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].requestLine, "POST /api/updates HTTP/1.1");
    EXPECT_EQ(seen[0].body, body);
    // The zero byte counts in Content-Length.
    EXPECT_TRUE(seen[0].HasHeader("Content-Length: 23")) << seen[0].headers;
    EXPECT_TRUE(seen[0].HasHeader("Content-Type: application/x-www-form-urlencoded")) << seen[0].headers;
    // Checked exactly as sent, with no space after the colon.
    EXPECT_TRUE(seen[0].HasHeader("Accept:application/prs.Zelta.v1+json")) << seen[0].headers;
    EXPECT_TRUE(seen[0].HasHeader("User-Agent: WinHTTP Client/1.0")) << seen[0].headers;
}

TEST_F(HttpClientTest, ReturnsWhatArrivesWhateverTheStatus)
{
    LoopbackServer server([](const HttpRequestSeen& request) {
        if (request.requestLine.find("/missing") != std::string::npos)
            return HttpReply{404, "no such page"};
        if (request.requestLine.find("/big") != std::string::npos)
            return HttpReply{200, std::string(300 * 1024, 'x')};
        if (request.requestLine.find("/quiet") != std::string::npos)
            return HttpReply{200, "", true};
        // The fourth field makes the server close the connection without answering.
        return HttpReply{200, "", false, true};
    });
    HttpClient client(QuickSettings());
    std::vector<char> response;

    // A 404 still returns its body, 12 bytes, with the status kept apart.
    EXPECT_EQ(client.Request("GET", server.Address() + "/missing", "", response), 12);
    EXPECT_EQ(Text(response), "no such page");
    EXPECT_EQ(client.StatusCode(), 404);

    // A body over the capacity stops there and says so.
    EXPECT_EQ(client.Request("GET", server.Address() + "/big", "", response),
              static_cast<long>(HttpClient::kUpdateResponseCapacity));
    EXPECT_EQ(response.size(), HttpClient::kUpdateResponseCapacity);
    EXPECT_TRUE(client.Truncated());

    // Sent but never answered: the receive time-out ends it with nothing received.
    EXPECT_EQ(client.Request("POST", server.Address() + "/quiet", "a=1", response), 0);
    EXPECT_TRUE(response.empty());
    EXPECT_NE(client.LastError(), 0);

    // The connection closed without a word.
    EXPECT_EQ(client.Request("POST", server.Address() + "/hangup", "a=1", response), 0);
    EXPECT_TRUE(response.empty());
    EXPECT_FALSE(client.Truncated());
}

TEST_F(HttpClientTest, NoServerGivesNoLinkServer)
{
    HttpClient client(QuickSettings());
    std::vector<char> response;
    // A closed port answers like no server: 0 and kNoLinkServer.
    EXPECT_EQ(client.Request("POST", test::ClosedLoopbackAddress() + "/api/updates", "a=1", response), 0);
    EXPECT_EQ(Text(response), HttpClient::kNoLinkServer);
    EXPECT_NE(client.LastError(), 0);
}

// Hands out one fixed proxy and records each URL it was asked about.
class FixedProxy : public ProxySource
{
  public:
    explicit FixedProxy(std::string proxy) : proxy_(std::move(proxy)) {}
    std::optional<ProxyConfig> ProxyFor(const std::string& url) override
    {
        asked.push_back(url);
        return ProxyConfig{proxy_, ""};
    }
    std::vector<std::string> asked;

  private:
    std::string proxy_;
};

TEST_F(HttpClientTest, UnreachableDirectlyTriesTheDesktopProxy)
{
    // The loopback server plays the proxy: it sees the whole address in the request line.
    LoopbackServer proxyServer([](const HttpRequestSeen&) { return HttpReply{200, "via proxy"}; });
    FixedProxy proxies("127.0.0.1:" + std::to_string(proxyServer.Port()));
    HttpClient client(QuickSettings(), &proxies);
    const std::string url = test::ClosedLoopbackAddress() + "/api/updates";
    std::vector<char> response;
    // The direct attempt fails on the closed port; the proxy's answer, 9 bytes of "via proxy", is
    // what returns.
    EXPECT_EQ(client.Request("POST", url, "a=1", response), 9);
    EXPECT_EQ(Text(response), "via proxy");
    ASSERT_EQ(proxies.asked.size(), 1u);
    ASSERT_EQ(proxyServer.Requests().size(), 1u);
    // Through a proxy the request line carries the absolute URL.
    EXPECT_EQ(proxyServer.Requests()[0].requestLine, "POST " + url + " HTTP/1.1");
}

class TlsTest : public HttpClientTest
{
  protected:
    // A new folder and self-signed certificate for each test, removed in TearDown.
    void SetUp() override
    {
        HttpClientTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "t47-tls-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        ASSERT_TRUE(test::MakeSelfSignedCertificate(folder_)) << "the openssl command is needed";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(TlsTest, ACertificateThatDoesNotVerifyCountsAsNoServer)
{
    LoopbackServer server([](const HttpRequestSeen&) { return HttpReply{200, R"({"version":"ffff"})"}; }, folder_);
    HttpClient client(QuickSettings());
    std::vector<char> response;
    // The failed verification gives the same result as no server.
    EXPECT_EQ(client.Request("POST", server.Address() + "/api/updates", "a=1", response), 0);
    EXPECT_EQ(Text(response), HttpClient::kNoLinkServer);
    EXPECT_TRUE(server.Requests().empty()) << "nothing may be sent to a host that did not prove who it is";

    // The same server is fine once its certificate is trusted: the refusal was the verification.
    HttpClientSettings trusting = QuickSettings();
    // Trusting the test's own certificate as an extra authority.
    trusting.extraCaFile = (folder_ / "cert.pem").string();
    HttpClient trustingClient(trusting);
    // 18 is the length of {"version":"ffff"}.
    EXPECT_EQ(trustingClient.Request("POST", server.Address() + "/api/updates", "a=1", response), 18);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpClientTest, NoConnectionIsKeptBetweenRequests)
{
    // Without keepAlive, three requests on three connections.
    LoopbackServer server([](const HttpRequestSeen&) { return HttpReply{200, R"({"version":"1"})"}; });
    HttpClient client(QuickSettings());
    std::vector<char> response;
    for (int request = 0; request < 3; ++request)
        ASSERT_GT(client.Request("POST", server.Address() + "/api/updates", "a=1", response), 0) << request;
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(server.Connections(), 3) << "one connection per request, closed with it";
}

TEST_F(HttpClientTest, AbortEndsAStalledRequestAtOnce)
{
    LoopbackServer server([](const HttpRequestSeen&) { return HttpReply{200, "", true}; });
    HttpClientSettings patient;
    patient.receiveTimeoutMs = 3600 * 1000; // only the abort can end it
    HttpClient client(patient);
    std::vector<char> response;
    // The request runs on another thread, so the test thread is free to abort it.
    auto request = std::async(std::launch::async, [&] {
        return client.Request("POST", server.Address() + "/api/updates", "a=1", response);
    });
    // Aborting before the server holds the request would test something else.
    server.WaitForStall();
    client.Abort();
    EXPECT_EQ(request.get(), 0);
    EXPECT_EQ(client.LastError(), HttpClient::kErrorAborted);
    // An aborted client sends nothing more.
    EXPECT_EQ(client.Request("POST", server.Address() + "/api/updates", "a=1", response), 0);
    EXPECT_EQ(server.Connections(), 1);
}

} // namespace
} // namespace t47
