/*
 * Adds the leaderboard manager with a user limit of 100 and a request timeout of 10 seconds, then
 * has it load its default settings file.
 */
#include "app/templates/services/LeaderboardManagerTemplate.h"

#include "engine/core/GameObject.h"
#include "game/services/LeaderboardManager.h"

namespace Quillmoor {

LeaderboardManager& AddLeaderboardManager(Velm::GameObject& object) {
    auto& leaderboard = object.AddComponent<LeaderboardManager>();
    leaderboard.maxUserAmount = 100;
    leaderboard.requestTimeoutSeconds = 10;
    leaderboard.LoadSettings(LeaderboardManager::DefaultSettingsFile());
    return leaderboard;
}

}  // namespace Quillmoor
