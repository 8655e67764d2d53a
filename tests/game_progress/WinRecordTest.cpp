/*
 * Plays real levels through the engine and checks what a win leaves behind: stars and level
 * numbers in the player record, coins, immediate backup requests and leaderboard submissions. The
 * tests go through Win, which loads the scene, steps frames until play starts, waits, serves the
 * one customer and runs on to the end of the level. The length of the wait decides the stars. The
 * player record carries over between wins in a test, so a win plays whatever target the previous
 * one left unless the test sets it first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/scenes/ingame/IngameScene.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Json.h"
#include "engine/platform/Prefs.h"
#include "game/customers/CustomerController.h"
#include "game/customers/CustomerManager.h"
#include "game/effects/CoinFlightManager.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/progress/PlayerDataHost.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"
#include "game/rules/LevelLoader.h"
#include "game/services/LeaderboardManager.h"
#include "support/LeaderboardServiceProcess.h"
#include "support/TempFolder.h"

using namespace Quillmoor;

namespace {

using VelmTest::TempFolder;

// Fixed step for every frame, so play time is counted in frames and not in real time: a wait of 11
// seconds is about 660 steps.
constexpr double kFrame = 1.0 / 60;

// The real game scene playing the player's target level from a resource root of three one-customer
// levels, with the player record in a real preference file.
class WinRecordTest : public ::testing::Test {
protected:
    // The order matters: the level files exist before the resource root points at them, and the
    // preference file is open before the fresh record is saved. The cache is reset first because
    // PlayerDataHandler is static and outlives a single test.
    void SetUp() override {
        Velm::Log::SetStderrLevel(Velm::LogLevel::Error);  // no art below this root
        const auto levels = root_.Path() / "Levels";
        std::filesystem::create_directories(levels);
        for (int n = 1; n <= 3; ++n) {
            LevelData level;
            level.gridData.InitializeGrid(6, 8);
            // Row 7 is the top layout row of the eight. The customer wants a single apple, so one
            // serve is enough to finish the level.
            for (int x = 0; x < 3; ++x) level.gridData.SetFood(x, 7, FoodType::Apple);
            level.totalLevelTime = 20;
            CustomerData customer;
            customer.AddFoodRequirement(FoodType::Apple, 1);
            level.customers.push_back(customer);
            std::ofstream(levels / ("Level_" + std::to_string(n) + ".json")) << Velm::DumpJson(LevelLoader::ToJson(level));
        }
        engine_.GetResources().SetRoot(root_.Path());
        ASSERT_TRUE(Velm::Prefs::Open(data_.Path() / "prefs.db"));
        PlayerDataHandler::ResetCache();
        PlayerData fresh = PlayerData::CreateFresh(500);
        fresh.WatchedTutorial = 1;
        PlayerDataHandler::SaveData(fresh, true, false);
        // Counts only the immediate requests. It is installed after the save above, so that save
        // can't add to the count.
        PlayerDataHost::SetBackupHandler([this](bool immediate) { immediateBackups_ += immediate ? 1 : 0; });
        RegisterIngameScene(engine_.Scenes());
    }
    void TearDown() override {
        // The handler holds a pointer to this fixture, so it has to go before the fixture does.
        PlayerDataHost::SetBackupHandler({});
        Velm::Prefs::Close();
        Velm::Log::SetStderrLevel(Velm::LogLevel::Info);
    }

    // Plays the target level, serving its customer after `wait` seconds of play.
    void Win(double wait) {
        // The scene is loaded anew on each call, so the session pointer is fetched again after the
        // first step and not kept from an earlier win.
        engine_.Scenes().LoadScene(INGAME_SCENE);
        engine_.Step(kFrame);
        IngameManager* session = IngameManager::Instance;
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(engine_.RunUntil([&] { return session->IngameState == IngameState::Ingame_Playing; }, 60));
        engine_.RunFrames(static_cast<int>(wait / kFrame));
        ASSERT_NE(session->customerManager, nullptr);
        // Serves through the customer manager directly, so the outcome doesn't depend on the
        // pieces on the board.
        ASSERT_TRUE(session->customerManager->TryServeOrReserveFood(FoodType::Apple));
        // Waits for any state other than playing, so a lost level fails at the next check at once
        // instead of using up the limit.
        ASSERT_TRUE(engine_.RunUntil([&] { return session->IngameState != IngameState::Ingame_Playing; }, 600));
        ASSERT_EQ(session->IngameState, IngameState::Ingame_CompleteLevel);
        // CurrentLevel is still the level just played here, although the win has already moved the
        // target on. A failed check above returns from Win before anything is recorded.
        played_.push_back(session->CurrentLevel);
        stars_.push_back(session->CurrentStar);
    }

    Velm::Engine engine_{5};
    TempFolder root_, data_;
    int immediateBackups_ = 0;
    std::vector<int> played_, stars_;
};

TEST_F(WinRecordTest, WinsRecordTheBestStarsAndOpenTheNextLevel) {
    Win(0.5);  // level 1, 3 stars
    EXPECT_EQ(PlayerDataHandler::GetStar(1), 3);
    EXPECT_EQ(PlayerDataHandler::GetTargetLevel(), 2);
    EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 2);

    // Level 1 again, slowly: one star is not kept over three, and the level reached stays.
    PlayerDataHandler::UpdateTargetLevel(1);
    // 11 of the 20 seconds are gone when the customer is served, which leaves one star; 5 seconds
    // leave two and half a second leaves three.
    Win(11);
    EXPECT_EQ(stars_.back(), 1);
    EXPECT_EQ(PlayerDataHandler::GetStar(1), 3);
    EXPECT_EQ(PlayerDataHandler::GetTargetLevel(), 2);
    EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 2);

    Win(5);  // level 2, 2 stars
    Win(0.5);  // level 3, the last: it stays the target
    EXPECT_EQ(played_, (std::vector<int>{1, 1, 2, 3}));
    EXPECT_EQ(PlayerDataHandler::GetStar(2), 2);
    EXPECT_EQ(PlayerDataHandler::GetStar(3), 3);
    EXPECT_EQ(PlayerDataHandler::GetTargetLevel(), 3);
    EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 3);
    // Reads the stored text itself: the replay of level 1 must not have added a second entry for
    // it.
    EXPECT_EQ(Velm::DumpJson(Velm::ParseJson(PlayerDataHandler::Raw()).value()["ListStarData"]),
              R"([{"Level":1,"Star":3},{"Level":2,"Star":2},{"Level":3,"Star":3}])");
    // The slow replay counts too, although it improved nothing.
    EXPECT_EQ(immediateBackups_, 4) << "one immediate cloud save per win";
}

// The reward flies to the coin display as coins, each crediting its share as it lands; the
// scene ending before they have all landed loses none of them.
TEST_F(WinRecordTest, ACustomersRewardReachesTheCoinTotalAsItsCoinsLand) {
    const int reward = CustomerData{}.questCompletionReward;
    // A reward of one coin could not be partly credited, and the check for a smaller total during
    // the flight relies on that.
    ASSERT_GT(reward, 1);
    for (bool leaveEarly : {false, true}) {
        const int before = PlayerDataHandler::GetTotalCoin();
        // The first pass moves the target to level 2, so it is set back to have both passes play
        // the same level.
        PlayerDataHandler::UpdateTargetLevel(1);
        Win(0.5);
        CoinFlightManager* flights = engine_.FindObjectOfType<CoinFlightManager>();
        ASSERT_NE(flights, nullptr);
        if (leaveEarly) {
            // Makes sure coins are still in the air; otherwise leaving early would prove nothing.
            ASSERT_GT(flights->FlightsUnderWay(), 0);
            EXPECT_LT(PlayerDataHandler::GetTotalCoin(), before + reward);
            // Loading again ends the scene that owns the flights, so the flights pointer is not
            // used after this.
            engine_.Scenes().LoadScene(INGAME_SCENE);
            engine_.Step(kFrame);
        } else {
            ASSERT_TRUE(engine_.RunUntil([&] { return flights->FlightsUnderWay() == 0; }, 120));
        }
        EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), before + reward) << leaveEarly;
    }
}

}  // namespace

TEST_F(WinRecordTest, AWinOfTheHighestLevelSubmitsTheNewLevelForAPlayerWithAName) {
    VelmTest::LeaderboardServiceProcess service("sqlite:" + (data_.Path() / "board.db").string());
    // Ties HTTP polling to the engine's frames, so answers are handled only while the test keeps
    // stepping.
    const int poll = engine_.BeforeUpdate().Connect([] { Velm::HttpClient::Shared().Poll(); });
    auto& holder = Velm::GameObject::Create("LeaderboardManager");
    // Every Win loads the scene again, and the leaderboard object has to survive that.
    Velm::GameObject::DontDestroyOnLoad(holder);
    auto& leaderboard = holder.AddComponent<LeaderboardManager>();
    engine_.Step(kFrame);
    ASSERT_EQ(LeaderboardManager::Instance, &leaderboard);
    leaderboard.serviceUrl = service.BaseUrl();
    leaderboard.leaderboardPrivateCode = VelmTest::LeaderboardServiceProcess::kWriteCode;
    leaderboard.leaderboardPublicCode = VelmTest::LeaderboardServiceProcess::kReadCode;
    // Counts requests in the service's own log, so it shows what arrived and not what the client
    // meant to send.
    const auto submissions = [&] {
        const std::string log = service.Output();
        std::size_t count = 0;
        for (std::size_t at = 0; (at = log.find("/add-pipe/", at)) != std::string::npos; ++at) ++count;
        return count;
    };

    Win(0.5);  // no name yet: nothing is sent
    PlayerDataHandler::UpdateUserName("Mary Jane");
    Win(0.5);  // level 2, the highest reached: 3 is submitted
    // The answer comes in real time, over the frames that poll the HTTP client.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (submissions() != 1 && std::chrono::steady_clock::now() < deadline) {
        engine_.Step(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(submissions(), 1u) << service.Output();
    PlayerDataHandler::UpdateTargetLevel(1);
    Win(0.5);  // level 1 again: not the highest, nothing sent
    // Gives a wrongly sent request time to finish, for about a second at most; the pause after it
    // lets the service's log catch up before the count is checked.
    for (int i = 0; i < 200 && Velm::HttpClient::Shared().InFlightCount() > 0; ++i) {
        engine_.Step(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(submissions(), 1u);
    // The space in the name travels as a plus, 3 is the newly opened level and 200 is the answer's
    // status.
    EXPECT_NE(service.Output().find("/add-pipe/Mary+Jane/3 200"), std::string::npos) << service.Output();
    engine_.BeforeUpdate().Disconnect(poll);
}
