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

// Failures that say nothing about the file itself: moving it aside would throw good data away.
bool IsTransient(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM || primary == SQLITE_FULL ||
           primary == SQLITE_INTERRUPT;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, const char* suffix) {
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

}  // namespace

std::filesystem::path PreferenceStore::CorruptPath(const std::filesystem::path& path) {
    return WithSuffix(path, ".corrupt");
}

PreferenceStore::PreferenceStore(std::filesystem::path path) : path_(std::move(path)) {
    const std::filesystem::path folder = path_.parent_path();
    if (!folder.empty()) FileSystem::EnsureDirectory(folder);

    int code = SQLITE_OK;
    std::string message;
    if (OpenDatabase(path_.string(), code, message)) {
        persistent_ = true;
        return;
    }
    if (IsTransient(code)) {
        Log::Error("Preference store " + path_.string() + " cannot be opened (" + message +
                   "); keeping preferences in memory only for this run");
        OpenInMemory();
        return;
    }
    Log::Error("Preference store " + path_.string() + " is corrupt or unreadable (" + message + "); moved aside as " +
               CorruptPath(path_).string() + ", starting a fresh store");
    MoveAside();
    if (OpenDatabase(path_.string(), code, message)) {
        persistent_ = true;
        return;
    }
    Log::Error("Preference store " + path_.string() + " cannot be created (" + message +
               "); keeping preferences in memory only for this run");
    OpenInMemory();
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
    if (!OpenDatabase(":memory:", code, message)) {
        // Only an exhausted process gets here; every call then reports failure or the default.
        Log::Error("Preference store cannot even be kept in memory: " + message);
    }
}

bool PreferenceStore::OpenDatabase(const std::string& name, int& code, std::string& message) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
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
    if (sqlite3_db_readonly(db_, "main") == 1) {
        message = "the file is read-only";
        code = SQLITE_READONLY;
        CloseDatabase();
        return false;
    }

    // WAL: a commit appends to the log and, with synchronous=FULL, syncs it before returning.
    // Where WAL is not available SQLite stays in rollback-journal mode, durable just the same.
    int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);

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

    rc = sqlite3_exec(db_,
                      "CREATE TABLE IF NOT EXISTS preferences("
                      "key BLOB PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);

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

void PreferenceStore::MoveAside() const {
    // The log and journal belong to the broken file; left in place they would be replayed into
    // the fresh one.
    const struct {
        const char* from;
        const char* to;
    } moves[] = {{"", ".corrupt"}, {"-wal", ".corrupt-wal"}, {"-journal", ".corrupt-journal"}};
    for (const auto& move : moves) {
        const std::filesystem::path from = WithSuffix(path_, move.from);
        const std::filesystem::path to = WithSuffix(path_, move.to);
        if (!FileSystem::Exists(from)) continue;
        if (std::rename(from.c_str(), to.c_str()) != 0)
            Log::Error("Cannot move " + from.string() + " aside as " + to.string() + ": " + std::strerror(errno));
    }
    FileSystem::RemoveFile(WithSuffix(path_, "-shm"));
}

bool PreferenceStore::Execute(sqlite3_stmt* statement, const char* action, std::string_view key) const {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc == SQLITE_DONE) return true;
    Log::Error("Preference store " + path_.string() + " cannot " + action + " \"" + std::string(key) +
               "\": " + sqlite3_errmsg(db_));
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
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc == SQLITE_OK || rc == SQLITE_BUSY) return true;  // busy: a reader holds it; the log stays durable
    Log::Warning("Preference store " + path_.string() + " checkpoint failed: " + sqlite3_errmsg(db_));
    return true;
}

}  // namespace Velm
