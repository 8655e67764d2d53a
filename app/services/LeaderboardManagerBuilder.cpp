#include "app/services/LeaderboardManagerBuilder.h"

#include "engine/core/GameObject.h"
#include "game/services/LeaderboardManager.h"

namespace Quillmoor {

LeaderboardManager& EnsureLeaderboardManager() {
    if (LeaderboardManager::Instance) return *LeaderboardManager::Instance;
    auto& object = Velm::GameObject::Create("LeaderboardManager");
    Velm::GameObject::DontDestroyOnLoad(object);
    auto& leaderboard = object.AddComponent<LeaderboardManager>();
    leaderboard.maxUserAmount = 100;
    leaderboard.LoadSettings(LeaderboardManager::DefaultSettingsFile());
    // Awake registers the instance; set it here too for an object made while a scene is built.
    LeaderboardManager::Instance = &leaderboard;
    return leaderboard;
}

}  // namespace Quillmoor
