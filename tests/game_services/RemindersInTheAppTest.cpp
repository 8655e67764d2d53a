// The reminders of the whole app headless: the services holder's manager, the data folder's file,
// and the engine's pause as the window's minimising gives it.
#include "tests/game_screens/AppFixture.h"

#include "engine/platform/DateTime.h"
#include "engine/platform/LocalNotifications.h"
#include "game/screens/ServicesManager.h"
#include "game/services/NotificationManager.h"

namespace {

using namespace QuillmoorTest;
using Velm::LocalNotifications;

class RemindersInTheApp : public AppFixture {
protected:
    RemindersInTheApp() { LocalNotifications::Close(); }
    ~RemindersInTheApp() override { LocalNotifications::Close(); }
};

TEST_F(RemindersInTheApp, TheStartClearsAnEarlierRunsRemindersAndABackgroundStaySchedulesTwo) {
    const std::int64_t now = Velm::DateTime::UtcNow().UnixSeconds();
    ASSERT_TRUE(LocalNotifications::Schedule({"daily_notification_chanel_id", "Earlier run", "Come back", "icon", "icon", now + 3600}));
    LocalNotifications::Close();

    Start();
    ASSERT_TRUE(FramesUntil([&] { return SceneName() == HOME_SCENE && Views().ActiveViewType() == ViewType::HOME_VIEW; }));
    ASSERT_NE(ServicesManager::Instance->NotificationManager(), nullptr);
    EXPECT_TRUE(LocalNotifications::Scheduled().empty()) << "a start cancels what had not fired";

    engine.SetPaused(true);
    const auto scheduled = LocalNotifications::Scheduled();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].channel, "daily_notification_chanel_id");
    EXPECT_EQ(scheduled[1].channel, "reward_coins_notification_chanel_id");
    // A new player's first day is claimable: the reward reminder comes 30 s later.
    EXPECT_NEAR(static_cast<double>(scheduled[1].fireUnixSeconds - Velm::DateTime::UtcNow().UnixSeconds()), 30.0, 1.0);
    engine.SetPaused(false);
    EXPECT_EQ(LocalNotifications::Scheduled().size(), 2u) << "a return leaves them";
    LocalNotifications::Close();
    EXPECT_EQ(LocalNotifications::Scheduled().size(), 2u) << "kept in the data folder";
}

}  // namespace
