#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "service/ConnectionPool.h"
#include "service/LeaderboardStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Quillmoor::LeaderboardService {

// The board in one SQLite file in write-ahead-log mode: readers never wait for the writer, and
// each submission is one atomic upsert that only ever raises a level.
class SqliteLeaderboardStore : public LeaderboardStore {
public:
    static std::unique_ptr<SqliteLeaderboardStore> Open(const std::string& file, std::size_t connections,
                                                        std::string& error);
    ~SqliteLeaderboardStore() override;

    bool Submit(const std::string& name, int level, std::string& error) override;
    bool Read(std::size_t limit, std::vector<BoardEntry>& entries, std::string& error) override;

private:
    struct Connection;
    SqliteLeaderboardStore() = default;

    ConnectionPool<Connection> pool_;
    // SQLite has one writer at a time; taking turns here spares the busy handler's sleeps, which
    // would otherwise set the latency of concurrent submissions.
    std::mutex writeMutex_;
};

}  // namespace Quillmoor::LeaderboardService
