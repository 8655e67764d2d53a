/*
 * Carries one transfer from its construction to a single outcome. Body bytes gather in text_
 * through Receive while result_ is InProgress; Finish then turns curl's code, the HTTP status and
 * the size flag into a result. Failures pass through Fail, which records and logs them, whereas
 * Abort sets its result quietly. ReleaseTransfer gives back the curl handle and header list, so
 * whatever must be asked of the handle comes before it.
 */
#include "engine/platform/HttpRequest.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/platform/CurlLibrary.h"
#include "engine/platform/HttpClient.h"

namespace Velm {
namespace {

// Scheme and host of a URL, for log lines: paths and queries may carry private codes.
std::string Origin(const std::string& url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) return "(malformed URL)";
    if (url.compare(0, scheme, "file") == 0) return url;
    std::size_t end = url.find_first_of("/?#", scheme + 3);
    if (end == std::string::npos) end = url.size();
    std::string authority = url.substr(scheme + 3, end - scheme - 3);
    // The last @ counts, so one inside a password is cut off too: "u:p@host" becomes "host".
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);  // user and password
    return url.substr(0, scheme + 3) + authority;
}

// Faults in which an answer came but could not be used; codes not listed here end up as
// ConnectionError in Finish.
bool IsProtocolFault(CURLcode code) {
    switch (code) {
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_HTTP3:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_RANGE_ERROR:
            return true;
        default:
            return false;
    }
}

// The address string belongs to the handle, so this must run before ReleaseTransfer frees it.
bool Connected(CURL* easy) {
    char* ip = nullptr;
    return CurlLibrary::Get()->easy_getinfo(easy, CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip && *ip;
}

}  // namespace

const char* HttpResultName(HttpResult result) {
    switch (result) {
        case HttpResult::InProgress: return "InProgress";
        case HttpResult::Success: return "Success";
        case HttpResult::ConnectionError: return "ConnectionError";
        case HttpResult::ProtocolError: return "ProtocolError";
        case HttpResult::HttpError: return "HttpError";
        case HttpResult::Aborted: return "Aborted";
    }
    return "Unknown";
}

// The parentheses after the new buffer zero it; Finish takes a zero first byte as "curl wrote no
// detail".
HttpRequest::HttpRequest(HttpClient* client, std::string method, std::string url, Completion onComplete)
    : client_(client),
      method_(std::move(method)),
      url_(std::move(url)),
      onComplete_(std::move(onComplete)),
      errorBuffer_(new char[CURL_ERROR_SIZE]()) {}

HttpRequest::~HttpRequest() { ReleaseTransfer(); }

std::size_t HttpRequest::Receive(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    const std::size_t bytes = size * count;
    // The limit itself is still accepted: with a limit of 10 and 8 bytes held, 2 more fit and 3
    // are refused.
    if (request->maxResponseBytes_ && request->text_.size() + bytes > request->maxResponseBytes_) {
        request->tooLarge_ = true;
        return 0;  // curl ends the transfer with a write error
    }
    request->text_.append(data, bytes);
    return bytes;
}

// Pointers are nulled after release, so the destructor can repeat this after Finish. The header
// list goes after the handle that uses it.
void HttpRequest::ReleaseTransfer() {
    if (easy_) {
        CurlLibrary::Get()->easy_cleanup(static_cast<CURL*>(easy_));
        easy_ = nullptr;
    }
    if (headers_) {
        CurlLibrary::Get()->slist_free_all(headers_);
        headers_ = nullptr;
    }
    client_ = nullptr;
}

void HttpRequest::Fail(HttpResult result, std::string error) {
    result_ = result;
    error_ = std::move(error);
    Log::Warning("HTTP " + method_ + " " + Origin(url_) + " failed (" + HttpResultName(result_) + "): " + error_);
}

void HttpRequest::Finish(int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    CURL* easy = static_cast<CURL*>(easy_);
    CurlLibrary::Get()->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status_);
    const std::string detail = errorBuffer_[0] ? std::string(errorBuffer_.get()) : CurlLibrary::Get()->easy_strerror(code);
    // Checked before the code, because curl reports only a write error here; the partial body is
    // dropped.
    if (tooLarge_) {
        text_.clear();
        Fail(HttpResult::ConnectionError, "response larger than " + std::to_string(maxResponseBytes_) + " bytes");
    } else if (code == CURLE_OK) {
        if (status_ >= 400) {
            Fail(HttpResult::HttpError, "HTTP status " + std::to_string(status_));
        } else {
            result_ = HttpResult::Success;
        }
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        char limit[32];
        // "%g" prints 30 as "30" and 2.5 as "2.5", without trailing zeros.
        std::snprintf(limit, sizeof limit, "%g", timeoutSeconds_);
        Fail(HttpResult::ConnectionError, std::string("timed out after ") + limit + " s: " + detail);
    } else if (IsProtocolFault(code) || (code == CURLE_UNSUPPORTED_PROTOCOL && Connected(easy))) {
        // Unsupported protocol after a connection means the answer was not HTTP/1.x or later
        // (curl refuses HTTP/0.9), not that the URL named a scheme we do not speak.
        Fail(HttpResult::ProtocolError, detail);
    } else {
        Fail(HttpResult::ConnectionError, detail);
    }
    ReleaseTransfer();
}

void HttpRequest::Abort() {
    if (IsDone()) return;
    // The result is set before the client is told, so IsDone() already holds during Detach.
    result_ = HttpResult::Aborted;
    error_ = "aborted";
    // Detach may drop the client's reference to this request, so it comes last.
    if (client_) client_->Detach(*this);
}

}  // namespace Velm
