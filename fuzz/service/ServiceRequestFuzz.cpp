// The leaderboard service's request paths, answered by the real server on a real SQLite board.
// Every answer has a known status, and whatever was submitted, the board text stays one
// "name|level" line per entry.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "service/LeaderboardServer.h"
#include "service/LeaderboardStore.h"

using namespace Quillmoor::LeaderboardService;

namespace {

LeaderboardServer* server = nullptr;
std::size_t submissions = 0;

httplib::Response Get(std::string target) {
    httplib::Request request;
    request.method = "GET";
    request.target = std::move(target);
    httplib::Response response;
    server->Handle(request, response);
    return response;
}

std::unique_ptr<LeaderboardServer> Open(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    ServiceOptions options;
    options.readCode = "r34d";
    options.writeCode = "wr1t3";
    options.threads = 1;
    std::string error;
    auto store = LeaderboardStore::Open("sqlite:" + file.string(), 1, error);
    QUILLMOOR_FUZZ_CHECK(store, error.c_str());
    return std::make_unique<LeaderboardServer>(options, std::move(store));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuillmoorFuzz::PrepareProcess();
    server = Open(QuillmoorFuzz::ScratchFolder() / "board.db").release();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The library refuses longer request lines before any handler sees them.
    if (size > 8192) return 0;
    // The first byte picks the code the path starts with, so that most inputs reach the routes.
    static const char* const kPrefixes[] = {"", "/lb/r34d/", "/lb/wr1t3/", "/lb/wr1t3/add-pipe/"};
    const std::string prefix = size ? kPrefixes[data[0] % 4] : "";
    const std::string target = prefix + std::string(QuillmoorFuzz::Text(data + (size ? 1 : 0), size ? size - 1 : 0));
    const httplib::Response response = Get(target);
    const int status = response.status;
    QUILLMOOR_FUZZ_CHECK(status == 200 || status == 400 || status == 403 || status == 404 || status == 503,
                         "an answer has one of the service's statuses");
    QUILLMOOR_FUZZ_CHECK(response.body.size() <= LeaderboardServer::kMaxBoardBytes, "an answer stays within the board's size");
    if (status != 200 || target.find("/add-pipe/") == std::string::npos) return 0;
    if (++submissions % 2000 == 0) {
        // A board that only grows would make every later read slower.
        delete server;
        server = Open(QuillmoorFuzz::ScratchFolder() / "board.db").release();
        return 0;
    }
    const httplib::Response board = Get("/lb/r34d/pipe");
    QUILLMOOR_FUZZ_CHECK(board.status == 200, "the board reads after a submission");
    std::string_view rest = board.body;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        QUILLMOOR_FUZZ_CHECK(end != std::string_view::npos, "every board line ends with a line feed");
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        const std::size_t bar = line.find('|');
        QUILLMOOR_FUZZ_CHECK(bar != std::string_view::npos && bar > 0, "a board line starts with a name and a bar");
        const std::string_view level = line.substr(bar + 1);
        int value = 0;
        const auto [ptr, code] = std::from_chars(level.data(), level.data() + level.size(), value);
        QUILLMOOR_FUZZ_CHECK(code == std::errc() && ptr == level.data() + level.size() && value >= 0,
                             "a board line ends with one level of 0 or more");
    }
    return 0;
}
