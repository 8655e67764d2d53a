#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/DateTime.h"
#include "game/progress/DailyRewardManager.h"
#include "game/progress/PlayerDataHandler.h"
#include "support/LocalZone.h"
#include "support/PlayerRecordFile.h"

using namespace Quillmoor;
using Velm::DateTime;

namespace {

// A seven-day calendar over a real player record, with the clock under the test's control in the
// central European zone.
class DailyRewardTest : public ::testing::Test {
protected:
    void SetUp() override {
        rewards_ = &Velm::GameObject::Create("Services").AddComponent<DailyRewardManager>();
        for (int day = 0; day < 7; ++day) rewards_->dailyRewardConfigurations.push_back({static_cast<DayType>(day), 10 * (day + 1)});
        rewards_->calendarRestarted.Connect([this] { ++restarts_; });
        engine_.Step(1.0 / 60);
    }
    void TearDown() override { DateTime::SetNowOverride(std::nullopt); }

    static void SetNow(int year, int month, int day, int hour, int minute = 0, int second = 0) {
        DateTime::SetNowOverride(DateTime::FromLocal(year, month, day, hour, minute, second).value());
    }
    static void Advance(double hours) { DateTime::SetNowOverride(DateTime::Now().AddHours(hours)); }

    VelmTest::LocalZone zone_;
    VelmTest::PlayerRecordFile record_;
    Velm::Engine engine_;
    DailyRewardManager* rewards_ = nullptr;
    int restarts_ = 0;
};

TEST_F(DailyRewardTest, AClaimWaitsADayAndASetBackClockShowsAFullDay) {
    EXPECT_EQ(rewards_->TimeRemainsTillNextReward(), 0) << "never claimed";
    SetNow(2024, 3, 7, 9, 5, 2);
    rewards_->HandleClaimedCurrentDailyReward();
    EXPECT_EQ(PlayerDataHandler::GetTimeOfLastReward(), "2024:3:7:9:5:2");
    EXPECT_EQ(rewards_->timeOfLastReward, "2024:3:7:9:5:2");
    EXPECT_EQ(PlayerDataHandler::GetCurrentRewardIndex(), 1);
    EXPECT_EQ(rewards_->GetCoinAmountOfCurrentDailyReward(), 20);

    const struct {
        double hoursAfterClaim;
        int remaining;
    } cases[] = {{0, 86400}, {10, 50400}, {23.9999, 1}, {24, 0}, {25, 0}, {-1, 86400}, {-30, 86400}};
    const DateTime claim = DateTime::Now();
    for (const auto& c : cases) {
        DateTime::SetNowOverride(claim.AddHours(c.hoursAfterClaim));
        EXPECT_EQ(rewards_->TimeRemainsTillNextReward(), c.remaining) << c.hoursAfterClaim << " h";
    }
}

// 30 March 2024 to 31 March 2024 at noon is 23 hours: the clocks went forward in between.
TEST_F(DailyRewardTest, ADaylightSavingChangeDoesNotShortenTheDay) {
    SetNow(2024, 3, 30, 12);
    rewards_->HandleClaimedCurrentDailyReward();
    SetNow(2024, 3, 31, 12);
    EXPECT_EQ(rewards_->TimeRemainsTillNextReward(), 3600);
    SetNow(2024, 10, 26, 12);
    rewards_->HandleClaimedCurrentDailyReward();
    SetNow(2024, 10, 27, 11);  // 24 hours later: the clocks went back
    EXPECT_EQ(rewards_->TimeRemainsTillNextReward(), 0);
}

TEST_F(DailyRewardTest, AfterTheLastDayTheCalendarStartsAgainADayLater) {
    SetNow(2024, 5, 1, 8);
    for (int day = 0; day < 7; ++day) {
        EXPECT_EQ(rewards_->GetCoinAmountOfCurrentDailyReward(), 10 * (day + 1));
        rewards_->HandleClaimedCurrentDailyReward();
        Advance(30);  // a late claim continues with the next day
        EXPECT_EQ(rewards_->TimeRemainsTillNextReward(), 0);
    }
    EXPECT_EQ(restarts_, 1);
    EXPECT_EQ(PlayerDataHandler::GetCurrentRewardIndex(), 0);

    // Claimed the seventh day again: the first day's coins are offered, and the index goes back
    // only once a full day has passed.
    for (int day = 0; day < 7; ++day) rewards_->HandleClaimedCurrentDailyReward();
    EXPECT_EQ(PlayerDataHandler::GetCurrentRewardIndex(), 7);
    EXPECT_EQ(rewards_->GetCoinAmountOfCurrentDailyReward(), 10);
    Advance(23);
    EXPECT_EQ(rewards_->TimeRemainsTillNextReward(), 3600);
    EXPECT_EQ(PlayerDataHandler::GetCurrentRewardIndex(), 7);
    Advance(1);
    EXPECT_EQ(rewards_->TimeRemainsTillNextReward(), 0);
    EXPECT_EQ(PlayerDataHandler::GetCurrentRewardIndex(), 0);
    EXPECT_EQ(restarts_, 2);
}

// A restored record or a shorter calendar may hold an index past the end: it reads as day 1.
TEST_F(DailyRewardTest, AnIndexOutsideTheCalendarReadsAsTheFirstDay) {
    for (int index : {7, 12, -3}) {
        PlayerDataHandler::UpdateCurrentRewardIndex(index);
        EXPECT_EQ(rewards_->GetCoinAmountOfCurrentDailyReward(), 10) << index;
    }
    rewards_->dailyRewardConfigurations.clear();
    EXPECT_EQ(rewards_->GetCoinAmountOfCurrentDailyReward(), 0);
}

// The stored time is read on every query: a claim made on another device counts here at once.
TEST_F(DailyRewardTest, AClaimStoredElsewhereIsSeen) {
    SetNow(2024, 6, 1, 20);
    EXPECT_EQ(rewards_->TimeRemainsTillNextReward(), 0);
    PlayerDataHandler::UpdateTimeOfLastReward("2024:6:1:18:0:0");
    EXPECT_EQ(rewards_->TimeRemainsTillNextReward(), 22 * 3600);
}

TEST_F(DailyRewardTest, ADamagedTimeStampMakesTheDayClaimableWithOneWarning) {
    SetNow(2024, 6, 1, 20);
    for (const char* stamp : {"garbage", "2024:6:1:18:0", "2024:6:1:18:0:0:0", "2024:2:30:1:1:1", "2024:13:1:0:0:0",
                              "2024:6:1:25:0:0", "2024:6::18:0:0", "2024:6:1:18:0:0x", "a:b:c:d:e:f", ":::::"}) {
        PlayerDataHandler::UpdateTimeOfLastReward(stamp);
        Velm::LogCapture log;
        EXPECT_EQ(rewards_->TimeRemainsTillNextReward(), 0) << stamp;
        EXPECT_EQ(rewards_->TimeRemainsTillNextReward(), 0) << stamp;
        EXPECT_EQ(log.Count(Velm::LogLevel::Warning), 1u) << stamp;
    }
    // Surrounding blanks are not damage.
    PlayerDataHandler::UpdateTimeOfLastReward(" 2024:6:1:18:0:0 ");
    EXPECT_EQ(rewards_->TimeRemainsTillNextReward(), 22 * 3600);
}

}  // namespace
