#include "engine/core/Log.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"

namespace Quillmoor {

// The session's link to the player's progress. Until the player record exists the session plays
// level 1, treats the tutorial as watched and records nothing; the record's getters and updaters
// (target and current level, tutorial flag, stars, leaderboard name) take their place here, and
// the cloud backup goes to the host session.

int IngameManager::TargetLevel() const { return 1; }

bool IngameManager::WatchedTutorial() const { return true; }

void IngameManager::RecordWin(int newLevel, bool /*fromGameMaster*/) {
    Velm::Log::Info("Level " + std::to_string(CurrentLevel) + " won with " + std::to_string(CurrentStar) +
                    " star(s); next level " + std::to_string(newLevel) + " (no player record to keep it yet)");
}

void IngameManager::RequestCloudBackup() {}

}  // namespace Quillmoor
