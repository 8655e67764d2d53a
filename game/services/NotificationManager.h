#pragma once

#include <string>

#include "engine/core/Component.h"

namespace Quillmoor {

// The two local reminders: whenever the app goes to the background, a come-back reminder
// `fireTime` seconds later and a reminder at the moment the next daily reward may be claimed.
// Reminders of an earlier background stay are cancelled when the app starts or goes to the
// background again; a return from the background leaves them as they are. One per run of the
// app, on the services holder.
//
// Fire times are absolute instants (now plus a number of seconds), so a daylight-saving change
// between scheduling and firing moves nothing.
class NotificationManager : public Velm::Component {
public:
    static NotificationManager* Instance;

    // The reward reminder comes no sooner than this, even when the reward may be claimed now,
    // and no later than a day.
    static constexpr int MIN_REWARD_DELAY = 30;
    static constexpr int MAX_REWARD_DELAY = 86400;

    // Editor-supplied.
    std::string dailyNotificationTitle = "Hey. What's up !!!";
    std::string dailyNotificationText = "Come back. There are new levels !!!";
    int fireTime = 86400;
    std::string dailyRewardNotificationTitle = "Hey. What's up !!!";
    std::string dailyRewardNotificationText = "Your reward is ready. Claim it now !!!";
    std::string dailyNotificationChanelID = "daily_notification_chanel_id";
    std::string dailyRewardNotificationChanelID = "reward_coins_notification_chanel_id";

    // The picture resource shown with each reminder.
    static constexpr const char* ICON = "icon";

    // Seconds from now to the reward reminder.
    static int RewardDelay(int timeRemainsTillNextReward);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void ScheduleReminders();
};

}  // namespace Quillmoor
