/*
 * Finds the desktop's proxy for a URL. ProxyFor asks GNOME through the gsettings command when that
 * command is on PATH, falls back to KDE's kioslaverc, and then drops the proxy when the URL's host
 * is on the no-proxy list. The parsers work on printed text, and ReadGnomeProxySettings takes its
 * getter as a parameter, so they can be fed without a desktop. Each call reads the settings anew;
 * nothing is cached.
 */
#include "update/SystemProxy.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace t47 {
namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // The cast to unsigned char keeps negative char values out of tolower's domain.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

/// "'text'" as printed by gsettings → "text"; numbers ("3128", "uint32 3128") stay as they are.
std::string Unquote(std::string_view printed)
{
    printed = Trim(printed);
    if (printed.size() >= 2 && printed.front() == '\'' && printed.back() == '\'')
        return std::string(printed.substr(1, printed.size() - 2));
    // A typed number such as "uint32 3128" keeps only its last word, "3128". Quoted text is
    // handled above, so spaces inside quotes survive.
    if (const size_t space = printed.rfind(' '); space != std::string_view::npos)
        return std::string(printed.substr(space + 1));
    return std::string(printed);
}

/// "['localhost', '127.0.0.0/8']" → "localhost,127.0.0.0/8".
std::string GVariantListToCommaList(std::string_view printed)
{
    std::string list;
    bool inItem = false;
    // Each quote toggles inItem, and a closing quote appends a comma: "['a', 'b']" builds "a,b,"
    // and the text between the items is skipped.
    for (char c : printed) {
        if (c == '\'') {
            if (inItem)
                list += ',';
            inItem = !inItem;
        } else if (inItem) {
            list += c;
        }
    }
    // Drops the comma from the last closing quote, giving "a,b". An empty list "[]" gives "".
    if (!list.empty())
        list.pop_back();
    return list;
}

std::optional<std::string> RunGSettings(const std::string& schema, const std::string& key)
{
    // Schema and key are our own constants: nothing from outside reaches the command line.
    const std::string command = "gsettings get " + schema + " " + key + " 2>/dev/null";
    // popen runs the command through the shell and reads its standard output.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return std::nullopt;
    std::string output;
    char chunk[256];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe))
        output.append(chunk, n);
    const int status = ::pclose(pipe);
    // A non-zero exit, for example an unknown schema or key, counts as no value, so callers treat
    // the key as unset.
    if (status != 0)
        return std::nullopt;
    // Trimming removes the trailing newline that gsettings prints.
    return std::string(Trim(output));
}

bool HaveGSettings()
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return false;
    std::stringstream folders{std::string(path)};
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && std::filesystem::exists(std::filesystem::path(folder) / "gsettings"))
            return true;
    return false;
}

std::filesystem::path ConfigFolder()
{
    // A non-empty XDG_CONFIG_HOME wins; otherwise the folder is $HOME/.config.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0')
        return config;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::filesystem::path(home) / ".config";
    return {};
}

std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives an empty string, which parses to no proxy.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::string UrlScheme(std::string_view url)
{
    const size_t colon = url.find("://");
    return colon == std::string_view::npos ? std::string() : Lower(url.substr(0, colon));
}

