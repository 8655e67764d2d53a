/*
 * Tests the string store that is kept in an SQLite file, and the static Prefs facade in front of
 * it. The usual pattern is to bring the file into some state, open a PreferenceStore on it,
 * compare values and log counts, and open it again after the first store is destroyed to see what
 * reached the disk. The place where a LogCapture is created or cleared decides which messages a
 * check covers. Steps that would harm the test process, such as a kill or the loss of privileges,
 * run in a child.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <optional>
#include <sstream>

#include "support/FileWriteFailures.h"
#include "support/TempFolder.h"
#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Prefs.h"

using namespace Velm;

namespace {

std::string Key(int i) { return "key-" + std::to_string(i); }
std::string Value(int i) { return "{\"CurrentLevel\":" + std::to_string(i) + ",\"pad\":\"" + std::string(200, 'p') + "\"}"; }

}  // namespace

TEST(PreferenceStoreTest, ValuesSurviveReopen) {
    VelmTest::TempFolder folder;
    const auto path = folder / "data" / "prefs.sqlite";  // the folder is created on open
    {
        PreferenceStore store(path);
        ASSERT_TRUE(store.IsPersistent());
        EXPECT_FALSE(store.HasKey("QUILLMOOR_PLAYER_DATA"));
        EXPECT_EQ(store.GetString("QUILLMOOR_PLAYER_DATA", "fallback"), "fallback");
        EXPECT_TRUE(store.SetString("QUILLMOOR_PLAYER_DATA", "{\"TotalCoins\":500}"));
        EXPECT_TRUE(store.SetString("QUILLMOOR_PLAYER_DATA", "{\"TotalCoins\":510}"));  // overwrite
        EXPECT_TRUE(store.SetString("gone", "soon"));
        // An empty value has to stay distinct from a missing key: after reopening, HasKey is true
        // and GetString gives "" and not the default.
        EXPECT_TRUE(store.SetString("empty", ""));
        EXPECT_TRUE(store.DeleteKey("gone"));
        EXPECT_TRUE(store.DeleteKey("never there"));
        EXPECT_TRUE(store.Save());
    }
    {
        PreferenceStore store(path);
        EXPECT_EQ(store.GetString("QUILLMOOR_PLAYER_DATA"), "{\"TotalCoins\":510}");
        EXPECT_FALSE(store.HasKey("gone"));
        EXPECT_TRUE(store.HasKey("empty"));
        EXPECT_EQ(store.GetString("empty", "default"), "");
        EXPECT_TRUE(store.DeleteAll());
    }
    PreferenceStore store(path);
    EXPECT_FALSE(store.HasKey("QUILLMOOR_PLAYER_DATA"));
    EXPECT_FALSE(store.HasKey("empty"));
}

TEST(PreferenceStoreTest, EverySetSurvivesAKilledProcess) {
    // A child process makes a fresh store, writes keys and reports each one after SetString
    // returns; it is killed with SIGKILL (no destructor, no close, no Save) while it is still
    // writing.
    VelmTest::TempFolder folder;
    const auto path = folder / "prefs.sqlite";
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The store is opened in the child after fork(), because an SQLite connection must not be
    // carried across one.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        PreferenceStore store(path);
        for (int i = 0;; ++i) {
            // _exit() skips the test framework's cleanup in the child; the codes 3 and 4 tell a
            // failed set from a failed report in the message of the status check.
            if (!store.SetString(Key(i), Value(i))) ::_exit(3);
            const int done = i;
            if (::write(pipeEnds[1], &done, sizeof done) != sizeof done) ::_exit(4);
        }
    }
    ::close(pipeEnds[1]);
    // The parent has closed its write end, so read() reports the end of the pipe once the child is
    // dead; with it open the second read loop would never finish.
    int last = -1;
    int received = 0;
    while (last < 40 && ::read(pipeEnds[0], &received, sizeof received) == sizeof received) last = received;
    ::kill(child, SIGKILL);
    // Reports written before the kill landed still count: those keys were set too.
    while (::read(pipeEnds[0], &received, sizeof received) == sizeof received) last = received;
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with " << WEXITSTATUS(status);
    ASSERT_GE(last, 40);

    LogCapture log;
    PreferenceStore store(path);
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_FALSE(FileSystem::Exists(PreferenceStore::CorruptPath(path)));
    // The key after the last reported one may or may not have been set when the kill came, so the
    // check stops at last.
    for (int i = 0; i <= last; ++i) ASSERT_EQ(store.GetString(Key(i)), Value(i)) << "key " << i;
}

// Changes reach the main file (synced) on Save; until then they live in the write-ahead log. A copy
// of the main file alone shows what a crash of the device could keep at worst.
TEST(PreferenceStoreTest, SaveCarriesEveryChangeIntoTheFileItself) {
    VelmTest::TempFolder folder;
    const auto path = folder / "prefs.sqlite";
    const auto fileAlone = [&](const std::string& name) {
        std::filesystem::copy_file(path, folder / name);
        return PreferenceStore(folder / name).GetString("QUILLMOOR_PLAYER_DATA", "none");
    };
    // Stays open to the end: SQLite moves the log into the main file when the last connection
    // closes, which would hide what Save() does.
    PreferenceStore store(path);
    ASSERT_TRUE(store.IsPersistent());
    ASSERT_TRUE(store.SetString("QUILLMOOR_PLAYER_DATA", "{\"TotalCoins\":500}"));
    ASSERT_TRUE(store.Save());
    ASSERT_TRUE(store.SetString("QUILLMOOR_PLAYER_DATA", "{\"TotalCoins\":510}"));
    EXPECT_EQ(fileAlone("before.sqlite"), "{\"TotalCoins\":500}") << "the change is still in the log only";
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(fileAlone("after.sqlite"), "{\"TotalCoins\":510}");
    EXPECT_EQ(store.GetString("QUILLMOOR_PLAYER_DATA"), "{\"TotalCoins\":510}");
}

TEST(PreferenceStoreTest, CorruptFileIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
    };
    const Case cases[] = {
        {"not a database", [](const std::filesystem::path& p) { FileSystem::WriteFile(p, std::string(5000, 'x')); }},
        {"damaged pages",
         [](const std::filesystem::path& p) {
             {
                 // The store has to close before the file is read, so that the pages are in the
                 // main file and not in the log.
                 PreferenceStore store(p);
                 for (int i = 0; i < 200; ++i) store.SetString(Key(i), Value(i));
             }
             std::string bytes = *FileSystem::ReadFile(p);
             // 200 values of over 200 bytes give more than 40,000 bytes, well above the 12,288
             // asked for here, so there are pages after the first to damage.
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // Keep the header page; wreck the b-tree pages after it.
             for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5);
             FileSystem::WriteFile(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VelmTest::TempFolder folder;
        const auto path = folder / "prefs.sqlite";
        c.damage(path);
        const std::string damaged = *FileSystem::ReadFile(path);

        LogCapture log;
        {
            PreferenceStore store(path);
            EXPECT_TRUE(store.IsPersistent());
            EXPECT_TRUE(log.Contains(LogLevel::Error, path.string()));
            // In the second case the damaged database held this key, so its absence shows that a
            // new store was started.
            EXPECT_FALSE(store.HasKey(Key(1)));
            EXPECT_TRUE(store.SetString("after", "recovery"));
        }
        EXPECT_EQ(FileSystem::ReadFile(PreferenceStore::CorruptPath(path)), damaged);
        // Forgets the error logged by the recovery, so that the count below covers the reopening
        // alone.
        log.Clear();
        PreferenceStore reopened(path);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        EXPECT_EQ(reopened.GetString("after"), "recovery");
    }
}

// A second damaged file never replaces the first one kept aside.
TEST(PreferenceStoreTest, EachDamagedFileIsKeptUnderItsOwnName) {
    VelmTest::TempFolder folder;
    const auto path = folder / "prefs.sqlite";
    for (int round = 0; round < 3; ++round) {
        // Length and letter change with the round (5000 times x, 5001 times y, 5002 times z), so a
        // file kept under the wrong number would not compare equal.
        const std::string damaged(5000 + round, static_cast<char>('x' + round));
        FileSystem::WriteFile(path, damaged);
        { PreferenceStore store(path); EXPECT_TRUE(store.IsPersistent()); }
        EXPECT_EQ(FileSystem::ReadFile(PreferenceStore::CorruptPath(path, round)), damaged) << round;
    }
    EXPECT_EQ(PreferenceStore::CorruptPath(path, 2).filename(), "prefs.sqlite.corrupt.2");
    EXPECT_FALSE(FileSystem::Exists(PreferenceStore::CorruptPath(path, 3)));
}

// Failures that say nothing against the file leave it as it is: what it holds is still read,
// no change reaches it, nothing is moved aside, and the log warns once. File permissions do not
// hold for root, so those cases run as an unprivileged user; the full disk is a file size limit
// of 0, which makes the kernel refuse every write.
TEST(PreferenceStoreTest, AFileThatCannotBeWrittenIsKeptAsItIs) {
    struct Case {
        const char* name;
        mode_t folderMode, fileMode;
        bool unprivileged, fullDisk;
    };
    // The folder of the first case is open to all, so only the file's own mode is in the way. In
    // the second the file is writable, but a user who does not own the folder cannot create the
    // log or journal that SQLite puts beside it.
    const Case cases[] = {
        {"read-only file", 0777, 0444, true, false},
        {"read-only folder", 0755, 0666, true, false},
        {"full disk", 0700, 0644, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VelmTest::TempFolder folder;
        const auto path = folder / "prefs.sqlite";
        {
            PreferenceStore store(path);
            ASSERT_TRUE(store.SetString("QUILLMOOR_PLAYER_DATA", "kept"));
        }
        const std::string original = *FileSystem::ReadFile(path);
        ::chmod(folder.Path().c_str(), c.folderMode);
        ::chmod(path.c_str(), c.fileMode);
        // Runs in a child because dropped privileges cannot be regained and the write limit would
        // hit the whole test process. The result comes back as one line of text, since checks and
        // captured logs in the child would not reach this process.
        const std::string seen = VelmTest::RunInChild([&] {
            if (c.unprivileged && !VelmTest::DropPrivileges()) return std::string("cannot drop privileges");
            std::optional<VelmTest::FullDisk> full;
            if (c.fullDisk && !full.emplace().Active()) return std::string("cannot limit writes");
            LogCapture log;
            PreferenceStore store(path);
            std::ostringstream out;
            // The operands of << are evaluated from left to right, so the value is read before the
            // change is tried.
            out << "read=" << store.GetString("QUILLMOOR_PLAYER_DATA") << " persistent=" << store.IsPersistent()
                << " readOnly=" << store.IsReadOnly() << " set=" << store.SetString("QUILLMOOR_PLAYER_DATA", "changed");
            // A second refused change, so that warnings=1 shows that the warning is not repeated.
            store.SetString("other", "x");
            out << " warnings=" << log.Count(LogLevel::Warning) << " errors=" << log.Count(LogLevel::Error);
            return out.str();
        });
        ::chmod(folder.Path().c_str(), 0700);
        ::chmod(path.c_str(), 0644);
        EXPECT_EQ(seen, "read=kept persistent=0 readOnly=1 set=0 warnings=1 errors=0");
        EXPECT_EQ(FileSystem::ReadFile(path), original);
        EXPECT_FALSE(FileSystem::Exists(PreferenceStore::CorruptPath(path)));
        PreferenceStore reopened(path);
        EXPECT_EQ(reopened.GetString("QUILLMOOR_PLAYER_DATA"), "kept");
    }
}

TEST(PreferenceStoreTest, AFolderInItsPlaceIsLeftAndPlayGoesOnInMemory) {
    VelmTest::TempFolder folder;
    const auto path = folder / "prefs.sqlite";
    // The inner folder keeps the directory from being empty, so a plain remove() of the path would
    // fail instead of deleting it.
    std::filesystem::create_directories(path / "inside");
    LogCapture log;
    {
        PreferenceStore store(path);
        EXPECT_FALSE(store.IsPersistent());
        EXPECT_TRUE(store.SetString("k", "v"));
        EXPECT_EQ(store.GetString("k"), "v");
    }
    EXPECT_TRUE(std::filesystem::is_directory(path / "inside"));
    EXPECT_FALSE(FileSystem::Exists(PreferenceStore::CorruptPath(path)));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// Another process holding the write lock: changes fail (reported once) and the file stays; once
// the lock is gone they work again.
TEST(PreferenceStoreTest, ALockedFileRefusesChangesUntilTheLockIsGone) {
    VelmTest::TempFolder folder;
    const auto path = folder / "prefs.sqlite";
    { PreferenceStore store(path); ASSERT_TRUE(store.SetString("k", "before")); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once without writing anything; reading stays
    // possible, as the check on "before" shows.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    LogCapture log;
    PreferenceStore store(path);
    EXPECT_EQ(store.GetString("k"), "before");
    EXPECT_FALSE(store.SetString("k", "during"));
    EXPECT_FALSE(store.SetString("k", "during again"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "reported once";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(store.SetString("k", "after"));
    EXPECT_EQ(store.GetString("k"), "after");
    EXPECT_FALSE(FileSystem::Exists(PreferenceStore::CorruptPath(path)));
}

TEST(PreferenceStoreTest, KeysAndValuesAreBytesNeverSql) {
    VelmTest::TempFolder folder;
    const auto path = folder / "prefs.sqlite";
    // Lengths are given for the keys with a zero byte, because a plain literal would end there. If
    // keys were cut at that byte, "a\0b", "a\0c" and "a" would share one entry and all read back
    // "value 7".
    const std::string keys[] = {
        "plain",
        "it's",
        "\"double\"",
        "'); DROP TABLE preferences; --",
        "x' OR '1'='1",
        std::string("a\0b", 3),
        std::string("a\0c", 3),
        "a",
        "",
        "ключ ✓",
        "%s%n",
    };
    {
        PreferenceStore store(path);
        for (std::size_t i = 0; i < std::size(keys); ++i)
            ASSERT_TRUE(store.SetString(keys[i], "value " + std::to_string(i) + std::string("\0tail'", 6)));
    }
    PreferenceStore store(path);
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(store.HasKey(keys[i]));
        EXPECT_EQ(store.GetString(keys[i]), "value " + std::to_string(i) + std::string("\0tail'", 6));
    }
    EXPECT_FALSE(store.HasKey(std::string("a\0", 2)));
    // Deleting by the full three bytes must leave the neighbours that differ only in or after the
    // zero byte.
    EXPECT_TRUE(store.DeleteKey(std::string("a\0b", 3)));
    EXPECT_FALSE(store.HasKey(std::string("a\0b", 3)));
    EXPECT_TRUE(store.HasKey(std::string("a\0c", 3)));
    EXPECT_TRUE(store.HasKey("a"));
}

TEST(PreferenceStoreTest, InMemoryStoreWorksAndWritesNothing) {
    const auto store = PreferenceStore::CreateInMemory();
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_TRUE(store->SetString("k", "v"));
    EXPECT_EQ(store->GetString("k"), "v");
    // There is no file to write to, yet Save() reports success, so callers need no special case.
    EXPECT_TRUE(store->Save());
}

TEST(PrefsTest, FacadeIsAnEmptyMemoryStoreUntilOpened) {
    VelmTest::TempFolder folder;
    const auto path = folder / "prefs.sqlite";
    // Prefs is shared by the whole process, so a store opened by an earlier test has to go first.
    Prefs::Close();
    LogCapture log;
    EXPECT_FALSE(Prefs::IsOpen());
    EXPECT_FALSE(Prefs::HasKey("k"));
    EXPECT_TRUE(Prefs::SetString("k", "before open"));
    EXPECT_EQ(Prefs::GetString("k"), "before open");
    EXPECT_EQ(Prefs::GetString("other", "dflt"), "dflt");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);

    ASSERT_TRUE(Prefs::Open(path));
    EXPECT_TRUE(Prefs::IsOpen());
    // What was set before Open() stayed in the memory store and is not carried into the file.
    EXPECT_FALSE(Prefs::HasKey("k"));
    EXPECT_TRUE(Prefs::SetString("QUILLMOOR_PLAYER_DATA", "{}"));
    EXPECT_TRUE(Prefs::SetString("doomed", "x"));
    EXPECT_TRUE(Prefs::DeleteKey("doomed"));
    EXPECT_TRUE(Prefs::Save());
    Prefs::Close();

    ASSERT_TRUE(Prefs::Open(path));
    EXPECT_EQ(Prefs::GetString("QUILLMOOR_PLAYER_DATA"), "{}");
    EXPECT_FALSE(Prefs::HasKey("doomed"));
    EXPECT_TRUE(Prefs::DeleteAll());
    EXPECT_FALSE(Prefs::HasKey("QUILLMOOR_PLAYER_DATA"));
    Prefs::Close();
    // The same capture has run since the first call, so this also covers both openings and
    // closings.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}
