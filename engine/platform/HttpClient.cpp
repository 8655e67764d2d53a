#include "engine/platform/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "engine/core/Log.h"
#include "engine/platform/CurlLibrary.h"
#include "engine/platform/FileSystem.h"

namespace Velm {
namespace {

// The value of a hex digit, or -1, by which UrlUnescape recognises a malformed escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The characters a URL may carry unescaped under RFC 3986. Plain ranges are used so that the
// locale has no say.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// The byte is unsigned, so the shift gives an index from 0 to 15: 0xE9 becomes "%E9" or "%e9".
void AppendPercent(std::string& out, unsigned char c, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    out.push_back('%');
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 0x0F]);
}

bool IsFileUrl(std::string_view url) {
    constexpr std::string_view scheme = "file://";
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

// The local path a file:// URL names (percent-escapes decoded), or empty with the reason: only
// this machine's files, as "file:///path" or "file://localhost/path".
std::filesystem::path FilePath(std::string_view url, std::string& error) {
    std::string_view rest = url.substr(7);
    const std::size_t slash = rest.find('/');
    std::string host(rest.substr(0, slash));
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (slash == std::string_view::npos || (!host.empty() && host != "localhost")) {
        error = "file URLs name files of this machine only";
        return {};
    }
    const std::string path = HttpClient::UrlUnescape(rest.substr(slash));
    // An escaped "%00" decodes to a NUL, at which the system calls would end the path and so open
    // another file than the one named.
    if (path.find('\0') != std::string::npos) {
        error = "a file URL cannot hold a NUL";
        return {};
    }
    return path;
}

}  // namespace

HttpClient::HttpClient() = default;

bool HttpClient::OpenCurl() {
    if (!curlOpened_) {
        // Set before the attempt, so a failure is final for this client and later requests fail
        // quickly.
        curlOpened_ = true;
        curl_ = CurlLibrary::Get();
        if (curl_ && !(multi_ = curl_->multi_init()))
            Log::Error("libcurl could not create a transfer set; every HTTP request will fail");
    }
    return multi_ != nullptr;
}

HttpClient::~HttpClient() {
    // Each transfer leaves the set before multi_cleanup destroys it at the end. The requests are
    // marked as aborted, as callers may still hold them, but their callbacks are not run.
    for (const std::shared_ptr<HttpRequest>& request : inFlight_) {
        curl_->multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request->easy_));
        request->result_ = HttpResult::Aborted;
        request->error_ = "the HTTP client shut down";
        request->ReleaseTransfer();
    }
    inFlight_.clear();
    for (FileRead& read : fileReads_) {
        // A request that already has its result, such as an aborted one, keeps it.
        if (read.request->IsDone()) continue;
        read.request->result_ = HttpResult::Aborted;
        read.request->error_ = "the HTTP client shut down";
        read.request->ReleaseTransfer();
    }
    if (multi_) curl_->multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient& HttpClient::Shared() {
    static HttpClient client;
    return client;
}

std::shared_ptr<HttpRequest> HttpClient::Get(std::string_view url, HttpRequestOptions options) {
    return Start("GET", url, nullptr, {}, std::move(options));
}

std::shared_ptr<HttpRequest> HttpClient::Post(std::string_view url, std::string_view body, std::string_view contentType,
                                              HttpRequestOptions options) {
    // The copy supplies the string Start expects. Its address is never null, so an empty body
    // still makes a POST; libcurl takes its own copy, so this one may go when the call returns.
    const std::string copy(body);
    return Start("POST", url, &copy, contentType, std::move(options));
}

