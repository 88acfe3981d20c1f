#pragma once
// libcurl, loaded when the first HTTP client is made rather than with the program. Only the
// update check uses HTTP, and it runs when the settings window asks for it; libcurl brings two
// dozen libraries with it (TLS, Kerberos, LDAP, SSH, …) whose pages would otherwise sit in every
// running program. Once loaded, the library stays for the life of the process.

#include <curl/curl.h>

namespace t47 {

/// The libcurl functions the HTTP client calls.
struct CurlLibrary
{
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

/// The shared object loaded: the library's ABI name since version 7.16.
inline constexpr char kCurlLibraryName[] = "libcurl.so.4";

/// Loads libcurl and its functions on the first call, once for the process. nullptr when the
/// library or one of its functions is missing (every later call says the same).
const CurlLibrary* LoadCurlLibrary();

} // namespace t47
