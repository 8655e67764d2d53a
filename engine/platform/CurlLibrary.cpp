/*
 * Opens libcurl at run time and hands out one process-wide table of its functions. Get runs Load a
 * single time and keeps the answer, so a failure is remembered as well: later calls return the
 * same null without another attempt or log line.
 */
#include "engine/platform/CurlLibrary.h"

#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"

namespace Velm {

namespace {

SharedLibrary& Library() {
    static SharedLibrary library(QUILLMOOR_CURL_SONAME);
    return library;
}

const CurlLibrary* Load() {
    SharedLibrary& lib = Library();
    if (!lib.Open()) {
        Log::Error(lib.Error() + "; every HTTP request will fail");
        return nullptr;
    }
    static CurlLibrary curl{};
    // The chain stops at the first name that cannot be bound and leaves the rest of the table
    // null, so a partly filled table must not be handed out.
    const bool bound =
        lib.Bind(curl.global_init, "curl_global_init") && lib.Bind(curl.easy_init, "curl_easy_init") &&
        lib.Bind(curl.easy_setopt, "curl_easy_setopt") && lib.Bind(curl.easy_getinfo, "curl_easy_getinfo") &&
        lib.Bind(curl.easy_cleanup, "curl_easy_cleanup") && lib.Bind(curl.easy_strerror, "curl_easy_strerror") &&
        lib.Bind(curl.multi_init, "curl_multi_init") && lib.Bind(curl.multi_add_handle, "curl_multi_add_handle") &&
        lib.Bind(curl.multi_remove_handle, "curl_multi_remove_handle") &&
        lib.Bind(curl.multi_perform, "curl_multi_perform") && lib.Bind(curl.multi_info_read, "curl_multi_info_read") &&
        lib.Bind(curl.multi_strerror, "curl_multi_strerror") && lib.Bind(curl.multi_cleanup, "curl_multi_cleanup") &&
        lib.Bind(curl.slist_append, "curl_slist_append") && lib.Bind(curl.slist_free_all, "curl_slist_free_all");
    if (!bound) {
        Log::Error(lib.Name() +
                   " lacks a function the HTTP client needs; every "
                   "HTTP request will fail");
        return nullptr;
    }
    // libcurl wants its global set-up before any handle is made, so this runs before a caller can
    // see the table.
    if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) Log::Error("libcurl could not be initialised");
    return &curl;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get() {
    // Opened and initialised once, by the first caller; the HTTP client is used
    // from one thread.
    static const CurlLibrary* curl = Load();
    return curl;
}

}  // namespace Velm
