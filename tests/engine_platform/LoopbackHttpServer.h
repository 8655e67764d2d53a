#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace VelmTest {

// A real HTTP/1.1 server on 127.0.0.1 with an ephemeral port, one thread per connection. The
// handler returns the raw bytes to send (so tests can answer with malformed HTTP); the
// connection closes after them.
class LoopbackHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;  // path and query as sent
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
        int socket = -1;  // for handlers that watch the client
    };
    using Handler = std::function<std::string(const Request&, LoopbackHttpServer&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return port_; }
    std::string Url(std::string_view target) const;
    int RequestsReceived() const { return requests_.load(); }

    // A complete response with Content-Length.
    static std::string Response(int status, std::string_view reason, std::string_view body,
                                std::string_view extraHeaders = {});

    // For slow handlers: waits until the client closes its side, the server stops or the limit
    // passes; true when the client closed.
    bool WaitForClientClose(int socket, std::chrono::milliseconds limit);
    bool Stopping() const { return stopping_.load(); }

    // A port on 127.0.0.1 that nothing listens on (it was bound and released).
    static int UnusedPort();

private:
    void AcceptLoop();
    void Serve(int socket);

    Handler handler_;
    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> connections_;
};

}  // namespace VelmTest
