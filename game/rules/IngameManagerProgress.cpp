#include "game/progress/PlayerDataHandler.h"
#include "game/progress/PlayerDataHost.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"
#include "game/services/LeaderboardManager.h"

namespace Quillmoor {

// The session's link to the player's progress: the level to play and the tutorial flag come from
// the player record, and a win records stars and levels there.

int IngameManager::TargetLevel() const { return PlayerDataHandler::GetTargetLevel(); }

bool IngameManager::WatchedTutorial() const { return PlayerDataHandler::IsWatchedTutorial(); }

void IngameManager::RecordWin(int newLevel, bool fromGameMaster) {
    PlayerDataHandler::UpdateStar(CurrentLevel, CurrentStar);
    PlayerDataHandler::UpdateTargetLevel(newLevel);
    if (CurrentLevel >= PlayerDataHandler::GetCurrentLevel()) {
        PlayerDataHandler::UpdateCurrentLevel(newLevel);
        LeaderboardManager* leaderboard = LeaderboardManager::Instance;
        if (!fromGameMaster && leaderboard && leaderboard->IsSetUsername())
            leaderboard->StartSequence(leaderboard->CRUpdateLeaderboardData());
    }
}

void IngameManager::RequestCloudBackup() { PlayerDataHost::Backup(true); }

}  // namespace Quillmoor
