#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace Velm {

// Key-value store of strings in a SQLite file. Every Set and Delete is a committed transaction by
// the time it returns, in the write-ahead log, so it survives a crash of the process; Save()
// syncs, after which every change so far survives a crash of the device too (as far as its
// storage honours fsync). Changes do not sync one by one: that would stall the caller on a busy
// disk, and a crash of the device can at worst take back changes since the last Save(), never
// leave the file half-written. Keys and values are arbitrary bytes: they are
// bound to prepared statements as blobs, never spliced into SQL, and may hold quotes or NULs.
//
// Only a file that SQLite itself reports as damaged (not a database, corrupt) is moved aside, as
// "<file>.corrupt" or, when that name is taken by an earlier one, "<file>.corrupt.1", ".2", ...,
// and a fresh store is started in its place. Any other failure (a read-only file or folder, a
// locked file, a full disk, a folder in its place) leaves the file as it is: the store then reads
// what the file holds and refuses every change (IsReadOnly), or, when it cannot even read it, keeps
// values in memory only; it warns once in the log. IsPersistent() tells whether changes reach the
// file. Safe to call from any thread.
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
    // Makes every change so far survive a crash of the device: syncs the write-ahead log and
    // folds it into the main file.
    bool Save();

    bool IsPersistent() const { return persistent_; }
    // Backed by the file, which cannot be written: reads work, changes fail.
    bool IsReadOnly() const { return readOnly_; }
    const std::filesystem::path& Path() const { return path_; }
    // Where the n-th damaged file found at `path` is kept: "<path>.corrupt", then ".corrupt.1", ...
    static std::filesystem::path CorruptPath(const std::filesystem::path& path, int n = 0);

private:
    struct InMemory {};
    explicit PreferenceStore(InMemory);

    enum class Access { ReadWrite, ReadOnly, Immutable };
    // Opens `name` and readies the table and statements; on failure closes again and gives the
    // SQLite result code and message.
    bool OpenDatabase(const std::string& name, Access access, int& code, std::string& message);
    void CloseDatabase();
    // Keeps the damaged file (with its log and journal) under the first free corrupt name;
    // false when it could not be moved.
    bool MoveAside() const;
    // Opens the file for reading only; false when even that fails (`code` tells whether it is
    // because the file is damaged).
    bool OpenReadOnly(int& code, std::string& message);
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
    bool readOnly_ = false;
    // A failed change is logged once until one succeeds again: a full disk is not reported on
    // every write.
    mutable bool failing_ = false;
};

}  // namespace Velm
