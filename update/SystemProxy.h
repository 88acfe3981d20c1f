#pragma once
// The desktop's proxy setting, asked when a request cannot reach its server directly. libcurl
// already honours the environment (http_proxy, https_proxy, no_proxy, all_proxy) on the direct
// attempt; this adds what the desktop keeps: GNOME's "org.gnome.system.proxy" settings and KDE's
// "kioslaverc". Automatic configuration scripts cannot be evaluated here and count as no proxy.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace t47 {

struct ProxyConfig
{
    std::string proxy;   ///< "host:port" or "scheme://host:port"
    std::string noProxy; ///< comma-separated hosts that go direct
};

/// Where a request finds the proxy to retry through.
class ProxySource
{
  public:
    virtual ~ProxySource() = default;
    /// The proxy for `url`, nullopt when it goes direct or none is set.
    virtual std::optional<ProxyConfig> ProxyFor(const std::string& url) = 0;
};

/// "http" or "https" of a URL (lower case), empty when it has no scheme.
std::string UrlScheme(std::string_view url);
/// The host of a URL, without port and credentials.
std::string UrlHost(std::string_view url);
/// True when `host` matches an entry of a no-proxy list ("*", "example.org", ".example.org").
bool HostBypassesProxy(std::string_view host, std::string_view noProxyList);

/// KDE's "[Proxy Settings]" of kioslaverc: manual proxies only (ProxyType=1).
std::optional<ProxyConfig> ParseKdeProxySettings(std::string_view kioslaverc, std::string_view scheme);

/// GNOME's proxy settings read through `get(schema, key)`, which returns the printed GVariant
/// ("'manual'", "'proxy.example'", "3128", "['localhost', '127.0.0.0/8']") or nullopt.
using GSettingsGetter = std::function<std::optional<std::string>(const std::string& schema, const std::string& key)>;
std::optional<ProxyConfig> ReadGnomeProxySettings(const GSettingsGetter& get, std::string_view scheme);

/// The desktop in this session: GNOME through the "gsettings" command when it is there, then
/// KDE's file in the configuration folder.
class DesktopProxySource : public ProxySource
{
  public:
    std::optional<ProxyConfig> ProxyFor(const std::string& url) override;
};

} // namespace t47
