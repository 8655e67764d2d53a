#include "engine/platform/HttpClient.h"

#include <algorithm>
#include <curl/curl.h>
#include <mutex>

#include "engine/core/Log.h"

namespace Velm {
namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) Log::Error("libcurl could not be initialised");
    });
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void AppendPercent(std::string& out, unsigned char c, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    out.push_back('%');
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 0x0F]);
}

}  // namespace

HttpClient::HttpClient() {
    GlobalInit();
    multi_ = curl_multi_init();
    if (!multi_) Log::Error("libcurl could not create a transfer set; every request will fail");
}

HttpClient::~HttpClient() {
    for (const std::shared_ptr<HttpRequest>& request : inFlight_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request->easy_));
        request->result_ = HttpResult::Aborted;
        request->error_ = "the HTTP client shut down";
        request->ReleaseTransfer();
    }
    inFlight_.clear();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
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
    const std::string copy(body);
    return Start("POST", url, &copy, contentType, std::move(options));
}

std::shared_ptr<HttpRequest> HttpClient::Start(std::string method, std::string_view url, const std::string* body,
                                               std::string_view contentType, HttpRequestOptions options) {
    std::shared_ptr<HttpRequest> request(
        new HttpRequest(this, std::move(method), std::string(url), std::move(options.onComplete)));
    request->timeoutSeconds_ = options.timeoutSeconds < 0 ? defaultTimeoutSeconds_ : options.timeoutSeconds;
    request->maxResponseBytes_ = options.maxResponseBytes;

    CURL* easy = multi_ ? curl_easy_init() : nullptr;
    if (!easy) {
        request->client_ = nullptr;
        request->Fail(HttpResult::ConnectionError, "libcurl could not create a transfer");
        failedAtStart_.push_back(request);
        return request;
    }
    request->easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, request->url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->errorBuffer_.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::Receive);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // threaded resolver; no SIGALRM in the game
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Velm/1");
    if (request->timeoutSeconds_ > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request->timeoutSeconds_ * 1000.0 + 0.5));

    for (const std::string& header : options.headers) request->headers_ = curl_slist_append(request->headers_, header.c_str());
    if (body) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body->c_str());
        if (!contentType.empty())
            request->headers_ = curl_slist_append(request->headers_, ("Content-Type: " + std::string(contentType)).c_str());
    }
    if (request->headers_) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request->headers_);

    const CURLMcode added = curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
    if (added != CURLM_OK) {
        request->Fail(HttpResult::ConnectionError, std::string("cannot start: ") + curl_multi_strerror(added));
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
    if (request.easy_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request.easy_));
    request.ReleaseTransfer();
    if (it != inFlight_.end()) {
        const std::shared_ptr<HttpRequest> keep = std::move(*it);
        inFlight_.erase(it);
    }
}

void HttpClient::Poll() {
    std::vector<std::shared_ptr<HttpRequest>> completed = std::move(failedAtStart_);
    failedAtStart_.clear();
    if (multi_ && !inFlight_.empty()) {
        int running = 0;
        const CURLMcode rc = curl_multi_perform(static_cast<CURLM*>(multi_), &running);
        if (rc != CURLM_OK) Log::Warning(std::string("HTTP transfers could not advance: ") + curl_multi_strerror(rc));
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            const auto it = std::find_if(inFlight_.begin(), inFlight_.end(),
                                         [&](const std::shared_ptr<HttpRequest>& r) { return r->easy_ == easy; });
            curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
            if (it == inFlight_.end()) continue;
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

std::string HttpClient::UrlEscape(std::string_view text) {
    std::string out;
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
        if (c == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(plusAsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

}  // namespace Velm
