/*
 * Runs a saver process again and again on one data folder, kills it after a random delay and
 * checks the profile left on disk. The saver's stdout is a pipe, and each line on it is a total
 * whose save is complete, so the last line read is the lowest total the profile may hold. The
 * stored total then becomes the mark for the next round, whose saver carries on from the same
 * folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/FileSystem.h"
#include "engine/platform/Json.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHost.h"
#include "host/profile/VeskProfile.h"
#include "support/TempFolder.h"

namespace {

// The caller closes out and waits for pid; a pid still at -1 means that the pipe or the fork
// failed.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child Start(const std::string& data, int target) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        const std::string total = std::to_string(target);
        ::execl(PROFILE_SAVE_LOOP, PROFILE_SAVE_LOOP, data.c_str(), "crash-player", total.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The parent's write end is closed by now, so the saver's death reaches ReadUntil as end of
    // file.
    return {pid, pipeFds[0]};
}

// Reads the saver's lines until the deadline or its end; the last total it reported saved.
int ReadUntil(int fd, std::chrono::steady_clock::time_point deadline, int last, bool& ended) {
    std::string pending;
    char buffer[512];
    for (;;) {
        // Worked out anew on each pass, so a steady flow of lines cannot push the deadline back.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return last;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return last;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            ended = true;
            return last;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        // A read can stop in the middle of a line: "12\n13\n1" sets last to 13 and leaves "1"
        // pending for the next read.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            last = std::atoi(pending.substr(0, end).c_str());
    }
}

// The saver is killed (SIGKILL) at random moments until it has completed 1,000 saves. After every
// kill the profile itself must read as a valid record holding at least the last save the saver
// reported complete, and at most the one it was writing.
TEST(ProfileCrash, KilledDuringSavesTheProfileStaysReadableAndKeepsEveryCompletedSave) {
    constexpr int kSaves = 1000;
    VelmTest::TempFolder data;
    Quillmoor::PlayerDataHost::ConnectCloudProfile(500);
    const auto profile = OrvexSDK::VeskProfile::ProfilePath(data / "players" / OrvexSDK::VeskProfile::FolderId("crash-player"));
    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> delayMs(1, 40);
    int acknowledged = 0, kills = 0, lostOrTorn = 0;
    const auto began = std::chrono::steady_clock::now();
    while (acknowledged < kSaves) {
        Child child = Start(data.Path().string(), kSaves);
        ASSERT_GT(child.pid, 0);
        bool ended = false;
        acknowledged = ReadUntil(child.out, std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs(random)),
                                 acknowledged, ended);
        if (!ended) {
            ::kill(child.pid, SIGKILL);
            ++kills;
        }
        // Lines written before the kill still count as completed saves.
        acknowledged = ReadUntil(child.out, std::chrono::steady_clock::now() + std::chrono::milliseconds(200), acknowledged, ended);
        ::close(child.out);
        // Once the wait returns, the saver can no longer write to the profile that is read next.
        int status = 0;
        ::waitpid(child.pid, &status, 0);

        const auto text = Velm::FileSystem::ReadFile(profile);
        if (!text) {
            // Only before the first save can there be no profile yet.
            EXPECT_EQ(acknowledged, 0);
            continue;
        }
        // Stays -1 when parsing throws, so an unreadable profile also counts in lostOrTorn.
        int stored = -1;
        try {
            const std::string normalized = OrvexSDK::VeskProfile::Normalize(*text);
            stored = Quillmoor::PlayerData::FromJson(Velm::ParseJsonObject(normalized).value()).TotalCoins;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "unreadable profile after kill " << kills << ": " << e.what();
        }
        // The saver adds one coin per save and can die between a save and its line: with 57
        // reported, 57 and 58 are right, 56 and 59 are not.
        if (stored < acknowledged || stored > acknowledged + 1) ++lostOrTorn;
        EXPECT_GE(stored, acknowledged) << "a completed save was lost at kill " << kills;
        EXPECT_LE(stored, acknowledged + 1) << "a save nobody made at kill " << kills;
        // Takes in a save that was never reported. Without this, a kill between save 1,000 and its
        // line would leave the count at 999 for ever, since a new saver has nothing left to save
        // and prints nothing.
        acknowledged = std::max(acknowledged, stored);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::cout << "crash test: " << kSaves << " saves, " << kills << " kills, " << lostOrTorn << " lost or torn, " << seconds
              << " s\n";
    RecordProperty("kills", kills);
    EXPECT_GT(kills, 10);
}

}  // namespace
