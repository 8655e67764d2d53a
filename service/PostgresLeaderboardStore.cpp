/*
 * Keeps the board in one PostgreSQL table through a pool of libpq connections. Open connects them,
 * creates the table on the first and prepares both statements on each. Submit and Read then lease
 * a connection and pass their work to Connection::Run, which reconnects and tries again if the
 * link turns out to be broken. Because of that second try, the work given to Run must be harmless
 * to repeat.
 */
#include "service/PostgresLeaderboardStore.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace Quillmoor::LeaderboardService {

namespace {

// Two instances starting at once must not both create the table: the advisory lock orders them.
constexpr const char* kSchema =
    "BEGIN;"
    "SELECT pg_advisory_xact_lock(731900417);"
    "CREATE TABLE IF NOT EXISTS leaderboard_entries ("
    " name TEXT PRIMARY KEY,"
    " level INTEGER NOT NULL,"
    " reached BIGINT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS leaderboard_entries_rank ON leaderboard_entries (level DESC, reached, name);"
    "COMMIT;";

// EXCLUDED is the row being offered. With 50 stored, 70 replaces level and time, while 50 or 40
// fails the WHERE and changes nothing, so the earlier time keeps its rank. The statement succeeds
// in both cases.
constexpr const char* kSubmit =
    "INSERT INTO leaderboard_entries AS e (name, level, reached) VALUES ($1, $2::integer, $3::bigint)"
    " ON CONFLICT (name) DO UPDATE SET level = EXCLUDED.level, reached = EXCLUDED.reached"
    " WHERE e.level < EXCLUDED.level";

// The order matches the leaderboard_entries_rank index; the name settles ties in level and time,
// so the order is the same on each read.
constexpr const char* kRead =
    "SELECT name, level FROM leaderboard_entries ORDER BY level DESC, reached, name LIMIT $1::bigint";

// Wall-clock time, because the value is stored and compared across restarts and instances, where a
// steady clock has no common start.
std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// libpq ends its messages with a newline, which would break up the log line; null becomes an empty
// text.
std::string Trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

// One libpq session and whether its statements are prepared. It owns conn, and the destructor also
// closes one whose connect failed, as libpq requires.
struct PostgresLeaderboardStore::Connection {
    PGconn* conn = nullptr;
    bool prepared = false;

    ~Connection() {
        if (conn) PQfinish(conn);
    }

    // Prepared statements belong to the session, so this is needed again after each reset. The
    // table must exist already, since the server resolves its name here.
    bool Prepare(std::string& error) {
        for (auto [name, sql] : {std::pair{"submit", kSubmit}, std::pair{"read", kRead}}) {
            PGresult* result = PQprepare(conn, name, sql, 0, nullptr);
            const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
            if (!ok) error = Trimmed(PQerrorMessage(conn));
            PQclear(result);
            if (!ok) return false;
        }
        prepared = true;
        return true;
    }

    bool Connect(const std::string& uri, std::string& error) {
        conn = PQconnectdb(uri.c_str());
        if (PQstatus(conn) != CONNECTION_OK) {
            error = "cannot connect: " + Trimmed(PQerrorMessage(conn));
            return false;
        }
        return true;
    }

    // Runs `call` once, and once more on a fresh connection when the first try found it broken.
    bool Run(const std::function<bool(std::string&)>& call, std::string& error) {
        // A text left in `error` by a failed first try can remain although the second succeeds, so
        // it counts only when false is returned.
        if (PQstatus(conn) == CONNECTION_OK && (prepared || Prepare(error)) && call(error)) return true;
        // The connection still works, so the statement itself was refused, and repeating it would
        // not help.
        if (PQstatus(conn) == CONNECTION_OK) return false;
        // The lost try may have been committed before its reply went missing. Repeating a
        // submission is harmless: its level is then equal to the stored one and the WHERE leaves
        // the row alone.
        PQreset(conn);
        prepared = false;
        if (PQstatus(conn) != CONNECTION_OK) {
            error = "connection lost: " + Trimmed(PQerrorMessage(conn));
            return false;
        }
        return Prepare(error) && call(error);
    }
};

std::unique_ptr<PostgresLeaderboardStore> PostgresLeaderboardStore::Open(const std::string& uri,
                                                                         std::size_t connections, std::string& error) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<PostgresLeaderboardStore> store(new PostgresLeaderboardStore());
    for (std::size_t i = 0; i < connections; ++i) {
        auto connection = std::make_unique<Connection>();
        // An early return destroys the store and with it the connections already in the pool.
        if (!connection->Connect(uri, error)) return nullptr;
        if (i == 0) {
            // Run once, before the first Prepare. PQexec stops at the first failing statement and
            // returns the last result, so success here means that COMMIT was reached.
            PGresult* result = PQexec(connection->conn, kSchema);
            const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
            if (!ok) error = "cannot create the table: " + Trimmed(PQerrorMessage(connection->conn));
            PQclear(result);
            if (!ok) return nullptr;
        }
        if (!connection->Prepare(error)) return nullptr;
        store->pool_.Add(std::move(connection));
    }
    return store;
}

// Defined here because destroying the pool needs the full Connection type, which the header only
// declares.
PostgresLeaderboardStore::~PostgresLeaderboardStore() = default;

bool PostgresLeaderboardStore::Submit(const std::string& name, int level, std::string& error) {
    auto connection = pool_.Take();
    const std::string levelText = std::to_string(level);
    // Taken outside the lambda, so both tries carry the same time.
    const std::string reached = std::to_string(NowMicros());
    return connection->Run(
        [&](std::string& failure) {
            // The null formats argument below sends all three as text, which libpq reads up to the
            // zero byte; NameFault refuses control characters, so a name from the server holds
            // none.
            const char* values[] = {name.c_str(), levelText.c_str(), reached.c_str()};
            const int lengths[] = {static_cast<int>(name.size()), 0, 0};
            PGresult* result = PQexecPrepared(connection->conn, "submit", 3, values, lengths, nullptr, 0);
            const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
            if (!ok) failure = "submit failed: " + Trimmed(PQerrorMessage(connection->conn));
            PQclear(result);
            return ok;
        },
        error);
}

bool PostgresLeaderboardStore::Read(std::size_t limit, std::vector<BoardEntry>& entries, std::string& error) {
    auto connection = pool_.Take();
    const std::string limitText = std::to_string(limit);
    return connection->Run(
        [&](std::string& failure) {
            const char* values[] = {limitText.c_str()};
            PGresult* result = PQexecPrepared(connection->conn, "read", 1, values, nullptr, nullptr, 0);
            const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
            if (!ok) {
                failure = "read failed: " + Trimmed(PQerrorMessage(connection->conn));
            } else {
                const int rows = PQntuples(result);
                // Cleared only on success, so a failed read leaves the caller's entries as they
                // were.
                entries.clear();
                entries.reserve(static_cast<std::size_t>(rows));
                for (int row = 0; row < rows; ++row)
                    entries.push_back({std::string(PQgetvalue(result, row, 0), static_cast<std::size_t>(PQgetlength(result, row, 0))),
                                       std::atoi(PQgetvalue(result, row, 1))});
            }
            // The values point into the result, so it is freed only after the strings have been
            // copied out.
            PQclear(result);
            return ok;
        },
        error);
}

}  // namespace Quillmoor::LeaderboardService
