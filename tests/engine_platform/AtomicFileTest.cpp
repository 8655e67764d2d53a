/*
 * Checks that AtomicFile replaces a file as a whole and keeps the version before it as a backup.
 * The tests write through AtomicFile and cause damage through plain FileSystem calls, then look at
 * the target, the ".bak" and the ".tmp" beside it. Read takes an optional check such as IsJson and
 * reports which file the bytes came from. The last test kills a writing child process at varying
 * moments and relies on Version and IsCompleteVersion to recognise a torn file. Each test works in
 * its own temporary folder.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/TempFolder.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Json.h"

using namespace Velm;

namespace {

bool IsJson(std::string_view text) { return ParseJson(text).has_value(); }

// A self-checking version: its header names the version and its length, so a torn copy is seen.
std::string Version(int n) {
    // The length and the letter both change with n, so a mix of two neighbouring versions cannot
    // match either: version 0 is 200000 times 'a', version 1 is 207919 times 'b'.
    const std::string body(static_cast<std::size_t>(200000 + (n * 7919) % 800000), static_cast<char>('a' + n % 26));
    return "version " + std::to_string(n) + " " + std::to_string(body.size()) + "\n" + body + "\nend " + std::to_string(n);
}

// Takes n from the header, builds that version again and compares the whole text, so a missing
// tail or foreign bytes fail. The size is parsed to insist on a full header; its value is covered
// by the comparison.
bool IsCompleteVersion(const std::string& text) {
    int n = -1;
    std::size_t size = 0;
    if (std::sscanf(text.c_str(), "version %d %zu\n", &n, &size) != 2 || n < 0) return false;
    return text == Version(n);
}

}  // namespace

TEST(AtomicFileTest, WriteKeepsThePreviousVersionAsBackup) {
    VelmTest::TempFolder folder;
    const auto path = folder / "profile.json";
    ASSERT_TRUE(AtomicFile::Write(path, R"({"v":1})"));
    EXPECT_EQ(FileSystem::ReadFile(path), R"({"v":1})");
    // The first write had nothing to replace, so there is no backup yet.
    EXPECT_FALSE(FileSystem::Exists(AtomicFile::BackupPath(path)));
    EXPECT_FALSE(FileSystem::Exists(AtomicFile::TempPath(path)));

    ASSERT_TRUE(AtomicFile::Write(path, R"({"v":2})"));
    ASSERT_TRUE(AtomicFile::Write(path, R"({"v":3})"));
    EXPECT_EQ(FileSystem::ReadFile(path), R"({"v":3})");
    // One generation is kept: after the third write the backup is version 2 and version 1 is gone.
    EXPECT_EQ(FileSystem::ReadFile(AtomicFile::BackupPath(path)), R"({"v":2})");
    EXPECT_FALSE(FileSystem::Exists(AtomicFile::TempPath(path)));
    EXPECT_EQ(AtomicFile::BackupPath(path).filename(), "profile.json.bak");
    EXPECT_EQ(AtomicFile::TempPath(path).filename(), "profile.json.tmp");
}

TEST(AtomicFileTest, TornTemporaryFileNeverReachesTheTarget) {
    VelmTest::TempFolder folder;
    const auto path = folder / "profile.json";
    ASSERT_TRUE(AtomicFile::Write(path, R"({"v":1})"));
    // What a crash in the middle of the next write leaves behind.
    ASSERT_TRUE(FileSystem::WriteFile(AtomicFile::TempPath(path), R"({"v":2,"TotalCo)"));

    // Falling back is allowed here, so Source::Target shows that the leftover was not even a
    // reason to try the backup.
    const auto read = AtomicFile::Read(path, AtomicFile::Fallback::ToBackup, IsJson);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, R"({"v":1})");
    EXPECT_EQ(read->source, AtomicFile::Source::Target);

    // The next write truncates and reuses the leftover.
    ASSERT_TRUE(AtomicFile::Write(path, R"({"v":2})"));
    EXPECT_EQ(FileSystem::ReadFile(path), R"({"v":2})");
    EXPECT_EQ(FileSystem::ReadFile(AtomicFile::BackupPath(path)), R"({"v":1})");
    EXPECT_FALSE(FileSystem::Exists(AtomicFile::TempPath(path)));
}

TEST(AtomicFileTest, ReadFallsBackToTheBackupWhenTheCallerAsks) {
    VelmTest::TempFolder folder;
    const auto path = folder / "profile.json";
    ASSERT_TRUE(AtomicFile::Write(path, R"({"v":1})"));
    ASSERT_TRUE(AtomicFile::Write(path, R"({"v":2})"));

    // Target damaged by something outside the write path.
    ASSERT_TRUE(FileSystem::WriteFile(path, "{\"v\":"));
    LogCapture log;
    // The cut-off JSON fails IsJson, which makes Read move on to the backup, one version older
    // than the lost target.
    auto read = AtomicFile::Read(path, AtomicFile::Fallback::ToBackup, IsJson);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, R"({"v":1})");
    EXPECT_EQ(read->source, AtomicFile::Source::Backup);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "profile.json.bak"));
    EXPECT_FALSE(AtomicFile::Read(path, AtomicFile::Fallback::None, IsJson));
    // Without a check the bytes are handed over as they are.
    EXPECT_EQ(AtomicFile::Read(path, AtomicFile::Fallback::None)->bytes, "{\"v\":");

    // Target missing.
    ASSERT_TRUE(FileSystem::RemoveFile(path));
    // The defaults are no check and falling back to the backup, as the next two lines show.
    read = AtomicFile::Read(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->source, AtomicFile::Source::Backup);
    EXPECT_FALSE(AtomicFile::Read(path, AtomicFile::Fallback::None));

    // The backup restored in place of the target, through the same safe write.
    ASSERT_TRUE(AtomicFile::RestoreBackup(path));
    EXPECT_EQ(FileSystem::ReadFile(path), R"({"v":1})");
    // Restoring copies the backup rather than moving it, so it can serve again.
    EXPECT_EQ(FileSystem::ReadFile(AtomicFile::BackupPath(path)), R"({"v":1})");

    // Both rejected, or both missing: nothing.
    ASSERT_TRUE(FileSystem::WriteFile(AtomicFile::BackupPath(path), "garbage"));
    ASSERT_TRUE(FileSystem::WriteFile(path, "garbage"));
    EXPECT_FALSE(AtomicFile::Read(path, AtomicFile::Fallback::ToBackup, IsJson));
    VelmTest::TempFolder empty;
    EXPECT_FALSE(AtomicFile::Read(empty / "none.json"));
    EXPECT_FALSE(AtomicFile::RestoreBackup(empty / "none.json"));
}

TEST(AtomicFileTest, FailedWriteLeavesTheTargetAlone) {
    VelmTest::TempFolder folder;
    const auto path = folder / "profile.json";
    ASSERT_TRUE(AtomicFile::Write(path, "old"));
    // A folder where the temporary file must go makes the first step fail.
    std::filesystem::create_directory(AtomicFile::TempPath(path));
    LogCapture log;
    std::string error;
    EXPECT_FALSE(AtomicFile::Write(path, "new", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "profile.json.tmp"));
    EXPECT_EQ(FileSystem::ReadFile(path), "old");

    // Missing parent folders are not created; the write reports failure.
    EXPECT_FALSE(AtomicFile::Write(folder / "no" / "such" / "folder.json", "x"));
}

TEST(AtomicFileTest, ProcessKilledWhileWritingLeavesACompleteVersion) {
    VelmTest::TempFolder folder;
    const auto path = folder / "profile.json";
    // A complete target must exist before the first fork, since a child may be killed before it
    // finishes a write.
    ASSERT_TRUE(AtomicFile::Write(path, Version(0)));
    // The fixed seed repeats the same sequence of delays on each run, though the scheduler still
    // varies where the kill lands.
    std::mt19937 random(12345);
    // The rounds share one folder, so a later child may start with the temporary file a killed one
    // left.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child writes until it is killed. On a failed write it uses _exit, which skips
            // the parent's inherited exit handlers and the folder's destructor.
            for (int n = 1;; ++n)
                if (!AtomicFile::Write(path, Version(n))) ::_exit(3);
        }
        // Waits 5 to 64 ms, so the kills fall at different stages of a write.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Reaping the child first means nothing writes any more when the files are read. An exit
        // with code 3 is not a signal, so a failed write in the child stops the test here.
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::optional<std::string> target = FileSystem::ReadFile(path);
        ASSERT_TRUE(target);
        // Prints the header rather than hundreds of thousands of letters.
        EXPECT_TRUE(IsCompleteVersion(*target)) << target->substr(0, 40);
        // A missing backup is accepted, as the kill may come before a second version is in place,
        // but one that exists must be whole.
        if (const auto backup = FileSystem::ReadFile(AtomicFile::BackupPath(path))) {
            EXPECT_TRUE(IsCompleteVersion(*backup)) << backup->substr(0, 40);
        }
    }
}
