#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::LeaderboardService {

// What the service is told at start, from the command line and an optional configuration file.
// The file holds the same settings as the options, one "name = value" per line ("listen =
// 127.0.0.1:8787"); blank lines and lines starting with # are skipped. An option on the command
// line wins over the file, wherever --config stands.
struct ServiceOptions {
    std::string host = "127.0.0.1";
    int port = 8787;
    std::string store = "sqlite:leaderboard.db";
    std::string readCode;
    std::string writeCode;
    // Worker threads, each serving one connection at a time; also the store's pool size.
    int threads = 32;

    // Nothing (and `error` set) when an option or the file is wrong or a code is missing.
    static std::optional<ServiceOptions> Parse(const std::vector<std::string>& args, std::string& error);
    static const char* Usage();
};

}  // namespace Quillmoor::LeaderboardService
