#include "service/LeaderboardStore.h"

#include "service/PostgresLeaderboardStore.h"
#include "service/SqliteLeaderboardStore.h"

namespace Quillmoor::LeaderboardService {

namespace {
bool IsPostgres(std::string_view spec) {
    return spec.starts_with("postgresql://") || spec.starts_with("postgres://");
}
}  // namespace

std::unique_ptr<LeaderboardStore> LeaderboardStore::Open(std::string_view spec, std::size_t connections,
                                                         std::string& error) {
    if (connections == 0) connections = 1;
    if (spec.starts_with("sqlite:")) {
        const std::string file(spec.substr(7));
        if (file.empty()) {
            error = "sqlite: needs a file name";
            return nullptr;
        }
        return SqliteLeaderboardStore::Open(file, connections, error);
    }
    if (IsPostgres(spec)) return PostgresLeaderboardStore::Open(std::string(spec), connections, error);
    error = "unknown store kind (use sqlite:FILE or postgresql://...)";
    return nullptr;
}

std::string LeaderboardStore::Describe(std::string_view spec) {
    // A PostgreSQL URI may carry a password; name only the kind.
    if (IsPostgres(spec)) return "postgresql";
    return std::string(spec);
}

}  // namespace Quillmoor::LeaderboardService
