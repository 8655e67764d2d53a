#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "service/BoardEntry.h"

namespace Quillmoor::LeaderboardService {

// Where the board lives. Both operations are safe to call from many threads at once; each store
// keeps a small pool of connections for that.
class LeaderboardStore {
public:
    virtual ~LeaderboardStore() = default;

    // Keeps one entry per name at the highest level ever submitted: a lower or equal level leaves
    // the entry as it is, whatever order concurrent submissions arrive in. False (with `error`)
    // when the store could not be written.
    virtual bool Submit(const std::string& name, int level, std::string& error) = 0;
    // At most `limit` entries, highest level first; equal levels in the order they were reached.
    virtual bool Read(std::size_t limit, std::vector<BoardEntry>& entries, std::string& error) = 0;

    // "sqlite:FILE" or a PostgreSQL connection URI ("postgresql://..." or "postgres://...").
    // `connections` bounds the pool. Creates the table when it is missing.
    static std::unique_ptr<LeaderboardStore> Open(std::string_view location, std::size_t connections, std::string& error);
    // The location without anything secret in it, for the log.
    static std::string Describe(std::string_view location);
};

}  // namespace Quillmoor::LeaderboardService
