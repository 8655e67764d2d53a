#pragma once

namespace Velm {
class GameObject;
}

namespace Quillmoor {

class LeaderboardManager;

// Puts the leaderboard client on the object, with its settings from the settings file
// (LeaderboardManager::DefaultSettingsFile: the service address and the board's codes).
LeaderboardManager& AddLeaderboardManager(Velm::GameObject& object);

}  // namespace Quillmoor
