/*
 * Keeps the leaderboard in one SQLite database, one row per name. Opening the store prepares a
 * pool of connections and one more for a background thread; submitting and reading each borrow a
 * pooled connection, run its ready statement and reset it for the next use. Writers also take
 * turns on a mutex, while readers do not. Automatic checkpoints are off on each connection, so
 * while the service runs the write-ahead log is copied back by the background thread, which the
 * destructor stops and joins before the connections are destroyed.
 */
#include "service/SqliteLeaderboardStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>

namespace Quillmoor::LeaderboardService {

namespace {

// The index has the same column order as the ORDER BY in kRead, so the top rows can be read
// straight off it without a sort.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS leaderboard_entries ("
    " name TEXT PRIMARY KEY NOT NULL,"
    " level INTEGER NOT NULL,"
    " reached INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS leaderboard_entries_rank ON leaderboard_entries (level DESC, reached, name);";

// The WHERE clause makes the upsert keep the higher level however submissions interleave.
constexpr const char* kSubmit =
    "INSERT INTO leaderboard_entries (name, level, reached) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (name) DO UPDATE SET level = excluded.level, reached = excluded.reached"
    " WHERE excluded.level > leaderboard_entries.level";

// Equal levels rank by the earlier time, then by name: level 7 at time 200, level 7 at time 100
// and level 9 come out as 9, 7 (100), 7 (200).
constexpr const char* kRead =
    "SELECT name, level FROM leaderboard_entries ORDER BY level DESC, reached, name LIMIT ?1";

// Wall-clock time, because the value is stored and compared with rows written by earlier runs.
std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

struct SqliteLeaderboardStore::Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* submit = nullptr;
    sqlite3_stmt* read = nullptr;

    // Statements go first, since sqlite3_close refuses a connection that still has any. Finalizing
    // null does nothing, so a half-opened connection can be destroyed too.
    ~Connection() {
        sqlite3_finalize(submit);
        sqlite3_finalize(read);
        if (db) sqlite3_close(db);
    }

    // A failed open normally still leaves a handle that carries the message; it is null only when
    // SQLite could not allocate one.
    std::string Message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    // NOMUTEX turns off SQLite's own locking of the connection, so one connection must never be
    // used by two threads at once.
    bool Open(const std::string& file, bool first, std::string& error) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            error = "cannot open " + file + ": " + Message();
            return false;
        }
        // Set before the setup statements, so that they too wait up to 10 s for a lock.
        sqlite3_busy_timeout(db, 10000);
        // NORMAL is durable across a crash of the service in WAL mode; only a power loss can take
        // back the last commits.
        const char* setup = first ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0;"
                                  : "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0;";
        if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK ||
            (first && sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)) {
            error = "cannot prepare " + file + ": " + Message();
            return false;
        }
        if (sqlite3_prepare_v3(db, kSubmit, -1, SQLITE_PREPARE_PERSISTENT, &submit, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(db, kRead, -1, SQLITE_PREPARE_PERSISTENT, &read, nullptr) != SQLITE_OK) {
            error = "cannot prepare statements on " + file + ": " + Message();
            return false;
        }
        return true;
    }
};

std::unique_ptr<SqliteLeaderboardStore> SqliteLeaderboardStore::Open(const std::string& file, std::size_t connections,
                                                                     std::string& error) {
    std::unique_ptr<SqliteLeaderboardStore> store(new SqliteLeaderboardStore());
    for (std::size_t i = 0; i < connections; ++i) {
        auto connection = std::make_unique<Connection>();
        if (!connection->Open(file, i == 0, error)) return nullptr;
        store->pool_.Add(std::move(connection));
    }
    store->checkpointer_ = std::make_unique<Connection>();
    if (!store->checkpointer_->Open(file, false, error)) return nullptr;
    // Started last, when everything it uses exists. The raw pointer stays valid because returning
    // the unique_ptr does not move the object.
    store->checkpointThread_ = std::thread([raw = store.get()] { raw->Checkpoints(); });
    return store;
}

SqliteLeaderboardStore::~SqliteLeaderboardStore() {
    {
        // Changing the flag under the lock keeps the thread from missing the wake-up between its
        // test and its sleep.
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopRequested_.notify_all();
    if (checkpointThread_.joinable()) checkpointThread_.join();
}

void SqliteLeaderboardStore::Checkpoints() {
    std::unique_lock lock(stopMutex_);
    for (bool last = false; !last;) {
        // Gives false after a quiet second and true once stopping, so the final pass truncates the
        // log and ends the loop. The lock is released only while waiting.
        last = stopRequested_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_; });
        // Passive: copies what it can without making readers or the writer wait.
        sqlite3_wal_checkpoint_v2(checkpointer_->db, nullptr, last ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE,
                                  nullptr, nullptr);
    }
}

// True means the statement ran, not that the board changed: with 12 stored, submitting 9 or 12
// succeeds and leaves the row and its time alone. The turn is taken before the connection, so a
// waiting writer does not hold one that a reader could use.
bool SqliteLeaderboardStore::Submit(const std::string& name, int level, std::string& error) {
    std::lock_guard turn(writeMutex_);
    auto connection = pool_.Take();
    sqlite3_stmt* statement = connection->submit;
    sqlite3_bind_text(statement, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 2, level);
    sqlite3_bind_int64(statement, 3, NowMicros());
    const int code = sqlite3_step(statement);
    const bool ok = code == SQLITE_DONE;
    if (!ok) error = "submit failed: " + connection->Message();
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

// A limit of 0 gives an empty board. On failure, entries may hold the rows read before the error.
bool SqliteLeaderboardStore::Read(std::size_t limit, std::vector<BoardEntry>& entries, std::string& error) {
    auto connection = pool_.Take();
    sqlite3_stmt* statement = connection->read;
    sqlite3_bind_int64(statement, 1, static_cast<sqlite3_int64>(limit));
    entries.clear();
    int code;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const int bytes = sqlite3_column_bytes(statement, 0);
        entries.push_back({std::string(text ? text : "", static_cast<std::size_t>(bytes)), sqlite3_column_int(statement, 1)});
    }
    const bool ok = code == SQLITE_DONE;
    if (!ok) error = "read failed: " + connection->Message();
    // SQLite accepts new bindings only on a reset statement, so the next read's limit depends on
    // this.
    sqlite3_reset(statement);
    return ok;
}

}  // namespace Quillmoor::LeaderboardService
