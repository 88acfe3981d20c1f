// Reading the desktop's proxy settings (KDE's file, GNOME's settings) and the no-proxy list.

#include "update/SystemProxy.h"

#include <gtest/gtest.h>

#include <map>

namespace t47 {
namespace {

TEST(SystemProxy, KdeManualProxyPerScheme)
{
    const std::string rc = "[General]\nProxyType=0\n"
                           "[Proxy Settings]\nProxyType=1\nhttpProxy=http://proxy.lan 3128\n"
                           "httpsProxy=http://secure.lan:8443\nNoProxyFor=localhost,.corp\n";
    const std::optional<ProxyConfig> http = ParseKdeProxySettings(rc, "http");
    ASSERT_TRUE(http);
    EXPECT_EQ(http->proxy, "http://proxy.lan:3128");
    EXPECT_EQ(http->noProxy, "localhost,.corp");
    EXPECT_EQ(ParseKdeProxySettings(rc, "https")->proxy, "http://secure.lan:8443");
    // Automatic (2, 3) and system (4) proxies are not something a file can give us.
    EXPECT_FALSE(ParseKdeProxySettings("[Proxy Settings]\nProxyType=2\nProxy Config Script=http://wpad/x.pac\n", "http"));
    // An empty file yields no configuration at all, not an empty one.
    EXPECT_FALSE(ParseKdeProxySettings("", "http"));
}

TEST(SystemProxy, GnomeManualProxy)
{
    // Keys are "schema key" strings, and values keep GSettings' text form: quoted strings and a
    // bracketed list. The expectations show the quotes removed and ignore-hosts turned into a
    // comma-separated list.
    std::map<std::string, std::string> settings = {
        {"org.gnome.system.proxy mode", "'manual'"},
        {"org.gnome.system.proxy.https host", "'secure.lan'"},
        {"org.gnome.system.proxy.https port", "8443"},
        {"org.gnome.system.proxy.http host", "'proxy.lan'"},
        {"org.gnome.system.proxy.http port", "0"},
        {"org.gnome.system.proxy ignore-hosts", "['localhost', '127.0.0.0/8']"},
    };
    const GSettingsGetter get = [&](const std::string& schema, const std::string& key) -> std::optional<std::string> {
        const auto found = settings.find(schema + " " + key);
        return found == settings.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    const std::optional<ProxyConfig> https = ReadGnomeProxySettings(get, "https");
    ASSERT_TRUE(https);
    EXPECT_EQ(https->proxy, "secure.lan:8443");
    EXPECT_EQ(https->noProxy, "localhost,127.0.0.0/8");
    // An http port of 0 yields the bare host, with no ":0" appended.
    EXPECT_EQ(ReadGnomeProxySettings(get, "http")->proxy, "proxy.lan");
    // Changing only the mode away from 'manual' makes the reader return nothing, though the host
    // and port keys are still there.
    settings["org.gnome.system.proxy mode"] = "'auto'";
    EXPECT_FALSE(ReadGnomeProxySettings(get, "https"));
}

TEST(SystemProxy, NoProxyListMatchesHostsAndTheirSubdomains)
{
    struct Case
    {
        std::string url;
        std::string list;
        bool bypass;
    };
    // "corp" without a leading dot still matches the subdomain "updates.corp" but not
    // "updatescorp", so a match must fall on a label boundary. Userinfo, port and letter case do
    // not stop "localhost" from matching. A bracketed IPv6 host matches the unbracketed "::1". "*"
    // bypasses every host. An empty list, or one holding only blanks, commas and a lone dot,
    // bypasses none.
    const std::vector<Case> cases = {
        {"https://updates.corp/api", ".corp", true},
        {"https://updates.corp/api", "corp", true},
        {"https://updatescorp/api", "corp", false},
        {"http://user:pw@LocalHost:8080/x", "localhost", true},
        {"http://[::1]:80/", "::1", true},
        {"https://example.org", "*", true},
        {"https://example.org", "", false},
        {"https://example.org", " , .", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostBypassesProxy(UrlHost(c.url), c.list), c.bypass) << c.url << " / " << c.list;
    EXPECT_EQ(UrlScheme("HTTPS://x"), "https");
    // The scheme comes back lower-cased, and text without a scheme separator gives an empty
    // scheme.
    EXPECT_EQ(UrlScheme("no scheme"), "");
}

} // namespace
} // namespace t47
