/*
 * Runs the leaderboard service as a real process and checks it purely from outside, through HTTP
 * answers, its printed output and its exit code. The fixture picks a new store for each test and
 * starts one service on it; tests that need a second or restarted service pass the same store
 * string again. Paths come from Add and Board, Get sends them unescaped, and the returned board
 * text is compared whole, so order, ties and decoding are checked together. The last test works
 * without the fixture because it is about start-up settings.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/LeaderboardServiceProcess.h"
#include "support/PostgresCluster.h"
#include "support/TempFolder.h"

using VelmTest::ChildProcess;
using VelmTest::LeaderboardServiceProcess;
using VelmTest::PostgresCluster;
using VelmTest::TempFolder;

namespace {

constexpr const char* kRead = LeaderboardServiceProcess::kReadCode;
constexpr const char* kWrite = LeaderboardServiceProcess::kWriteCode;

// A status of 0 means that no HTTP answer arrived at all, so a failed connection can never pass
// for an expected status.
struct Answer {
    int status = 0;
    std::string body;
};

// Requests the path exactly as written: the client must not escape the + and % in it again.
Answer Get(int port, const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    client.set_url_encode(false);
    const auto result = client.Get(path);
    if (!result) return {};
    return {result->status, result->body};
}

// The name goes into the path as given, so callers write it already escaped: "Mary+Jane" for a
// space, "%C3%89lise" for a leading É.
std::string Add(const std::string& name, int level) {
    return "/lb/" + std::string(kWrite) + "/add-pipe/" + name + "/" + std::to_string(level);
}
std::string Board() { return "/lb/" + std::string(kRead) + "/pipe"; }

// Each test gets a fresh board in the store kind it is run with.
class LeaderboardServiceTest : public ::testing::TestWithParam<std::string> {
protected:
    // A skip returns from here with service_ still null; the test body then does not run, so
    // Port() is never called on it.
    void SetUp() override {
        if (GetParam() == "sqlite") {
            store_ = "sqlite:" + (folder_ / "board.db").string();
        } else {
            PostgresCluster* cluster = PostgresCluster::Shared();
            if (!cluster) GTEST_SKIP() << PostgresCluster::SkipReason();
            store_ = cluster->CreateDatabase();
        }
        // The service takes its store at start, so store_ must be set by one of the branches above
        // first.
        service_ = std::make_unique<LeaderboardServiceProcess>(store_);
    }
    int Port() const { return service_->Port(); }

    // 50 clients at once, each submitting rising levels for the same ten names, spread over the
    // given services. Every answer must be OK and each name must end at the highest level sent.
    static void SubmitConcurrently(const std::vector<int>& ports) {
        // The highest level is (10 - 1) * 50 + 49 = 499. Client 49 sends it for each of the ten
        // names in its last round, so all names must end level at 499 whatever the order of
        // arrival.
        constexpr int kClients = 50, kNames = 10, kRounds = 10;
        std::atomic<int> refused{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            // c is captured by value because the loop changes it while the threads run. The other
            // captures are references, which hold because every thread is joined before this
            // function returns.
            clients.emplace_back([&, c] {
                // Clients are dealt out by remainder: with two ports, even clients use the first
                // and odd ones the second, 25 each, so both services write the same names.
                httplib::Client client("127.0.0.1", ports[static_cast<std::size_t>(c) % ports.size()]);
                client.set_url_encode(false);
                client.set_keep_alive(true);
                for (int round = 0; round < kRounds; ++round)
                    for (int n = 0; n < kNames; ++n) {
                        // Client c sends round * 50 + c: the last round of the last client is the top.
                        const auto result = client.Get(Add("P" + std::to_string((n + c) % kNames), round * kClients + c));
                        // A missing answer counts as refused too, and is tested first because the
                        // result cannot be dereferenced then. The counter is atomic since all
                        // clients share it.
                        if (!result || result->status != 200) ++refused;
                    }
            });
        }
        for (auto& thread : clients) thread.join();
        EXPECT_EQ(refused.load(), 0);
        std::string expected;
        // P0 to P9 are also in text order, which the sorted comparison relies on; with more than
        // ten names P10 would sort before P2.
        for (int n = 0; n < kNames; ++n) expected += "P" + std::to_string(n) + "|" + std::to_string((kRounds - 1) * kClients + kClients - 1) + "\n";
        for (const int port : ports) {
            Answer board = Get(port, Board());
            // Equal levels keep the order in which they were reached; sort to compare the set.
            std::vector<std::string> lines;
            // Cuts after each newline and keeps it in the line, so joining the sorted lines gives
            // board text again. An empty board gives no lines.
            for (std::size_t start = 0, end; (end = board.body.find('\n', start)) != std::string::npos; start = end + 1)
                lines.push_back(board.body.substr(start, end - start + 1));
            std::sort(lines.begin(), lines.end());
            std::string sorted;
            for (const auto& line : lines) sorted += line;
            EXPECT_EQ(sorted, expected);
        }
    }

    // Members are destroyed in reverse order, so service_ goes before the folder that holds its
    // SQLite file.
    TempFolder folder_;
    std::string store_;
    std::unique_ptr<LeaderboardServiceProcess> service_;
};

}  // namespace

TEST_P(LeaderboardServiceTest, KeepsTheHighestLevelPerNameAndReadsHighestFirst) {
    EXPECT_EQ(Get(Port(), Board()).body, "");
    // The first pair fixes the element type for the bare braces after it. Order matters here:
    // Bob's 5 comes after his 30 and must not lower it, Mary Jane's 9 must replace her 7, and Ann
    // reaches 12 before Cid, which puts her first in the tie.
    for (auto [name, level] : {std::pair{"Ann", 12}, {"Bob", 30}, {"Cid", 12}, {"Mary+Jane", 7}, {"Bob", 5},
                               {"Mary+Jane", 9}, {"J.R.", 1}, {"%C3%89lise", 2}}) {
        const Answer answer = Get(Port(), Add(name, level));
        EXPECT_EQ(answer.status, 200) << name << " " << answer.body;
    }
    // Written with the write code, the board reads the same.
    for (const char* code : {kRead, kWrite}) {
        const Answer board = Get(Port(), "/lb/" + std::string(code) + "/pipe");
        EXPECT_EQ(board.status, 200);
        EXPECT_EQ(board.body, "Bob|30\nAnn|12\nCid|12\nMary Jane|9\n\xC3\x89lise|2\nJ.R.|1\n");
    }
    // A raise moves the name up; a name differing only in case is another name.
    EXPECT_EQ(Get(Port(), Add("Cid", 31)).status, 200);
    // bob ties with J.R. at level 1 but got there later, so the new line comes last.
    EXPECT_EQ(Get(Port(), Add("bob", 1)).status, 200);
    EXPECT_EQ(Get(Port(), Board()).body, "Cid|31\nBob|30\nAnn|12\nMary Jane|9\n\xC3\x89lise|2\nJ.R.|1\nbob|1\n");
}

TEST_P(LeaderboardServiceTest, RefusedRequestsAnswerAnErrorAndChangeNothing) {
    ASSERT_EQ(Get(Port(), Add("Ann", 12)).status, 200);
    const std::string write = "/lb/" + std::string(kWrite);
    // 403 is a known code without the right to write, 404 an unknown code or path, 400 a bad name
    // or level. An escaped | or newline would break the name|level lines: Ann%0aBoss%7c999 decodes
    // to text that reads as a second entry, Boss|999. A + at either end is an outer space, 33
    // letters are one over the limit, and 2147483648 is one above the largest 32-bit int.
    const struct {
        std::string path;
        int status;
    } cases[] = {
        {"/lb/" + std::string(kRead) + "/add-pipe/Eve/99", 403},  // the read code cannot write
        {"/lb/0123456789/add-pipe/Eve/99", 404},
        {"/lb/0123456789/pipe", 404},
        {write + "/add-pipe/Eve%7cBoss/99", 400},
        {write + "/add-pipe/Ann%0aBoss%7c999/99", 400},
        {write + "/add-pipe/Ann%09B/99", 400},
        {write + "/add-pipe/+Ann/99", 400},
        {write + "/add-pipe/Ann+/99", 400},
        {write + "/add-pipe//99", 400},
        {write + "/add-pipe/" + std::string(33, 'a') + "/99", 400},
        {write + "/add-pipe/%ff%fe/99", 400},
        {write + "/add-pipe/Ann/-1", 400},
        {write + "/add-pipe/Ann/1e3", 400},
        {write + "/add-pipe/Ann/2147483648", 400},
        {write + "/add-pipe/Ann/", 400},
        {write + "/add-pipe/Ann/99/extra", 404},
        {write + "/pipe/x", 404},
        {"/", 404},
    };
    for (const auto& c : cases) EXPECT_EQ(Get(Port(), c.path).status, c.status) << c.path;
    // 32 characters, counted as characters and not bytes, are fine.
    std::string longest;
    // Each é is two bytes in UTF-8, so this name has 32 characters but 64 bytes; a limit counted
    // in bytes would refuse it.
    for (int i = 0; i < 32; ++i) longest += "%C3%A9";
    EXPECT_EQ(Get(Port(), Add(longest, 1)).status, 200);

    httplib::Client client("127.0.0.1", Port());
    const auto posted = client.Post(Add("Eve", 99), "", "text/plain");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 405);
    // A body is refused without being read; a path beyond the size limit never reaches the board.
    const auto body = client.Post(Add("Eve", 99), std::string(4096, 'x'), "text/plain");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->status, 405);
    EXPECT_EQ(Get(Port(), Add(std::string(9000, 'E'), 99)).status, 414);
    std::string longestDecoded;
    for (int i = 0; i < 32; ++i) longestDecoded += "\xC3\xA9";
    // One look at the end covers every refusal above: Ann still has 12 although 99 was sent for
    // names built on hers, and no Eve appears.
    EXPECT_EQ(Get(Port(), Board()).body, "Ann|12\n" + longestDecoded + "|1\n");
}

TEST_P(LeaderboardServiceTest, FiftyConcurrentClientsKeepTheHighestLevelPerName) {
    SubmitConcurrently({Port()});
}

TEST_P(LeaderboardServiceTest, TwoInstancesOnOneStoreKeepTheHighestLevelPerName) {
    LeaderboardServiceProcess second(store_);
    SubmitConcurrently({Port(), second.Port()});
}

TEST_P(LeaderboardServiceTest, ASubmissionShowsAtOnceOnItsInstanceAndSoonOnAnother) {
    LeaderboardServiceProcess second(store_);
    ASSERT_EQ(Get(Port(), Add("Ann", 1)).status, 200);
    // This read matters beyond its own check: it gives the second instance a board text from
    // before the next submission, so the last read can tell whether an old text is replaced.
    EXPECT_EQ(Get(second.Port(), Board()).body, "Ann|1\n");
    EXPECT_EQ(Get(Port(), Board()).body, "Ann|1\n");
    ASSERT_EQ(Get(Port(), Add("Ann", 2)).status, 200);
    EXPECT_EQ(Get(Port(), Board()).body, "Ann|2\n");
    // The other instance's board text may be a moment old, never older than its cache time.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(Get(second.Port(), Board()).body, "Ann|2\n");
}

TEST_P(LeaderboardServiceTest, BoardIsCappedAtTenThousandLinesHighestFirst) {
    // Name Ni gets level i + 1, so no two levels tie and the order does not depend on timing. Of
    // 10005 entries the five lowest, N0 to N4, fall off, leaving N10004|10005 first and N5|6 last.
    constexpr int kEntries = 10005, kClients = 8;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", Port());
            client.set_keep_alive(true);
            // Client c takes c, c + 8, c + 16 and so on, so each entry is sent by exactly one
            // client.
            for (int i = c; i < kEntries; i += kClients) client.Get(Add("N" + std::to_string(i), i + 1));
        });
    for (auto& thread : clients) thread.join();
    const std::string body = Get(Port(), Board()).body;
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 10000);
    EXPECT_TRUE(body.starts_with("N10004|10005\n"));
    // The leading newline makes this match a whole last line and not the tail of a longer name.
    EXPECT_TRUE(body.ends_with("\nN5|6\n"));
}

TEST_P(LeaderboardServiceTest, StopsCleanlyOnSigtermLogsEachRequestWithoutCodesAndKeepsTheBoard) {
    Get(Port(), Add("Mary+Jane", 7));
    Get(Port(), Board());
    Get(Port(), "/lb/" + std::string(kRead) + "/add-pipe/Eve/1");
    // The output is read after the process has ended, so the log lines of all three requests can
    // be expected in it.
    EXPECT_EQ(service_->Stop(), 0);
    const std::string log = service_->Output();
    // The name is logged as it was sent, with its +, while the code is replaced by the right it
    // carries.
    EXPECT_NE(log.find("GET /lb/{write}/add-pipe/Mary+Jane/7 200"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /lb/{read}/pipe 200"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /lb/{read}/add-pipe/Eve/1 403"), std::string::npos) << log;
    EXPECT_EQ(log.find(kRead), std::string::npos) << log;
    EXPECT_EQ(log.find(kWrite), std::string::npos) << log;

    LeaderboardServiceProcess again(store_);
    EXPECT_EQ(Get(again.Port(), Board()).body, "Mary Jane|7\n");
}

// The value selects the branch in SetUp and also becomes the test name's suffix, so it may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, LeaderboardServiceTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& store) { return store.param; });

TEST(LeaderboardServiceOptions, ConfigurationFileGivesTheSettingsAndTheCommandLineWins) {
    TempFolder folder;
    const auto config = folder / "leaderboard.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // service reads it.
    std::ofstream(config) << "# the board of the test\n"
                          << "listen = 127.0.0.1:1\n"
                          << "store = sqlite:" << (folder / "board.db").string() << "\n"
                          << "read-code = " << kRead << "\nwrite-code = " << kWrite << "\n";
    // Only the listen address is given twice. Port 0 lets the system choose a free port, so the
    // port has to be read from the output; the store and both codes can come only from the file.
    ChildProcess service({LeaderboardServiceProcess::Executable(), "--config", config.string(), "--listen", "127.0.0.1:0"});
    ASSERT_TRUE(service.WaitForOutput([](const std::string& out) { return out.find("listening on 127.0.0.1:") != std::string::npos; },
                                      std::chrono::seconds(20)))
        << service.Output();
    const std::string out = service.Output();
    const int port = std::stoi(out.substr(out.find("127.0.0.1:") + 10));
    EXPECT_EQ(Get(port, Add("Ann", 3)).status, 200);
    EXPECT_EQ(Get(port, Board()).body, "Ann|3\n");
    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait(), 0);

    const std::vector<std::vector<std::string>> wrong = {
        {"--listen", "127.0.0.1:0", "--read-code", kRead},                                  // no write code
        {"--read-code", "same", "--write-code", "same"},                                    // codes must differ
        {"--read-code", "a/b", "--write-code", kWrite},                                     // not path-safe
        {"--config", (folder / "missing.conf").string()},
        {"--store", "mysql://x", "--read-code", kRead, "--write-code", kWrite},
        {"--listen", "nowhere", "--read-code", kRead, "--write-code", kWrite},
    };
    for (const auto& args : wrong) {
        std::vector<std::string> argv = {LeaderboardServiceProcess::Executable()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string output;
        // Run gives back the exit code, so each wrong set of options must make the service end by
        // itself with a failure.
        EXPECT_NE(ChildProcess::Run(argv, &output), 0) << args[0] << " " << args[1];
        EXPECT_EQ(output.find(kWrite), std::string::npos);
    }
}
