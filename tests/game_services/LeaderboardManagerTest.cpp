/*
 * Runs the leaderboard client against a real service process and checks what it reads, sends, logs
 * and reports when the service fails. The client answers through callbacks, so the fixture's
 * helpers start a request, step the engine until the callback has run and return the answer as a
 * plain value. Submissions take their name and level from the stored player record, which the
 * helper writes first. For answers the real service would not give, tests point the manager at a
 * silent socket or at files on disk. The tests at the end need no service and cover the ordering,
 * the name rules and the settings file.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Prefs.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/services/LeaderboardComparer.h"
#include "game/services/LeaderboardManager.h"
#include "support/LeaderboardServiceProcess.h"
#include "support/TempFolder.h"

using namespace Quillmoor;
using VelmTest::LeaderboardServiceProcess;
using VelmTest::TempFolder;

namespace {

using Board = std::vector<LeaderboardParams>;

// Flattens a board to "name level" strings, so that one comparison checks names, levels and order
// together. An entry with an empty name and level 3 becomes " 3".
std::vector<std::string> Names(const Board& board) {
    std::vector<std::string> names;
    for (const auto& entry : board) names.push_back(entry.Username + " " + std::to_string(entry.Level));
    return names;
}

// The client on a real engine, polling the engine's HTTP client each frame as the app does,
// against the real service on loopback with a fresh SQLite board.
class LeaderboardManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Levels up to 40 exist, so that the player's current level is not capped below the board's.
        std::filesystem::create_directories(folder_ / "resources" / "Levels");
        // Each temporary stream closes at the end of its statement, so the files are complete
        // before the resource root is set.
        for (int n = 1; n <= 40; ++n) std::ofstream(folder_ / "resources" / "Levels" / ("Level_" + std::to_string(n) + ".json")) << "{}";
        engine_.GetResources().SetRoot(folder_ / "resources");
        ASSERT_TRUE(Velm::Prefs::Open(folder_ / "prefs.db"));
        // PlayerDataHandler is used through static calls and outlives a single test, so its cache
        // is reset once this test's own prefs file is open.
        PlayerDataHandler::ResetCache();
        // RunUntil only steps the engine, so this connection is what moves requests forward while
        // a helper waits. The returned handle is needed to disconnect in TearDown.
        poll_ = engine_.BeforeUpdate().Connect([] { Velm::HttpClient::Shared().Poll(); });
        service_ = std::make_unique<LeaderboardServiceProcess>("sqlite:" + (folder_ / "board.db").string());
        auto& object = Velm::GameObject::Create("LeaderboardManager");
        manager_ = &object.AddComponent<LeaderboardManager>();
        // The address and both codes are in place before the first engine step, so the manager
        // never runs a frame without them.
        manager_->serviceUrl = service_->BaseUrl();
        manager_->leaderboardPublicCode = LeaderboardServiceProcess::kReadCode;
        manager_->leaderboardPrivateCode = LeaderboardServiceProcess::kWriteCode;
        engine_.Step(1.0 / 60);
    }
    void TearDown() override {
        engine_.BeforeUpdate().Disconnect(poll_);
        Velm::Prefs::Close();
    }

    // Frames until `done`; a broken client fails the test instead of hanging it.
    void RunUntil(const std::function<bool()>& done) {
        // A wall-clock limit, because engine time runs ahead here: each step counts as 1/60 s
        // while the loop sleeps for about a millisecond.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            // The ASSERT leaves only this function. The waiting helper then returns its fallback,
            // such as an empty board or false, and the test ends as failed.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no answer";
            engine_.Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    Board Read() {
        // The optional tells "no answer yet" from an answer that is an empty board. A failed read
        // also arrives as an empty board, so callers cannot tell those two apart.
        std::optional<Board> board;
        manager_->GetPlayerLeaderboardData([&](Board b) { board = std::move(b); });
        RunUntil([&] { return board.has_value(); });
        return board.value_or(Board{});
    }
    bool Connected() {
        // Optional for the same reason: an answer of false has to end the wait too.
        std::optional<bool> connected;
        manager_->CheckConnectedToLeaderboardService([&](bool c) { connected = c; });
        RunUntil([&] { return connected.has_value(); });
        return connected.value_or(false);
    }
    // "taken", "free" or "unavailable".
    std::string NameCheck(const std::string& name) {
        // Empty means still waiting, which works because both handlers write a non-empty word.
        std::string answer;
        manager_->CheckUsernameExists(
            name, [&](bool exists) { answer = exists ? "taken" : "free"; }, [&] { answer = "unavailable"; });
        RunUntil([&] { return !answer.empty(); });
        return answer;
    }
    void Submit(const std::string& name, int level) {
        // The manager is given no arguments; it sends what the player record holds, so the record
        // has to be written first.
        PlayerDataHandler::UpdateUserName(name);
        PlayerDataHandler::UpdateCurrentLevel(level);
        // The lines are counted before sending. Counted afterwards, a quick answer could already
        // be included and the wait for one more line would never end.
        const std::string earlier = service_->Output();
        const auto before = std::count(earlier.begin(), earlier.end(), '\n');
        manager_->SetPlayerLeaderboardData();
        // The service logs each request once it has answered.
        RunUntil([&] {
            const std::string out = service_->Output();
            // A new log line shows that the service has answered, and nothing in flight shows that
            // the client has taken the answer. A following read then sees the new entry.
            return std::count(out.begin(), out.end(), '\n') > before &&
                   Velm::HttpClient::Shared().InFlightCount() == 0;
        });
    }

    // Members are destroyed in reverse order, so the folder goes last, after the service and the
    // engine that use files in it. `manager_` is a plain pointer to a component on its game object
    // and owns nothing.
    TempFolder folder_;
    Velm::Engine engine_;
    int poll_ = 0;
    std::unique_ptr<LeaderboardServiceProcess> service_;
    LeaderboardManager* manager_ = nullptr;
};

}  // namespace

TEST_F(LeaderboardManagerTest, ReadsSortsAndLimitsTheBoardOfTheService) {
    Velm::LogCapture log;
    EXPECT_TRUE(Connected());
    // A fresh board reads as empty, and then every name is free.
    EXPECT_TRUE(Read().empty());
    EXPECT_EQ(NameCheck("Ann"), "free");

    Submit("Ann", 12);
    Submit("Bob", 30);
    Submit("Cid", 12);
    // Ann and Cid tie at level 12 and keep the order in which they were submitted.
    EXPECT_EQ(Names(Read()), (std::vector<std::string>{"Bob 30", "Ann 12", "Cid 12"}));
    // The limit applies after sorting: of Bob 30, Ann 12 and Cid 12 the first two remain.
    manager_->maxUserAmount = 2;
    const Board two = Read();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].Username, "Bob");
    EXPECT_EQ(two[1].Level, 12);
    // A negative limit means no limit, so all three entries come back.
    manager_->maxUserAmount = -1;
    EXPECT_EQ(Read().size(), 3u);

    // Names are compared with their case, so "ann" is free although "Ann" is on the board.
    EXPECT_EQ(NameCheck("ann"), "free");
    EXPECT_EQ(NameCheck("Ann"), "taken");
    EXPECT_FALSE(log.Contains(LeaderboardServiceProcess::kWriteCode));
}

TEST_F(LeaderboardManagerTest, SubmissionEscapesTheNameAndSendsTheCurrentLevel) {
    Velm::LogCapture log;
    Submit("Mary Jane", 7);
    // The space travels as a plus sign, and the level is the last part of the path. The service
    // prints {write} in place of the code.
    EXPECT_NE(service_->Output().find("GET /lb/{write}/add-pipe/Mary+Jane/7 200"), std::string::npos) << service_->Output();
    EXPECT_EQ(Names(Read()), (std::vector<std::string>{"Mary Jane 7"}));
    EXPECT_EQ(NameCheck("Mary Jane"), "taken");

    // A name that would split a board line is not sent at all.
    PlayerDataHandler::UpdateUserName("Ann|999");
    // The bar separates the fields of a board line: "Ann|999" at level 7 would give "Ann|999|7",
    // which reads back as Ann at level 999.
    manager_->SetPlayerLeaderboardData();
    // Checked before any engine step, so a zero means that no request was started, not that one
    // has already finished.
    EXPECT_EQ(Velm::HttpClient::Shared().InFlightCount(), 0u);
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Warning, "cannot be submitted"));
    EXPECT_EQ(Names(Read()), (std::vector<std::string>{"Mary Jane 7"}));
    EXPECT_FALSE(log.Contains(LeaderboardServiceProcess::kWriteCode));
}

TEST_F(LeaderboardManagerTest, StoppedServiceIsReportedAsUnavailable) {
    Velm::LogCapture log;
    Submit("Ann", 12);
    // Everything below depends on the service being gone, hence an ASSERT.
    ASSERT_EQ(service_->Stop(), 0);
    EXPECT_FALSE(Connected());
    // The board holds Ann, so this empty result is the failed read and not an empty board.
    EXPECT_TRUE(Read().empty());
    EXPECT_EQ(NameCheck("Ann"), "unavailable");
    // Without an unavailable handler the name counts as taken.
    std::optional<bool> exists;
    // Zed was never submitted, so an answer of true can only come from the failure.
    manager_->CheckUsernameExists("Zed", [&](bool e) { exists = e; });
    RunUntil([&] { return exists.has_value(); });
    EXPECT_EQ(exists, true);
    // A failed submission is only logged, and the log shows no write code.
    PlayerDataHandler::UpdateCurrentLevel(3);
    // Submit cannot be used here, since it waits for a new line from the service, which has
    // stopped. The client's own warning ends the wait instead.
    manager_->SetPlayerLeaderboardData();
    RunUntil([&] { return log.Contains("leaderboard: the submission was not accepted"); });
    EXPECT_FALSE(log.Contains(LeaderboardServiceProcess::kWriteCode));
}

TEST_F(LeaderboardManagerTest, AServiceThatNeverAnswersTimesOutAsAFailure) {
    // A socket that listens but never accepts: the connection is made and no answer ever comes.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the system picks a free one at bind; getsockname reads it back for
    // the address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The system completes connections for a listening socket by itself, up to the backlog, so the
    // client connects although accept is never called.
    ASSERT_EQ(::listen(silent, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    manager_->serviceUrl = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    // Short enough to keep the test quick and far below the 20 s limit of RunUntil, so the
    // client's time-out comes first.
    manager_->requestTimeoutSeconds = 0.5;
    Velm::LogCapture log;
    EXPECT_FALSE(Connected());
    EXPECT_EQ(NameCheck("Ann"), "unavailable");
    // Failed by the time-out, not refused.
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Warning, "timed out after 0.5 s"));
    ::close(silent);
}

TEST_F(LeaderboardManagerTest, AnswerForAHiddenManagerIsDropped) {
    Submit("Ann", 12);
    int calls = 0;
    manager_->GetPlayerLeaderboardData([&](Board) { ++calls; });
    // No unavailable handler is given, so even a failed request would answer "taken" and be
    // counted. Zero calls therefore means the answer was dropped.
    manager_->CheckUsernameExists("Ann", [&](bool) { ++calls; });
    // Hidden before any engine step, so neither answer can have been delivered yet. Polling hangs
    // on the engine and not on this object, so the requests still run to their end.
    manager_->gameObject().SetActive(false);
    engine_.RunFrames(30);
    RunUntil([] { return Velm::HttpClient::Shared().InFlightCount() == 0; });
    // A few more frames, in case a callback is delivered later than the moment its request leaves
    // the in-flight count.
    engine_.RunFrames(5);
    EXPECT_EQ(calls, 0);
}

// Board texts as a service might send them, read through the client from a file:// address.
TEST_F(LeaderboardManagerTest, BoardTextLinesThatAreNotEntriesAreSkipped) {
    // In the second text Bob has no separator, Cid and Dan have no whole number, Eve has no level
    // and Gus's level is too large for a 32-bit int, so all are skipped. An empty name and a
    // negative level still make entries. Fields after the level are ignored, and the last line
    // needs no line break.
    const struct {
        const char* body;
        std::vector<std::string> board;
    } cases[] = {
        {"Ann|12|0\nBob|30|0\n\nCid|12|0", {"Bob 30", "Ann 12", "Cid 12"}},
        {"Ann|12\nBob\nCid|x|0\nDan|7.5\nEve|\n|3\nFay|-2\nGus|99999999999\n", {"Ann 12", " 3", "Fay -2"}},
        {"\n\n", {}},
        {"Ann|12|0|extra|fields\n", {"Ann 12"}},
    };
    const auto board = folder_ / "lb" / LeaderboardServiceProcess::kReadCode;
    std::filesystem::create_directories(board);
    manager_->serviceUrl = "file://" + folder_.Path().string();
    for (const auto& c : cases) {
        std::ofstream(board / "pipe", std::ios::trunc) << c.body;
        EXPECT_EQ(Names(Read()), c.board) << c.body;
    }
    std::string many;
    // Lines N0 to N10000 make 10001 entries, one more than the cap. The cap counts lines as they
    // are read, before sorting, so the last line, which has the highest level, is lost and N9999
    // leads the board.
    for (int i = 0; i < 10001; ++i) many += "N" + std::to_string(i) + "|" + std::to_string(i) + "\n";
    std::ofstream(board / "pipe", std::ios::trunc) << many;
    // Zero lifts the user limit just as a negative number does; only the cap of 10000 is left.
    manager_->maxUserAmount = 0;
    const Board capped = Read();
    ASSERT_EQ(capped.size(), 10000u);
    EXPECT_EQ(capped.front().Username, "N9999");
    // An oversized answer is a failed read.
    std::ofstream(board / "pipe", std::ios::trunc) << std::string(LeaderboardManager::kMaxBoardBytes, 'x') << "|1\n";
    // The text is three bytes over the limit and would otherwise be a well-formed entry of level
    // 1, so an empty board shows that its size was the reason.
    EXPECT_TRUE(Read().empty());
    EXPECT_EQ(NameCheck("Ann"), "unavailable");
}

TEST(LeaderboardComparerTest, OrdersHighestLevelFirst) {
    // A result of 1 puts the first entry after the second and -1 puts it before. Names play no
    // part: equal levels give 0 although A and B differ.
    EXPECT_EQ(LeaderboardComparer::Compare({"A", 3}, {"B", 5}), 1);
    EXPECT_EQ(LeaderboardComparer::Compare({"A", 5}, {"B", 3}), -1);
    EXPECT_EQ(LeaderboardComparer::Compare({"A", 4}, {"B", 4}), 0);
}

TEST(LeaderboardUsernameTest, TypedNamesAreCheckedAsTypedAndTrimmed) {
    // A trailing space is forgiven but does not count towards the length, so "Ann " passes and "A
    // " fails as a single letter. A leading space, digits, bars, tabs and line breaks are refused.
    // The two long names have 32 and 33 characters, which marks the upper limit.
    const struct {
        const char* typed;
        bool valid;
    } cases[] = {
        {"Ann", true},       {"A", false},         {" Ann", false},      {"Ann ", true},  {"A ", false},
        {"Mary Jane", true}, {"J.R.", true},       {"Ann3", false},      {"Ann_", true},  {"Ann|x", false},
        {"Ann\nBoss|999", false}, {"Ann\n", false}, {"Ann\tB", false},   {"", false},
        {"Abcdefghijklmnopqrstuvwxyzabcdef", true}, {"Abcdefghijklmnopqrstuvwxyzabcdefg", false},
    };
    for (const auto& c : cases) EXPECT_EQ(LeaderboardManager::IsValidUsername(c.typed), c.valid) << '"' << c.typed << '"';
    EXPECT_EQ(LeaderboardManager::TrimUsername("Ann "), "Ann");
}

TEST(LeaderboardSettingsTest, ThePackagedSettingsPointAtALocalServiceAndABadFileChangesNothing) {
    Velm::Engine engine;
    auto& manager = Velm::GameObject::Create("LeaderboardManager").AddComponent<LeaderboardManager>();
    ASSERT_TRUE(manager.LoadSettings(std::filesystem::path(QUILLMOOR_BINARY_DIR) / "packaged" / LeaderboardManager::kSettingsFile));
    EXPECT_EQ(manager.serviceUrl, "http://127.0.0.1:8787");
    // The packaged codes must equal those the test service is started with, so that the packaged
    // app and a local service fit together.
    EXPECT_EQ(manager.leaderboardPublicCode, LeaderboardServiceProcess::kReadCode);
    EXPECT_EQ(manager.leaderboardPrivateCode, LeaderboardServiceProcess::kWriteCode);
    EXPECT_EQ(manager.GetLeaderboardDataUrl(), std::string("http://127.0.0.1:8787/lb/") + LeaderboardServiceProcess::kReadCode);

    TempFolder folder;
    Velm::LogCapture log;
    // A value of the wrong type, a text that is not JSON, and valid JSON that lacks the two codes.
    // The last one shows that a usable address is not taken over from an incomplete file.
    for (const char* text : {"{\"serviceUrl\": 7}", "not json", "{\"serviceUrl\": \"http://x\"}"}) {
        std::ofstream(folder / "bad.json", std::ios::trunc) << text;
        EXPECT_FALSE(manager.LoadSettings(folder / "bad.json")) << text;
    }
    EXPECT_FALSE(manager.LoadSettings(folder / "missing.json"));
    EXPECT_EQ(manager.serviceUrl, "http://127.0.0.1:8787");
    EXPECT_FALSE(log.Contains(LeaderboardServiceProcess::kWriteCode));
}
