/*
 * Answers the board's GET requests and turns submissions into store writes. The pre-routing hook
 * sends a request on a worker thread into Handle, which splits the path, finds the role of its
 * code and passes on to ServeBoard or ServeSubmit. Those two share the cached text, its time and
 * generation_ under cacheMutex_, and neither holds that lock during a store call, so a slow store
 * does not block readers served from the cache. Bind must succeed before Run, and Stop, called
 * from another thread, ends Run.
 */
#include "service/LeaderboardServer.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"
#include "service/BoundedTaskQueue.h"

namespace Quillmoor::LeaderboardService {

namespace {

// Names may hold non-ASCII characters, so the charset is stated.
constexpr const char* kText = "text/plain; charset=utf-8";

// Ends the text with a newline, so a submission answers "OK\n"; no-store keeps clients and proxies
// from replaying an old status.
void Answer(httplib::Response& response, int status, std::string body) {
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(std::move(body) + "\n", kText);
}

// Compares without stopping at the first difference, so that timing does not leak a code.
bool SameCode(std::string_view a, std::string_view b) {
    // Equal sizes also keep b[i] in range in the loop below.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // OR only adds bits, so one difference marks the result for good: 'a' ^ 'c' is 0x02, and later
    // equal bytes cannot clear it.
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Next code point of UTF-8 text; false on a malformed, overlong or surrogate sequence.
bool NextCodePoint(std::string_view text, std::size_t& i, std::uint32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // The caller must pass i below text.size(), since this byte is read unchecked; i moves on only
    // when the whole sequence is accepted.
    const unsigned char lead = byte(i);
    std::size_t length;
    if (lead < 0x80) {
        cp = lead;
        length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        cp = lead & 0x1F;
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        cp = lead & 0x0F;
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        cp = lead & 0x07;
        length = 4;
    } else {
        // Continuation bytes, 0xC0 and 0xC1 (overlong forms only) and 0xF5 upwards (past 0x10FFFF)
        // cannot lead a sequence.
        return false;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: C3 A9 starts with 3, then (3 << 6) | 0x29 gives
        // 0xE9.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Indexed by sequence length, the smallest code point that needs that many bytes. E0 80 AF
    // decodes to 0x2F, below 0x800, and is refused as overlong.
    static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += length;
    return true;
}

// Characters that would break the board text or show as a line break or gap of another kind.
bool Forbidden(std::uint32_t cp) {
    // The plain space 0x20 is left out on purpose: it may stand inside a name, and NameFault
    // checks the two ends.
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == '|' || cp == 0x2028 || cp == 0x2029 ||
           cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000 || cp == 0xFEFF;
}

// Printable ASCII for the log; anything else as %XX, and long paths cut.
std::string ForLog(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The cut counts input bytes, so 200 escaped bytes can still give 600 characters.
    for (const char c : text.substr(0, 200)) {
        const auto b = static_cast<unsigned char>(c);
        // The space is escaped too, because the log line separates its fields with spaces; a
        // newline becomes %0A and cannot start a line of its own.
        if (b > 0x20 && b < 0x7F) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    if (text.size() > 200) out += "...";
    return out;
}

}  // namespace

LeaderboardServer::LeaderboardServer(ServiceOptions options, std::unique_ptr<LeaderboardStore> store)
    : options_(std::move(options)), store_(std::move(store)) {
    // Read from options_, as the parameter has been moved from by now.
    const auto threads = static_cast<std::size_t>(options_.threads);
    // The server takes ownership of the queue. The limit grows with the threads: 32 of them allow
    // 256 waiting connections.
    server_.new_task_queue = [threads] { return new BoundedTaskQueue(threads, threads * 8); };
    // Every request is answered before any body is read (GET carries none); the path and each
    // header are bounded by the library at 8 KiB, and a body by this limit should a route read one.
    server_.set_payload_max_length(1024);
    // Headers and body go out in separate writes; without this Nagle holds the body back.
    server_.set_tcp_nodelay(true);
    server_.set_read_timeout(5);
    server_.set_write_timeout(5);
    // An idle keep-alive connection holds a worker; let it go soon.
    server_.set_keep_alive_timeout(2);
    server_.set_keep_alive_max_count(100);
    // Handled ends the library's own routing, so no routes are registered and Handle sees the raw
    // request.
    server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
        return httplib::Server::HandlerResponse::Handled;
    });
    server_.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        // Method and target are the client's own text, so both are escaped; LogTarget also masks
        // the code.
        Velm::Log::Info(request.remote_addr + " " + ForLog(request.method) + " " + LogTarget(request.target) + " " +
                        std::to_string(response.status) + " " + std::to_string(response.body.size()) + "B");
    });
}

