#pragma once

#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <string>

#include "service/ConnectionPool.h"
#include "service/LeaderboardStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Quillmoor::LeaderboardService {

// The board in one SQLite file in write-ahead-log mode: readers never wait for the writer, and
// each submission is one atomic upsert that only ever raises a level. The log is folded into the
// file by a thread of its own once a second, so that no submission waits for that disk flush.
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
    void Checkpoints();

    ConnectionPool<Connection> pool_;
    // SQLite has one writer at a time; taking turns here spares the busy handler's sleeps, which
    // would otherwise set the latency of concurrent submissions.
    std::mutex writeMutex_;
    std::unique_ptr<Connection> checkpointer_;
    std::thread checkpointThread_;
    std::mutex stopMutex_;
    std::condition_variable stopRequested_;
    bool stopping_ = false;
};

}  // namespace Quillmoor::LeaderboardService
