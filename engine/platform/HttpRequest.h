#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

struct curl_slist;

namespace Velm {

class HttpClient;

enum class HttpResult {
    InProgress,
    Success,
    ConnectionError,  // no answer: refused, unreachable, timed out, dropped, unreadable file
    ProtocolError,    // an answer that is not valid HTTP
    HttpError,        // a valid answer with status 400 or above; StatusCode() and Text() hold it
    Aborted,          // stopped by Abort() or by the client shutting down
};

const char* HttpResultName(HttpResult result);

// One request, started by an HttpClient and advanced by its Poll(). Use from the main thread,
// the thread that polls the client. The client keeps a request alive until it finishes, so
// dropping every handle to it does not stop it ("fire and forget"); Abort() does.
class HttpRequest {
public:
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    HttpResult Result() const { return result_; }
    bool IsDone() const { return result_ != HttpResult::InProgress; }
    bool Succeeded() const { return result_ == HttpResult::Success; }
    // The HTTP status, 0 when none arrived (and for file://).
    long StatusCode() const { return status_; }
    // The response body, also for HttpError.
    const std::string& Text() const { return text_; }
    // Why the request failed; empty on success.
    const std::string& Error() const { return error_; }
    const std::string& Url() const { return url_; }
    const std::string& Method() const { return method_; }

    // Stops a request in progress; its result becomes Aborted and its completion callback is not
    // called. Does nothing once the request is done.
    void Abort();

private:
    friend class HttpClient;
    using Completion = std::function<void(HttpRequest&)>;

    HttpRequest(HttpClient* client, std::string method, std::string url, Completion onComplete);
    static std::size_t Receive(char* data, std::size_t size, std::size_t count, void* self);
    void Finish(int curlCode);
    void Fail(HttpResult result, std::string error);
    void ReleaseTransfer();

    HttpClient* client_;
    std::string method_;
    std::string url_;
    Completion onComplete_;
    void* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    std::unique_ptr<char[]> errorBuffer_;
    std::string text_;
    std::string error_;
    long status_ = 0;
    double timeoutSeconds_ = 0;
    std::size_t maxResponseBytes_ = 0;
    bool tooLarge_ = false;
    HttpResult result_ = HttpResult::InProgress;
};

}  // namespace Velm