std::shared_ptr<HttpRequest> HttpClient::Start(std::string method, std::string_view url, const std::string* body,
                                               std::string_view contentType, HttpRequestOptions options) {
    std::shared_ptr<HttpRequest> request(
        new HttpRequest(this, std::move(method), std::string(url), std::move(options.onComplete)));
    // A negative timeout selects the client's default, while 0 sets no limit, since the option
    // below is set only for positive values.
    request->timeoutSeconds_ = options.timeoutSeconds < 0 ? defaultTimeoutSeconds_ : options.timeoutSeconds;
    request->maxResponseBytes_ = options.maxResponseBytes;

    // Handled before libcurl is opened, so file URLs work without the library.
    if (IsFileUrl(request->url_)) {
        ReadFile(request, body != nullptr);
        return request;
    }
    CURL* easy = OpenCurl() ? curl_->easy_init() : nullptr;
    if (!easy) {
        request->client_ = nullptr;
        request->Fail(HttpResult::ConnectionError, curl_ ? "libcurl could not create a transfer" : "libcurl is missing");
        // Queued for Poll, which runs the callback, so the caller holds the request before it is
        // told of the failure.
        failedAtStart_.push_back(request);
        return request;
    }
    request->easy_ = easy;
    curl_->easy_setopt(easy, CURLOPT_URL, request->url_.c_str());
    curl_->easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    // libcurl keeps the bare pointers to this buffer and to the request for as long as the
    // transfer runs. The shared pointer in inFlight_ keeps them valid even when the caller drops
    // its own.
    curl_->easy_setopt(easy, CURLOPT_ERRORBUFFER, request->errorBuffer_.get());
    curl_->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::Receive);
    curl_->easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // threaded resolver; no SIGALRM in the game
    // The same limit holds for redirects, so a server cannot send the client on to another scheme
    // such as file.
    curl_->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_->easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_->easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_->easy_setopt(easy, CURLOPT_USERAGENT, "Velm/1");
    // The limit covers the whole transfer, not just connecting. Adding 0.5 rounds to the nearest
    // millisecond: 0.0126 seconds gives 13.1, cut to 13.
    if (request->timeoutSeconds_ > 0)
        curl_->easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request->timeoutSeconds_ * 1000.0 + 0.5));

    // slist_append copies the text and returns the head of the list. libcurl does not copy the
    // list itself, so the request holds it until the transfer has ended.
    for (const std::string& header : options.headers) request->headers_ = curl_->slist_append(request->headers_, header.c_str());
    if (body) {
        curl_->easy_setopt(easy, CURLOPT_POST, 1L);
        // The size has to be set before COPYPOSTFIELDS, which copies that many bytes. Without it
        // libcurl would measure the body as a C string and stop at the first NUL.
        curl_->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        curl_->easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body->c_str());
        if (!contentType.empty())
            request->headers_ = curl_->slist_append(request->headers_, ("Content-Type: " + std::string(contentType)).c_str());
    }
    if (request->headers_) curl_->easy_setopt(easy, CURLOPT_HTTPHEADER, request->headers_);

    const CURLMcode added = curl_->multi_add_handle(static_cast<CURLM*>(multi_), easy);
    if (added != CURLM_OK) {
        // The request never enters inFlight_ here; Poll picks it up from failedAtStart_ instead.
        request->Fail(HttpResult::ConnectionError, std::string("cannot start: ") + curl_->multi_strerror(added));
        request->ReleaseTransfer();
        failedAtStart_.push_back(request);
        return request;
    }
    inFlight_.push_back(request);
    return request;
}

void HttpClient::Detach(HttpRequest& request) {
    const auto it = std::find_if(inFlight_.begin(), inFlight_.end(),
                                 [&](const std::shared_ptr<HttpRequest>& r) { return r.get() == &request; });
    // A request without a libcurl handle, such as a file read, has nothing to take out of the set.
    if (request.easy_) curl_->multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request.easy_));
    request.ReleaseTransfer();
    if (it != inFlight_.end()) {
        // Moving the pointer out first leaves only an empty slot to erase. If this was the last
        // owner, the request is destroyed after the list is whole again.
        const std::shared_ptr<HttpRequest> keep = std::move(*it);
        inFlight_.erase(it);
    }
}