std::string UrlHost(std::string_view url)
{
    if (const size_t scheme = url.find("://"); scheme != std::string_view::npos)
        url.remove_prefix(scheme + 3);
    url = url.substr(0, url.find_first_of("/?#"));
    if (const size_t at = url.rfind('@'); at != std::string_view::npos)
        url.remove_prefix(at + 1);
    if (!url.empty() && url.front() == '[') {
        const size_t close = url.find(']');
        return Lower(url.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    return Lower(url.substr(0, url.find(':')));
}

bool HostBypassesProxy(std::string_view host, std::string_view noProxyList)
{
    const std::string lowerHost = Lower(host);
    std::stringstream entries{std::string(noProxyList)};
    for (std::string entry; std::getline(entries, entry, ',');) {
        std::string pattern = Lower(Trim(entry));
        if (pattern.empty())
            continue;
        if (pattern == "*")
            return true;
        // Stripping a leading "*" and then "." makes "*.example.com", ".example.com" and
        // "example.com" all match example.com itself and its subdomains.
        if (pattern.front() == '*')
            pattern.erase(0, 1);
        if (!pattern.empty() && pattern.front() == '.')
            pattern.erase(0, 1);
        if (pattern.empty())
            continue;
        if (lowerHost == pattern)
            return true;
        // A suffix match needs a dot in front of it: for the pattern "example.com", the host
        // "a.example.com" has '.' at index 1 and matches, while "badexample.com" does not.
        if (lowerHost.size() > pattern.size() &&
            lowerHost.compare(lowerHost.size() - pattern.size(), pattern.size(), pattern) == 0 &&
            lowerHost[lowerHost.size() - pattern.size() - 1] == '.')
            return true;
    }
    return false;
}

std::optional<ProxyConfig> ParseKdeProxySettings(std::string_view kioslaverc, std::string_view scheme)
{
    std::stringstream lines{std::string(kioslaverc)};
    bool inProxySection = false;
    std::string type, http, https, noProxy;
    for (std::string line; std::getline(lines, line);) {
        const std::string_view text = Trim(line);
        if (text.empty() || text.front() == '#')
            continue;
        if (text.front() == '[') {
            // Keys count only inside the [Proxy Settings] section. A repeated key keeps its last
            // value.
            inProxySection = text == "[Proxy Settings]";
            continue;
        }
        if (!inProxySection)
            continue;
        const size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = Trim(text.substr(0, equals));
        const std::string value(Trim(text.substr(equals + 1)));
        if (key == "ProxyType")
            type = value;
        else if (key == "httpProxy")
            http = value;
        else if (key == "httpsProxy")
            https = value;
        else if (key == "NoProxyFor")
            noProxy = value;
    }
    // Only type "1" yields a proxy; any other or missing type gives none.
    if (type != "1")
        return std::nullopt;
    // KDE writes "http://host port" as well as "http://host:port".
    std::string proxy = scheme == "https" && !https.empty() ? https : http;
    if (const size_t space = proxy.rfind(' '); space != std::string::npos)
        proxy[space] = ':';
    if (proxy.empty())
        return std::nullopt;
    return ProxyConfig{proxy, noProxy};
}

std::optional<ProxyConfig> ReadGnomeProxySettings(const GSettingsGetter& get, std::string_view scheme)
{
    const std::optional<std::string> mode = get("org.gnome.system.proxy", "mode");
    // A mode that cannot be read counts as not manual.
    if (!mode || Unquote(*mode) != "manual")
        return std::nullopt;
    const std::string schema = scheme == "https" ? "org.gnome.system.proxy.https" : "org.gnome.system.proxy.http";
    const std::optional<std::string> host = get(schema, "host");
    const std::optional<std::string> port = get(schema, "port");
    if (!host || Unquote(*host).empty())
        return std::nullopt;
    ProxyConfig config;
    config.proxy = Unquote(*host);
    // A missing port or port 0 leaves the host alone. "uint32 3128" unquotes to "3128", giving
    // "host:3128".
    if (port && Unquote(*port) != "0")
        config.proxy += ":" + Unquote(*port);
    // When ignore-hosts cannot be read, noProxy stays empty and no host bypasses the proxy.
    if (const std::optional<std::string> ignore = get("org.gnome.system.proxy", "ignore-hosts"))
        config.noProxy = GVariantListToCommaList(*ignore);
    return config;
}

std::optional<ProxyConfig> DesktopProxySource::ProxyFor(const std::string& url)
{
    const std::string scheme = UrlScheme(url);
    std::optional<ProxyConfig> config;
    if (HaveGSettings())
        config = ReadGnomeProxySettings(RunGSettings, scheme);
    // KDE is consulted only when GNOME gives no manual proxy.
    if (!config) {
        const std::filesystem::path kde = ConfigFolder() / "kioslaverc";
        if (!kde.empty() && std::filesystem::exists(kde))
            config = ParseKdeProxySettings(ReadWholeFile(kde), scheme);
    }
    // A host on the chosen desktop's own no-proxy list gets no proxy, just as when none is
    // configured.
    if (config && HostBypassesProxy(UrlHost(url), config->noProxy))
        return std::nullopt;
    return config;
}

} // namespace t47
