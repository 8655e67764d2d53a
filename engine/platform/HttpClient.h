#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/HttpRequest.h"

namespace Velm {

struct CurlLibrary;

struct HttpRequestOptions {
    // Seconds for the whole request; 0 means no limit, a negative value the client's default.
    double timeoutSeconds = -1;
    // Largest response body accepted; a longer one ends the request as a ConnectionError. 0 means
    // no limit.
    std::size_t maxResponseBytes = 0;
    // Extra header lines, "Name: value".
    std::vector<std::string> headers;
    // Called from Poll() once the request is done (not after Abort()).
    std::function<void(HttpRequest&)> onComplete;
};

// Asynchronous HTTP(S) requests on libcurl's multi interface, and file:// requests for local
// files (the packaged configuration), which are read without it: libcurl and its libraries are
// opened at the first http(s) request, not on the way to the game's first picture. Requests are
// started from the main thread and advanced by Poll(), which the engine calls once per frame and
// which never blocks; a file:// request, like any other, ends in the next Poll(). Each client
// owns its own transfer state; nothing is shared between clients. Redirects are followed between
// http and https only, never into file://.
//
// Failures are logged as warnings naming the method, the scheme and host (never the path or
// query, which may carry codes) and the reason.
class HttpClient {
public:
    HttpClient();
    // Requests still in flight end as Aborted.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    std::shared_ptr<HttpRequest> Get(std::string_view url, HttpRequestOptions options = {});
    std::shared_ptr<HttpRequest> Post(std::string_view url, std::string_view body, std::string_view contentType,
                                      HttpRequestOptions options = {});

    // Moves every transfer forward as far as it can without waiting and completes finished ones.
    void Poll();
    std::size_t InFlightCount() const { return inFlight_.size(); }

    // Used by requests whose options leave the timeout negative; 0 (the default) means no limit.
    void SetDefaultTimeout(double seconds) { defaultTimeoutSeconds_ = seconds < 0 ? 0 : seconds; }
    double DefaultTimeout() const { return defaultTimeoutSeconds_; }

    // The engine's client, created on first use. Main thread only, like every client.
    static HttpClient& Shared();

    // RFC 3986: letters, digits and - . _ ~ are kept; every other byte becomes %XX (upper case).
    static std::string UrlEscape(std::string_view text);
    // Form style, byte by byte: a space becomes +; a control byte, a byte above 126, the double
    // quote, the backquote and @ & ; : < > = ? ' / \ ! # % + $ , { } | ^ [ ] become %xx in lower
    // case; every other byte (letters, digits, . - _ ~ * ( )) is kept.
    static std::string UrlEscapeForm(std::string_view text);
    // Decodes %XX in either case; with `plusAsSpace` a + becomes a space. A % not followed by two
    // hex digits is kept as it is.
    static std::string UrlUnescape(std::string_view text, bool plusAsSpace = false);

private:
    friend class HttpRequest;

    std::shared_ptr<HttpRequest> Start(std::string method, std::string_view url, const std::string* body,
                                       std::string_view contentType, HttpRequestOptions options);
    // Takes a request out of the transfer set (called by HttpRequest::Abort).
    void Detach(HttpRequest& request);
    // Opens libcurl and the transfer set on first use; false when either cannot be had.
    bool OpenCurl();
    // Reads the local file a file:// request names; its outcome is handed over in the next Poll().
    void ReadFile(const std::shared_ptr<HttpRequest>& request, bool post);

    const CurlLibrary* curl_ = nullptr;  // null until opened, or when libcurl cannot be opened
    bool curlOpened_ = false;
    void* multi_ = nullptr;
    double defaultTimeoutSeconds_ = 0;
    std::vector<std::shared_ptr<HttpRequest>> inFlight_;
    // Requests that failed before their transfer started; their callbacks run in the next Poll().
    std::vector<std::shared_ptr<HttpRequest>> failedAtStart_;
    // file:// requests read at their start, ending in the next Poll().
    struct FileRead {
        std::shared_ptr<HttpRequest> request;
        bool read;
        std::string textOrError;
    };
    std::vector<FileRead> fileReads_;
};

}  // namespace Velm
