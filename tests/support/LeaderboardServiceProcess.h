/*
 * Runs the leaderboard executable as a child process and builds the URLs a test calls it with. The
 * constructor blocks until the service prints its listening line and reads the port from it, so
 * the URLs carry the real port once construction returns. Without Stop(), destruction kills the
 * service with SIGKILL.
 */
#pragma once

#include <signal.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace VelmTest {

// The real quillmoor-leaderboard executable, started on a free loopback port.
class LeaderboardServiceProcess {
public:
    static constexpr const char* kReadCode = "a3c05e9f17d2b84c6e0f9a21";
    static constexpr const char* kWriteCode = "Zq7mTb2XwLr9PeKd4NcVy8HsJa1Gu6FoRi3Ek5Ql0MwA";

    static std::string Executable() { return std::string(QUILLMOOR_BINARY_DIR) + "/bin/quillmoor-leaderboard"; }

    // `store` as the service takes it; `extra` adds or overrides options.
    explicit LeaderboardServiceProcess(const std::string& store, std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {Executable(), "--listen", "127.0.0.1:0", "--store", store,
                                         "--read-code", kReadCode, "--write-code", kWriteCode, "--threads", "16"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        process_ = std::make_unique<ChildProcess>(argv);
        const std::string marker = "listening on 127.0.0.1:";
        // The wait also ends when the output closes, so a service that exits early fails here
        // without using up the 20 seconds.
        if (!process_->WaitForOutput([&](const std::string& out) { return out.find(marker) != std::string::npos; },
                                     std::chrono::seconds(20)))
            throw std::runtime_error("the leaderboard service did not start:\n" + process_->Output());
        const std::string out = process_->Output();
        port_ = std::stoi(out.substr(out.find(marker) + marker.size()));
    }

    int Port() const { return port_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string ReadUrl() const { return BaseUrl() + "/lb/" + kReadCode + "/pipe"; }
    // Both parts go into the path unchanged, so the caller must have escaped the name.
    std::string AddUrl(const std::string& escapedName, const std::string& level) const {
        return BaseUrl() + "/lb/" + kWriteCode + "/add-pipe/" + escapedName + "/" + level;
    }
    std::string Output() const { return process_->Output(); }

    // SIGTERM and wait; the exit status.
    int Stop() {
        // After a first Stop() the signal is skipped and Wait() returns the stored status.
        process_->Signal(SIGTERM);
        return process_->Wait();
    }

private:
    std::unique_ptr<ChildProcess> process_;
    int port_ = 0;
};

}  // namespace VelmTest