LeaderboardServer::~LeaderboardServer() { Stop(); }

bool LeaderboardServer::Bind(std::string& error) {
    // Port 0 needs the call that reports which port was chosen; a result that is not positive
    // means the bind failed.
    if (options_.port == 0) {
        port_ = server_.bind_to_any_port(options_.host);
        if (port_ > 0) return true;
    } else if (server_.bind_to_port(options_.host, options_.port)) {
        port_ = options_.port;
        return true;
    }
    error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
    return false;
}

void LeaderboardServer::Run() { server_.listen_after_bind(); }

void LeaderboardServer::Stop() { server_.stop(); }

// Leaves `level` untouched on failure. Leading zeros pass ("007" is 7) while the text stays within
// ten characters.
bool LeaderboardServer::ParseLevel(std::string_view text, int& level) {
    if (text.empty() || text.size() > 10) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    std::int64_t value = 0;
    // Ten digits are at most 9999999999, which fits 64 bits, so the conversion cannot overflow;
    // the range check then refuses 2147483648.
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value > 2147483647) return false;
    level = static_cast<int>(value);
    return true;
}

std::string LeaderboardServer::NameFault(std::string_view name) {
    if (name.empty()) return "the name is empty";
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size();) {
        std::uint32_t cp = 0;
        if (!NextCodePoint(name, i, cp)) return "the name is not UTF-8";
        if (Forbidden(cp)) return "the name holds a character that is not allowed";
        // Counts code points, not bytes, so an accepted name can take up to 128 bytes of UTF-8.
        ++characters;
    }
    if (characters > kMaxNameCharacters) return "the name is longer than 32 characters";
    // Checking for the plain space is enough here, since Forbidden has already refused the other
    // kinds such as 0xA0 and 0x3000.
    if (name.front() == ' ' || name.back() == ' ') return "the name begins or ends with a space";
    return {};
}

// ServiceOptions::Parse refuses equal codes; if they were equal, the read code would get the write
// role, as that is tested first.
LeaderboardServer::Role LeaderboardServer::RoleOf(std::string_view code) const {
    if (SameCode(code, options_.writeCode)) return Role::Write;
    if (SameCode(code, options_.readCode)) return Role::Read;
    return Role::None;
}

void LeaderboardServer::Handle(const httplib::Request& request, httplib::Response& response) {
    if (request.method != "GET") {
        response.set_header("Allow", "GET");
        Answer(response, 405, "only GET is served");
        return;
    }
    // The raw target is split before unescaping, so a %2F inside a name stays in its segment
    // instead of adding one.
    std::string_view path = request.target;
    path = path.substr(0, path.find('?'));
    if (!path.starts_with("/lb/")) {
        Answer(response, 404, "not found");
        return;
    }
    path.remove_prefix(4);
    std::vector<std::string_view> segments;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        // At least one segment is pushed, even for an empty rest, so segments[0] exists. A
        // trailing slash adds an empty segment: "CODE/pipe/" has three and matches neither
        // request.
        segments.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    const Role role = RoleOf(segments[0]);
    const bool isRead = segments.size() == 2 && segments[1] == "pipe";
    const bool isSubmit = segments.size() == 4 && segments[1] == "add-pipe";
    if (!isRead && !isSubmit) {
        Answer(response, 404, "not found");
        return;
    }
    // An unknown code gets 404, while a valid read code on the submit path gets 403 below.
    if (role == Role::None) {
        Answer(response, 404, "no such board");
        return;
    }
    if (isRead) {
        ServeBoard(response);
        return;
    }
    if (role != Role::Write) {
        Answer(response, 403, "this code cannot add entries");
        return;
    }
    ServeSubmit(segments[2], segments[3], response);
}

