#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/LocalNotifications.h"
#include "game/progress/DailyRewardManager.h"
#include "game/services/NotificationManager.h"
#include "support/LocalZone.h"
#include "support/PlayerRecordFile.h"
#include "support/TempFolder.h"

using namespace Quillmoor;
using Velm::DateTime;
using Velm::LocalNotifications;

namespace {

// The reminder service of a run of the app: a daily reward calendar over a real player record, a
// data folder of its own for the stored reminders, and the clock in the test's hands in the
// central European zone.
class NotificationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Velm::Application::SetPersistentDataPath(data_.Path());
        LocalNotifications::Close();
        SetNow(2024, 3, 30, 12);  // a day before the clocks go forward
        auto& holder = Velm::GameObject::Create("ServicesManager");
        rewards_ = &holder.AddComponent<DailyRewardManager>();
        for (int day = 0; day < 7; ++day) rewards_->dailyRewardConfigurations.push_back({static_cast<DayType>(day), 10 * (day + 1)});
        notifications_ = &Velm::GameObject::Create("NotificationManager", &holder.transform()).AddComponent<NotificationManager>();
        engine_.Step(1.0 / 60);
    }
    void TearDown() override {
        LocalNotifications::Close();
        DateTime::SetNowOverride(std::nullopt);
    }

    static void SetNow(int year, int month, int day, int hour, int minute = 0) {
        DateTime::SetNowOverride(DateTime::FromLocal(year, month, day, hour, minute).value());
    }
    static std::int64_t Now() { return DateTime::UtcNow().UnixSeconds(); }
    // Seconds from now to each scheduled reminder, by channel.
    static std::vector<std::pair<std::string, std::int64_t>> Scheduled() {
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (const auto& n : LocalNotifications::Scheduled()) out.emplace_back(n.channel, n.fireUnixSeconds - Now());
        return out;
    }
    void Background() {
        engine_.SetPaused(true);
        engine_.SetPaused(false);
    }

    VelmTest::LocalZone zone_;
    VelmTest::TempFolder data_;
    VelmTest::PlayerRecordFile record_;
    Velm::Engine engine_;
    DailyRewardManager* rewards_ = nullptr;
    NotificationManager* notifications_ = nullptr;
};

const std::string kDaily = "daily_notification_chanel_id";
const std::string kReward = "reward_coins_notification_chanel_id";

TEST_F(NotificationManagerTest, StartRegistersBothChannelsDailyFirst) {
    const auto channels = LocalNotifications::Channels();
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].id, kDaily);
    EXPECT_EQ(channels[0].name, "Daily Notification Channel");
    EXPECT_EQ(channels[1].id, kReward);
    EXPECT_EQ(channels[1].name, "Rewar Coins Notification Channel");
    for (const auto& c : channels) {
        EXPECT_EQ(c.description, "Generic Notifications");
        EXPECT_EQ(c.importance, 3);
    }
    EXPECT_TRUE(LocalNotifications::Scheduled().empty()) << "nothing before the first background stay";
}

// The come-back reminder is a day later in absolute time, across the night the clocks go forward
// too; the reward reminder follows the calendar, no sooner than 30 s and no later than a day.
TEST_F(NotificationManagerTest, ABackgroundStaySchedulesTheComeBackAndTheRewardReminder) {
    const struct {
        const char* what;
        double claimHoursAgo;
        bool claimed;
        std::int64_t rewardIn;
    } cases[] = {
        {"never claimed: claimable now", 0, false, 30},
        {"claimed 22 hours ago", 22, true, 2 * 3600},
        {"claimed 30 hours ago: claimable now", 30, true, 30},
        {"claimed in the future: the clock was set back", -5, true, 86400},
    };
    for (const auto& c : cases) {
        SetNow(2024, 3, 30, 12);
        if (c.claimed) {
            DateTime::SetNowOverride(DateTime::Now().AddHours(-c.claimHoursAgo));
            rewards_->HandleClaimedCurrentDailyReward();
            SetNow(2024, 3, 30, 12);
        }
        Background();
        const auto scheduled = Scheduled();
        ASSERT_EQ(scheduled.size(), 2u) << c.what;
        EXPECT_EQ(scheduled[0], std::make_pair(kDaily, std::int64_t{86400})) << c.what;
        EXPECT_EQ(scheduled[1], std::make_pair(kReward, c.rewardIn)) << c.what;
        const auto first = LocalNotifications::Scheduled()[0];
        EXPECT_EQ(first.title, "Hey. What's up !!!");
        EXPECT_EQ(first.text, "Come back. There are new levels !!!");
        EXPECT_EQ(first.smallIcon, "icon");
        EXPECT_EQ(first.largeIcon, "icon");
        EXPECT_EQ(LocalNotifications::Scheduled()[1].text, "Your reward is ready. Claim it now !!!");
    }
    // Local noon a day later is 23 hours away that night; the reminder is 24 hours away.
    SetNow(2024, 3, 30, 12);
    Background();
    EXPECT_EQ(DateTime::FromUnixSeconds(LocalNotifications::Scheduled()[0].fireUnixSeconds).ToLocal().Hour(), 13);
}

TEST_F(NotificationManagerTest, TwoStaysLeaveTheLastTwoAndAStartClearsThem) {
    Background();
    SetNow(2024, 3, 30, 15);
    Background();
    EXPECT_EQ(Scheduled(), (std::vector<std::pair<std::string, std::int64_t>>{{kDaily, 86400}, {kReward, 30}}));

    // Kept in the data folder: the next run reads them, and its start cancels those not yet due.
    LocalNotifications::Close();
    ASSERT_EQ(LocalNotifications::Scheduled().size(), 2u);
    Velm::GameObject::DestroyImmediate(&notifications_->gameObject());
    Velm::GameObject::Create("NotificationManager").AddComponent<NotificationManager>();
    engine_.Step(1.0 / 60);
    EXPECT_TRUE(LocalNotifications::Scheduled().empty());
    LocalNotifications::Close();
    EXPECT_TRUE(LocalNotifications::Scheduled().empty()) << "cleared in the file too";
}

}  // namespace
