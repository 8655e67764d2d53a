#include "engine/platform/PreferenceStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

namespace Velm {
namespace {

// sqlite3_bind_blob binds NULL for a null pointer, so empty values point at this instead.
constexpr char kEmpty[1] = {0};

bool BindBytes(sqlite3_stmt* statement, int index, std::string_view bytes) {
    const char* data = bytes.empty() ? kEmpty : bytes.data();
    return sqlite3_bind_blob64(statement, index, data, bytes.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

// What SQLite reports for a file that is not a database or whose pages are broken: the only
// failures that move the file aside. Everything else (permissions, locks, a full disk, a folder in
// its place) says nothing against the player's data.
bool IsDamaged(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, const std::string& suffix) {
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

// "file:" URI of a path, for the immutable open.
std::string FileUri(const std::filesystem::path& path) {
    std::string uri = "file:";
    for (const char c : std::filesystem::absolute(path).string()) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

std::filesystem::path PreferenceStore::CorruptPath(const std::filesystem::path& path, int n) {
    return WithSuffix(path, n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n));
}

PreferenceStore::PreferenceStore(std::filesystem::path path) : path_(std::move(path)) {
    const std::filesystem::path folder = path_.parent_path();
    if (!folder.empty()) FileSystem::EnsureDirectory(folder);

    int code = SQLITE_OK;
    std::string message;
    if (OpenDatabase(path_.string(), Access::ReadWrite, code, message)) {
        persistent_ = true;
        return;
    }
    if (!IsDamaged(code)) {
        const std::string reason = message;
        if (OpenReadOnly(code, message)) {
            Log::Warning("Preference store " + path_.string() + " cannot be written (" + reason +
                         "); the file is kept as it is and read, but changes are not saved in this run");
            return;
        }
        if (!IsDamaged(code)) {
            Log::Warning("Preference store " + path_.string() + " cannot be opened (" + reason +
                         "); the file is kept as it is, preferences are kept in memory only for this run");
            OpenInMemory();
            return;
        }
    }
    if (!MoveAside()) {
        Log::Error("Preference store " + path_.string() + " is damaged (" + message +
                   ") and cannot be moved aside; keeping preferences in memory only for this run");
        OpenInMemory();
        return;
    }
    if (OpenDatabase(path_.string(), Access::ReadWrite, code, message)) {
        persistent_ = true;
        return;
    }
    Log::Error("Preference store " + path_.string() + " cannot be created (" + message +
               "); keeping preferences in memory only for this run");
    OpenInMemory();
}

bool PreferenceStore::OpenReadOnly(int& code, std::string& message) {
    if (OpenDatabase(path_.string(), Access::ReadOnly, code, message)) {
        readOnly_ = true;
        return true;
    }
    // A write-ahead-log database in a folder that cannot be written (or on a full disk) cannot even
    // be read the usual way: its shared-memory file cannot be made. Without a log to replay it
    // reads as it stands.
    std::error_code ec;
    const auto wal = WithSuffix(path_, "-wal");
    // Not while another connection holds the file: it may be writing, and only a file at rest
    // reads safely without locks.
    const int primary = code & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return false;
    if (std::filesystem::exists(wal, ec) && std::filesystem::file_size(wal, ec) > 0) return false;
    if (OpenDatabase(FileUri(path_), Access::Immutable, code, message)) {
        readOnly_ = true;
        return true;
    }
    return false;
}

PreferenceStore::PreferenceStore(InMemory) { OpenInMemory(); }

std::unique_ptr<PreferenceStore> PreferenceStore::CreateInMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(InMemory{}));
}

PreferenceStore::~PreferenceStore() { CloseDatabase(); }

void PreferenceStore::OpenInMemory() {
    int code = SQLITE_OK;
    std::string message;
    persistent_ = false;
    readOnly_ = false;
    if (!OpenDatabase(":memory:", Access::ReadWrite, code, message)) {
        // Only an exhausted process gets here; every call then reports failure or the default.
        Log::Error("Preference store cannot even be kept in memory: " + message);
    }
}

bool PreferenceStore::OpenDatabase(const std::string& name, Access access, int& code, std::string& message) {
    const bool writable = access == Access::ReadWrite;
    // A file that does not exist yet (or is empty) holds nothing that a crash could lose.
    std::error_code sizeError;
    const bool fresh = writable && name != ":memory:" &&
                       (!std::filesystem::exists(name, sizeError) || std::filesystem::file_size(name, sizeError) == 0);
    int flags = writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    flags |= SQLITE_OPEN_NOMUTEX;
    if (access == Access::Immutable) flags |= SQLITE_OPEN_URI;
    code = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    auto fail = [&](int rc) {
        code = rc;
        message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        if (message.empty() || message == "not an error") message = sqlite3_errstr(rc);
        CloseDatabase();
        return false;
    };
    if (code != SQLITE_OK) return fail(code);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    if (writable && sqlite3_db_readonly(db_, "main") == 1) {
        message = "the file is read-only";
        code = SQLITE_READONLY;
        CloseDatabase();
        return false;
    }

    int rc = SQLITE_OK;
    if (writable) {
        // WAL with synchronous=NORMAL: a commit is in the log when it returns, so a crash of the
        // process loses nothing and the file is never left half-written; only a crash of the
        // system or a power cut can take back commits made since the last Save(), which syncs
        // the log and the file. Syncing every commit (FULL) cost 50 ms to 2 s per change on a
        // busy disk, on the main thread. A fresh file is set up without any sync (it holds
        // nothing yet; if the system dies meanwhile the check below finds the damage and a new
        // file starts). Where WAL is not available SQLite stays in rollback-journal mode, crash
        // safe just the same.
        rc = sqlite3_exec(db_, fresh ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }

    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(check);
    const unsigned char* verdict = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
    const bool healthy = verdict && std::strcmp(reinterpret_cast<const char*>(verdict), "ok") == 0;
    const std::string verdictText = verdict ? reinterpret_cast<const char*>(verdict) : "";
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return fail(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
    if (!healthy) {
        code = SQLITE_CORRUPT;
        message = "integrity check: " + verdictText;
        CloseDatabase();
        return false;
    }

    if (!writable) {
        // A file without the table holds no preferences; reads then give the defaults.
        if (sqlite3_prepare_v3(db_, "SELECT value FROM preferences WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                               &select_, nullptr) != SQLITE_OK)
            select_ = nullptr;
        code = SQLITE_OK;
        return true;
    }
    rc = sqlite3_exec(db_,
                      "CREATE TABLE IF NOT EXISTS preferences("
                      "key BLOB PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    if (fresh) {
        rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }

    const struct {
        sqlite3_stmt** statement;
        const char* sql;
    } statements[] = {
        {&select_, "SELECT value FROM preferences WHERE key = ?1"},
        {&upsert_, "INSERT INTO preferences(key, value) VALUES(?1, ?2) "
                   "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&delete_, "DELETE FROM preferences WHERE key = ?1"},
        {&deleteAll_, "DELETE FROM preferences"},
    };
    for (const auto& s : statements) {
        rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.statement, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }
    code = SQLITE_OK;
    return true;
}

void PreferenceStore::CloseDatabase() {
    for (sqlite3_stmt** statement : {&select_, &upsert_, &delete_, &deleteAll_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_) {
        // Closing the last connection folds the write-ahead log back into the file.
        if (sqlite3_close(db_) != SQLITE_OK) Log::Error("Preference store " + path_.string() + " did not close cleanly");
        db_ = nullptr;
    }
}

bool PreferenceStore::MoveAside() const {
    // The first name that no earlier damaged file holds: none of them is ever overwritten.
    int n = 0;
    while (FileSystem::Exists(CorruptPath(path_, n)) || FileSystem::Exists(WithSuffix(CorruptPath(path_, n), "-wal")) ||
           FileSystem::Exists(WithSuffix(CorruptPath(path_, n), "-journal")))
        ++n;
    const std::filesystem::path aside = CorruptPath(path_, n);
    if (std::rename(path_.c_str(), aside.c_str()) != 0) {
        Log::Error("Cannot move " + path_.string() + " aside as " + aside.string() + ": " + std::strerror(errno));
        return false;
    }
    Log::Error("Preference store " + path_.string() + " is damaged; moved aside as " + aside.string() +
               ", starting a fresh store");
    // The log and journal belong to the broken file; left in place they would be replayed into
    // the fresh one.
    for (const char* companion : {"-wal", "-journal"}) {
        const std::filesystem::path from = WithSuffix(path_, companion);
        const std::filesystem::path to = WithSuffix(aside, companion);
        if (FileSystem::Exists(from) && std::rename(from.c_str(), to.c_str()) != 0)
            Log::Error("Cannot move " + from.string() + " aside as " + to.string() + ": " + std::strerror(errno));
    }
    FileSystem::RemoveFile(WithSuffix(path_, "-shm"));
    return true;
}

bool PreferenceStore::Execute(sqlite3_stmt* statement, const char* action, std::string_view key) const {
    const int rc = sqlite3_step(statement);
    const std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc == SQLITE_DONE) {
        failing_ = false;
        return true;
    }
    if (!failing_)
        Log::Error("Preference store " + path_.string() + " cannot " + action + " \"" + std::string(key) + "\": " + error +
                   (persistent_ ? "; further failures are not logged until a change succeeds" : ""));
    failing_ = true;
    return false;
}

bool PreferenceStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    if (!select_ || !BindBytes(select_, 1, key)) return false;
    const int rc = sqlite3_step(select_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Log::Error("Preference store " + path_.string() + " cannot read \"" + std::string(key) + "\": " + sqlite3_errmsg(db_));
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    return rc == SQLITE_ROW;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(mutex_);
    std::string value(defaultValue);
    if (!select_ || !BindBytes(select_, 1, key)) return value;
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) {
        const void* data = sqlite3_column_blob(select_, 0);
        const int size = sqlite3_column_bytes(select_, 0);
        value.assign(static_cast<const char*>(data ? data : kEmpty), static_cast<std::size_t>(size));
    } else if (rc != SQLITE_DONE) {
        Log::Error("Preference store " + path_.string() + " cannot read \"" + std::string(key) + "\": " + sqlite3_errmsg(db_));
    }
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    return value;
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    if (!upsert_ || !BindBytes(upsert_, 1, key) || !BindBytes(upsert_, 2, value)) return false;
    return Execute(upsert_, "store", key);
}

bool PreferenceStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (!delete_ || !BindBytes(delete_, 1, key)) return false;
    return Execute(delete_, "delete", key);
}

bool PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (!deleteAll_) return false;
    return Execute(deleteAll_, "delete", "every key");
}

bool PreferenceStore::Save() {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    if (!persistent_) return true;
    // The checkpoint syncs the log before it copies it into the file, and the file after.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc == SQLITE_OK || rc == SQLITE_BUSY) return true;  // busy: a reader holds it; the log stays durable
    Log::Warning("Preference store " + path_.string() + " checkpoint failed: " + sqlite3_errmsg(db_));
    return true;
}

}  // namespace Velm