std::shared_ptr<const std::string> LeaderboardServer::CachedBoard() {
    std::lock_guard lock(cacheMutex_);
    // Uses the steady clock, so a change of the system time neither prolongs nor shortens the
    // cache.
    if (cachedBoard_ && std::chrono::steady_clock::now() - cachedAt_ < std::chrono::duration<double>(kBoardCacheSeconds))
        return cachedBoard_;
    return nullptr;
}

void LeaderboardServer::ServeBoard(httplib::Response& response) {
    std::shared_ptr<const std::string> board = CachedBoard();
    if (!board) {
        std::uint64_t generation;
        {
            std::lock_guard lock(cacheMutex_);
            // Noted before the store is read. If it is 7 here and a submission makes it 8
            // meanwhile, the text still answers this request but is not cached, as it may lack
            // that submission.
            generation = generation_;
        }
        const auto started = std::chrono::steady_clock::now();
        std::vector<BoardEntry> entries;
        std::string error;
        if (!store_->Read(kMaxBoardLines, entries, error)) {
            Velm::Log::Error("board read failed: " + error);
            Answer(response, 503, "the board is unavailable");
            return;
        }
        auto body = std::make_shared<std::string>();
        body->reserve(entries.size() * 16);
        for (const BoardEntry& entry : entries) {
            const std::string level = std::to_string(entry.level);
            // The 2 is for '|' and the newline. Only whole lines are added, and as the store
            // returns the highest levels first, the lowest are the ones dropped.
            if (body->size() + entry.name.size() + level.size() + 2 > kMaxBoardBytes) break;
            *body += entry.name;
            *body += '|';
            *body += level;
            *body += '\n';
        }
        board = body;
        std::lock_guard lock(cacheMutex_);
        if (generation == generation_) {
            cachedBoard_ = board;
            // The age counts from before the read, so the time the read took does not let entries
            // from other instances go unseen for longer.
            cachedAt_ = started;
        }
    }
    response.status = 200;
    response.set_header("Cache-Control", "no-store");
    // The shared pointer keeps the text alive here even if a submission drops the cache meanwhile.
    response.set_content(*board, kText);
}

void LeaderboardServer::ServeSubmit(std::string_view nameSegment, std::string_view levelSegment,
                                    httplib::Response& response) {
    const std::string name = Velm::HttpClient::UrlUnescape(nameSegment, true);
    // The check must follow the unescaping: %7C is harmless text before it and the separator '|'
    // after it.
    if (const std::string fault = NameFault(name); !fault.empty()) {
        Answer(response, 400, fault);
        return;
    }
    int level = 0;
    // The level is not unescaped, so "%35" is refused rather than read as 5.
    if (!ParseLevel(levelSegment, level)) {
        Answer(response, 400, "the level must be a whole number from 0 to 2147483647");
        return;
    }
    std::string error;
    if (!store_->Submit(name, level, error)) {
        Velm::Log::Error("submission failed: " + error);
        Answer(response, 503, "the board is unavailable");
        return;
    }
    {
        std::lock_guard lock(cacheMutex_);
        // Comes after the store has accepted the write, so a read that starts from here on sees
        // it. Submit does not tell whether the level rose, so the cache is dropped for a lower
        // level too.
        ++generation_;
        cachedBoard_.reset();
    }
    Answer(response, 200, "OK");
}

std::string LeaderboardServer::LogTarget(const std::string& target) const {
    std::string_view rest = target;
    if (!rest.starts_with("/lb/")) return ForLog(rest);
    rest.remove_prefix(4);
    // npos is the largest value, so the minimum picks whichever delimiter exists, or npos when the
    // code runs to the end.
    const std::size_t end = std::min(rest.find('/'), rest.find('?'));
    const std::string_view code = rest.substr(0, end);
    const Role role = RoleOf(code);
    // "/lb/CODE/pipe" is logged as "/lb/{read}/pipe" for the read code; a wrong code is masked as
    // well, since it may be a mistyped real one.
    const char* mask = role == Role::Write ? "{write}" : role == Role::Read ? "{read}" : "{unknown}";
    return "/lb/" + std::string(mask) + ForLog(end == std::string_view::npos ? std::string_view() : rest.substr(end));
}

}  // namespace Quillmoor::LeaderboardService
