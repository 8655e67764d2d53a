/*
 * Keeps at most two local reminders pending while the app is in the background. Start clears what
 * an earlier run left and registers both channels; each later pause replaces the pending
 * reminders, taking the reward one's time from DailyRewardManager. The instance that Awake records
 * in Instance does the work: a duplicate fails the same check in Start, OnApplicationPause and
 * OnDestroy.
 */
#include "game/services/NotificationManager.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/LocalNotifications.h"
#include "game/progress/DailyRewardManager.h"

namespace Quillmoor {

NotificationManager* NotificationManager::Instance = nullptr;

namespace {
constexpr int kImportanceDefault = 3;
constexpr const char* kDescription = "Generic Notifications";
}  // namespace

void NotificationManager::Awake() {
    if (Instance && Instance != this) {
        Velm::Log::Warning("A second NotificationManager is ignored");
        return;
    }
    Instance = this;
}

void NotificationManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void NotificationManager::Start() {
    if (Instance != this) return;
    Velm::LocalNotifications::CancelAll();
    Velm::LocalNotifications::RegisterChannel({dailyNotificationChanelID, "Daily Notification Channel", kDescription, kImportanceDefault});
    Velm::LocalNotifications::RegisterChannel(
        {dailyRewardNotificationChanelID, "Rewar Coins Notification Channel", kDescription, kImportanceDefault});
}

void NotificationManager::OnApplicationPause(bool paused) {
    if (paused && Instance == this) ScheduleReminders();
}

int NotificationManager::RewardDelay(int timeRemainsTillNextReward) {
    // For example, 5 becomes 30, 4000 stays as it is and 200000 becomes 86400; zero and negative
    // times give 30 too.
    return std::clamp(timeRemainsTillNextReward, MIN_REWARD_DELAY, MAX_REWARD_DELAY);
}

void NotificationManager::ScheduleReminders() {
    // Without this, each further pause would add another pair of reminders to those still pending.
    Velm::LocalNotifications::CancelAll();
    // Read once, so both fire times count from the same instant. A negative fireTime counts as 0.
    const std::int64_t now = Velm::DateTime::UtcNow().UnixSeconds();
    Velm::LocalNotifications::Schedule(
        {dailyNotificationChanelID, dailyNotificationTitle, dailyNotificationText, ICON, ICON, now + std::max(0, fireTime)});
    // Without a calendar there is no reward to remind of.
    if (DailyRewardManager* rewards = DailyRewardManager::Instance) {
        const int delay = RewardDelay(rewards->TimeRemainsTillNextReward());
        Velm::LocalNotifications::Schedule(
            {dailyRewardNotificationChanelID, dailyRewardNotificationTitle, dailyRewardNotificationText, ICON, ICON, now + delay});
    }
}

}  // namespace Quillmoor
