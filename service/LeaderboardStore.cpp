/*
 * Picks the store implementation from the prefix of the location string and gives back nullptr
 * with an error text when none fits.
 */
#include "service/LeaderboardStore.h"

#include "service/PostgresLeaderboardStore.h"
#include "service/SqliteLeaderboardStore.h"

namespace Quillmoor::LeaderboardService {

namespace {
bool IsPostgres(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}
}  // namespace

std::unique_ptr<LeaderboardStore> LeaderboardStore::Open(std::string_view location, std::size_t connections,
                                                         std::string& error) {
    // An empty pool would leave ConnectionPool::Take waiting for a connection that nobody can give
    // back.
    if (connections == 0) connections = 1;
    if (location.starts_with("sqlite:")) {
        // Skips the seven characters of "sqlite:", so "sqlite:leaderboard.db" opens
        // "leaderboard.db".
        const std::string file(location.substr(7));
        if (file.empty()) {
            error = "sqlite: needs a file name";
            return nullptr;
        }
        return SqliteLeaderboardStore::Open(file, connections, error);
    }
    if (IsPostgres(location)) return PostgresLeaderboardStore::Open(std::string(location), connections, error);
    error = "unknown store kind (use sqlite:FILE or postgresql://...)";
    return nullptr;
}

std::string LeaderboardStore::Describe(std::string_view location) {
    // A PostgreSQL URI may carry a password; name only the kind.
    if (IsPostgres(location)) return "postgresql";
    return std::string(location);
}

}  // namespace Quillmoor::LeaderboardService
