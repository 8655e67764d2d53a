#pragma once

#include <memory>
#include <string>

#include "service/ConnectionPool.h"
#include "service/LeaderboardStore.h"

namespace Quillmoor::LeaderboardService {

// The board in a PostgreSQL database, for several service instances sharing one board. Each
// submission is one INSERT ... ON CONFLICT that only ever raises a level; the row lock it takes
// orders concurrent submissions for the same name, across instances too. A connection that
// dropped is re-established once per call before the call is given up.
class PostgresLeaderboardStore : public LeaderboardStore {
public:
    static std::unique_ptr<PostgresLeaderboardStore> Open(const std::string& uri, std::size_t connections,
                                                          std::string& error);
    ~PostgresLeaderboardStore() override;

    bool Submit(const std::string& name, int level, std::string& error) override;
    bool Read(std::size_t limit, std::vector<BoardEntry>& entries, std::string& error) override;

private:
    struct Connection;
    PostgresLeaderboardStore() = default;

    ConnectionPool<Connection> pool_;
};

}  // namespace Quillmoor::LeaderboardService
