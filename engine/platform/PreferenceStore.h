#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace Velm {

// Key-value store of strings in a SQLite file. Every Set and Delete is a committed transaction
// with synchronous=FULL by the time it returns, so it survives a crash of the process (and of the
// device, as far as its storage honours fsync). Keys and values are arbitrary bytes: they are
// bound to prepared statements as blobs, never spliced into SQL, and may hold quotes or NULs.
//
// A file that is corrupt or cannot be opened for writing is logged, moved aside as
// "<file>.corrupt", and a fresh store is started in its place. When even that fails (or another
// process holds the file locked), the store keeps its values in memory only; IsPersistent() tells.
// Safe to call from any thread.
class PreferenceStore {
public:
    explicit PreferenceStore(std::filesystem::path path);
    // A store that is never written to disk.
    static std::unique_ptr<PreferenceStore> CreateInMemory();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    bool HasKey(std::string_view key) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    // False (and logged) when the change could not be committed.
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // Every change is already durable; this only folds the write-ahead log into the main file.
    bool Save();

    bool IsPersistent() const { return persistent_; }
    const std::filesystem::path& Path() const { return path_; }
    static std::filesystem::path CorruptPath(const std::filesystem::path& path);

private:
    struct InMemory {};
    explicit PreferenceStore(InMemory);

    // Opens `name` and readies the table and statements; on failure closes again and gives the
    // SQLite result code and message.
    bool OpenDatabase(const std::string& name, int& code, std::string& message);
    void CloseDatabase();
    void MoveAside() const;
    void OpenInMemory();
    bool Execute(sqlite3_stmt* statement, const char* action, std::string_view key) const;

    mutable std::mutex mutex_;
    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    bool persistent_ = false;
};

}  // namespace Velm
