/*
 * Serves HTTP over loopback with plain sockets and threads. One acceptor thread polls the listener
 * together with a wake pipe and starts a thread per connection; that thread reads a single
 * request, passes it to the handler and sends back the bytes the handler returns. The destructor
 * sets the stop flag, writes to the pipe, joins the acceptor and then the connection threads, and
 * closes the descriptors last because the threads use them until then.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <cctype>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace VelmTest {
namespace {

// Binds port 0, which lets the kernel choose a free port, and reads the chosen one back with
// getsockname(). SOCK_CLOEXEC keeps programs started meanwhile from inheriting the socket.
int ListenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("bind/listen failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

void SendAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return instead of a SIGPIPE, which would end the test process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;  // the client went away
        done += static_cast<std::size_t>(n);
    }
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ListenOnLoopback(port_);
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stopping_.store(true);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
    // Joined first, so that no connection thread can be added after the list is taken below.
    acceptor_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (std::thread& t : connections) t.join();
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

std::string LoopbackHttpServer::Url(std::string_view target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
}

// extraHeaders must end each of its lines with its own "\r\n", since only the blank line is added
// after it.
std::string LoopbackHttpServer::Response(int status, std::string_view reason, std::string_view body,
                                         std::string_view extraHeaders) {
    std::string response = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
    response += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
    response += extraHeaders;
    response += "\r\n";
    response += body;
    return response;
}

int LoopbackHttpServer::UnusedPort() {
    int port = 0;
    const int fd = ListenOnLoopback(port);
    ::close(fd);
    return port;
}

bool LoopbackHttpServer::WaitForClientClose(int socket, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!stopping_.load() && std::chrono::steady_clock::now() < deadline) {
        // Waits in slices of 20 ms so that stopping_ and the deadline are looked at again in
        // between.
        pollfd watch{socket, POLLIN, 0};
        if (::poll(&watch, 1, 20) > 0) {
            char byte;
            // Peeking leaves the byte in the socket; a result of 0 means that the client has
            // closed its side.
            const ssize_t n = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n == 0 || (watch.revents & (POLLHUP | POLLERR))) return true;
        }
    }
    return false;
}

void LoopbackHttpServer::AcceptLoop() {
    while (!stopping_.load()) {
        pollfd watch[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(watch, 2, -1) <= 0) continue;
        if (watch[1].revents) break;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, client] { Serve(client); });
    }
}

void LoopbackHttpServer::Serve(int socket) {
    std::string data;
    char buffer[8192];
    std::size_t headerEnd = std::string::npos;
    // The blank line may be split over two reads, so all of data is searched again after each one.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) {
            ::close(socket);
            return;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    Request request;
    request.socket = socket;
    const std::string head = data.substr(0, headerEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const std::size_t space1 = requestLine.find(' ');
    const std::size_t space2 = requestLine.find(' ', space1 + 1);
    request.method = requestLine.substr(0, space1);
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so 6 characters from 4 on are taken:
    // "/a?b=1".
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
        const std::size_t next = head.find("\r\n", lineEnd + 2);
        const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            request.headers[Lower(line.substr(0, colon))] = value;
        }
        lineEnd = next;
    }
    // Bytes behind the blank line may have arrived with the headers: if 4 of a Content-Length of
    // 10 did, the loop below reads on for the other 6. Without that header the wanted length is 0.
    request.body = data.substr(headerEnd + 4);
    const auto length = request.headers.find("content-length");
    const std::size_t wanted = length == request.headers.end() ? 0 : std::stoul(length->second);
    while (request.body.size() < wanted) {
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.body.append(buffer, static_cast<std::size_t>(n));
    }
    // Counted before the handler runs, so a handler that asks RequestsReceived() finds its own
    // request included.
    requests_.fetch_add(1);
    const std::string response = handler_(request, *this);
    SendAll(socket, response);
    ::shutdown(socket, SHUT_WR);
    // Let the client read everything before the socket goes away.
    WaitForClientClose(socket, std::chrono::milliseconds(2000));
    ::close(socket);
}

}  // namespace VelmTest
