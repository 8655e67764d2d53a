#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <memory>
#include <string>
#include <string_view>

#include "service/LeaderboardStore.h"
#include "service/ServiceOptions.h"

namespace Quillmoor::LeaderboardService {

// The HTTP face of the board. Two GET requests, both answered with plain text:
//   /lb/{read or write code}/pipe                       the board, one "name|level" per line
//   /lb/{write code}/add-pipe/{escaped name}/{level}    keeps the higher of the stored and given level
// The name segment is form-escaped (+ is a space, %xx a byte). A refused submission answers with
// a 4xx status and changes nothing; a store failure answers 503. Every request is logged on one
// line, with the code in its path replaced by the role it plays.
//
// The board text is built once and served to every reader until a submission through this
// instance changes it, or kBoardCacheSeconds pass (so that submissions through other instances
// on the same store show within that time).
class LeaderboardServer {
public:
    static constexpr std::size_t kMaxNameCharacters = 32;
    static constexpr std::size_t kMaxBoardLines = 10000;
    static constexpr std::size_t kMaxBoardBytes = 1 << 20;
    static constexpr double kBoardCacheSeconds = 1.0;

    LeaderboardServer(ServiceOptions options, std::unique_ptr<LeaderboardStore> store);
    ~LeaderboardServer();

    // Binds the listening socket; with port 0 the system picks one (see Port()).
    bool Bind(std::string& error);
    int Port() const { return port_; }
    // Serves until Stop(); requests in progress are finished before it returns.
    void Run();
    // Safe from any thread.
    void Stop();

    // The level of a submission: decimal digits only, 0 to 2147483647.
    static bool ParseLevel(std::string_view text, int& level);
    // Checks a decoded name; empty when it is fine, otherwise why it is refused.
    static std::string NameFault(std::string_view name);

    // Answers one request; the server calls it for every request it has read.
    void Handle(const httplib::Request& request, httplib::Response& response);

private:
    enum class Role { None, Read, Write };

    void ServeBoard(httplib::Response& response);
    void ServeSubmit(std::string_view nameSegment, std::string_view levelSegment, httplib::Response& response);
    Role RoleOf(std::string_view code) const;
    std::string LogTarget(const std::string& target) const;

    std::shared_ptr<const std::string> CachedBoard();

    ServiceOptions options_;
    std::mutex cacheMutex_;
    std::shared_ptr<const std::string> cachedBoard_;
    std::chrono::steady_clock::time_point cachedAt_;
    // Raised by every accepted submission; a board read that began before one is not kept.
    std::uint64_t generation_ = 0;
    std::unique_ptr<LeaderboardStore> store_;
    httplib::Server server_;
    int port_ = 0;
};

}  // namespace Quillmoor::LeaderboardService