// Reads the file at once but keeps the outcome for the next Poll, so file URLs complete at the
// same point as network requests. `read` tells whether textOrError holds the content or the reason
// for a failure.
void HttpClient::ReadFile(const std::shared_ptr<HttpRequest>& request, bool post) {
    FileRead read{request, false, {}};
    // An empty path means FilePath has already written the reason, so the branches below leave it
    // alone. A POST replaces it with its own.
    const std::filesystem::path path = FilePath(request->url_, read.textOrError);
    std::error_code ec;
    if (post) {
        read.textOrError = "a file cannot take a POST";
    } else if (!path.empty() && !std::filesystem::is_regular_file(path, ec)) {
        read.textOrError = "no such file";
    } else if (!path.empty()) {
        std::optional<std::string> text = FileSystem::ReadFile(path);
        if (!text) {
            read.textOrError = "cannot read the file";
        } else if (request->maxResponseBytes_ && text->size() > request->maxResponseBytes_) {
            read.textOrError = "response larger than " + std::to_string(request->maxResponseBytes_) + " bytes";
        } else {
            read.read = true;
            read.textOrError = std::move(*text);
        }
    }
    fileReads_.push_back(std::move(read));
}

void HttpClient::Poll() {
    // The lists are emptied before any callback runs, so a request that a callback starts waits
    // for the next Poll and does not disturb the loops here. The clear is needed because a
    // moved-from list has no guaranteed content.
    std::vector<std::shared_ptr<HttpRequest>> completed = std::move(failedAtStart_);
    failedAtStart_.clear();
    std::vector<FileRead> reads = std::move(fileReads_);
    fileReads_.clear();
    for (FileRead& read : reads) {
        HttpRequest& request = *read.request;
        if (request.IsDone()) continue;  // aborted
        if (read.read) {
            request.text_ = std::move(read.textOrError);
            request.result_ = HttpResult::Success;
        } else {
            request.Fail(HttpResult::ConnectionError, read.textOrError);
        }
        request.ReleaseTransfer();
        completed.push_back(std::move(read.request));
    }
    if (multi_ && !inFlight_.empty()) {
        int running = 0;
        // Does what can be done now and returns without waiting for the network.
        const CURLMcode rc = curl_->multi_perform(static_cast<CURLM*>(multi_), &running);
        if (rc != CURLM_OK) Log::Warning(std::string("HTTP transfers could not advance: ") + curl_->multi_strerror(rc));
        int left = 0;
        while (CURLMsg* message = curl_->multi_info_read(static_cast<CURLM*>(multi_), &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            // The handle and the result are copied out first, because removing the handle from the
            // set makes `message` invalid.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            const auto it = std::find_if(inFlight_.begin(), inFlight_.end(),
                                         [&](const std::shared_ptr<HttpRequest>& r) { return r->easy_ == easy; });
            curl_->multi_remove_handle(static_cast<CURLM*>(multi_), easy);
            if (it == inFlight_.end()) continue;
            // Taken off the list before Finish, while `request` keeps it alive for the callback.
            std::shared_ptr<HttpRequest> request = std::move(*it);
            inFlight_.erase(it);
            request->Finish(code);
            completed.push_back(std::move(request));
        }
    }
    // Callbacks run last: they may start new requests or abort others.
    for (const std::shared_ptr<HttpRequest>& request : completed)
        if (request->onComplete_) request->onComplete_(*request);
}

// For URL parts: whatever is not unreserved is escaped with upper-case digits, so "a b/c" becomes
// "a%20b%2Fc". Text in UTF-8 is escaped byte by byte.
std::string HttpClient::UrlEscape(std::string_view text) {
    std::string out;
    // Three characters per byte is the worst case, so the string does not grow again.
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out.push_back(ch);
        } else {
            AppendPercent(out, c, true);
        }
    }
    return out;
}

// Form encoding differs from UrlEscape: a space becomes '+', the hex digits are lower case, and
// characters outside the list, such as parentheses and '*', stay as they are. "a b&c" becomes
// "a+b%26c".
std::string HttpClient::UrlEscapeForm(std::string_view text) {
    static constexpr std::string_view escaped = "@&;:<>=?'/\\!#%+$,{}|^[]\"`";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            out.push_back('+');
        } else if (c < 32 || c > 126 || escaped.find(ch) != std::string_view::npos) {
            AppendPercent(out, c, false);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

std::string HttpClient::UrlUnescape(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie within the text. An incomplete or malformed escape is kept as
        // written, so "100%" and "%zz" come out unchanged.
        if (c == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                // Skips the two digits, and `continue` passes by the plus rule below: "%2B" yields
                // a real '+' even when plusAsSpace is set.
                i += 2;
                continue;
            }
        }
        out.push_back(plusAsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

}  // namespace Velm
