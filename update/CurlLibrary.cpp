/*
 * Loads the shared libcurl once per process and fills a table of its function pointers.
 * LoadCurlLibrary keeps the outcome of Load in a function-local static, so a failure is remembered
 * just like a success. Load opens the library, resolves each function by name through Resolve, and
 * on the first missing one clears the table and closes the handle. On success the handle is never
 * closed, so the pointers stay valid for the life of the process.
 */
#include "update/CurlLibrary.h"

#include "transport/DebugLog.h"

#include <dlfcn.h>

#include <string>

namespace t47 {
namespace {

// Casts the dlsym address to the slot's own function-pointer type, logs the missing name, and
// reports whether it was found.
template <class Function> bool Resolve(void* handle, const char* name, Function& slot)
{
    slot = reinterpret_cast<Function>(::dlsym(handle, name));
    if (slot == nullptr)
        DebugWrite(std::string("libcurl has no ") + name);
    return slot != nullptr;
}

const CurlLibrary* Load()
{
    // RTLD_NOW binds every symbol at open time, so a broken dependency fails here rather than at
    // the first call. RTLD_LOCAL keeps libcurl's symbols out of the global lookup.
    void* handle = ::dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        DebugWrite(std::string("libcurl not loaded: ") + (why != nullptr ? why : kCurlLibraryName));
        return nullptr;
    }
    // Static, so the returned pointer outlives Load. Load runs only once, through LoadCurlLibrary.
    static CurlLibrary library;
    // && stops at the first missing function, which leaves the later slots null.
    const bool complete = Resolve(handle, "curl_global_init", library.global_init) &&
                          Resolve(handle, "curl_easy_init", library.easy_init) &&
                          Resolve(handle, "curl_easy_setopt", library.easy_setopt) &&
                          Resolve(handle, "curl_easy_getinfo", library.easy_getinfo) &&
                          Resolve(handle, "curl_easy_cleanup", library.easy_cleanup) &&
                          Resolve(handle, "curl_multi_init", library.multi_init) &&
                          Resolve(handle, "curl_multi_add_handle", library.multi_add_handle) &&
                          Resolve(handle, "curl_multi_remove_handle", library.multi_remove_handle) &&
                          Resolve(handle, "curl_multi_perform", library.multi_perform) &&
                          Resolve(handle, "curl_multi_poll", library.multi_poll) &&
                          Resolve(handle, "curl_multi_wakeup", library.multi_wakeup) &&
                          Resolve(handle, "curl_multi_info_read", library.multi_info_read) &&
                          Resolve(handle, "curl_multi_cleanup", library.multi_cleanup) &&
                          Resolve(handle, "curl_slist_append", library.slist_append) &&
                          Resolve(handle, "curl_slist_free_all", library.slist_free_all);
    if (!complete) {
        // Cleared before the handle closes, so no slot keeps pointing into the unloaded library.
        library = CurlLibrary{};
        ::dlclose(handle);
        return nullptr;
    }
    return &library;
}

} // namespace

const CurlLibrary* LoadCurlLibrary()
{
    // A function-local static: loaded once, whichever thread asks first.
    static const CurlLibrary* const loaded = Load();
    return loaded;
}

} // namespace t47
