/*
 * Prepares the home scene, making sure a player record exists before the first view opens.
 */
#include "game/screens/HomeManager.h"

#include "engine/core/Clock.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/screens/ViewManager.h"

namespace Quillmoor {

bool HomeManager::CreateFirstRecord(int coins) {
    // A stored record is left untouched, so returning to this scene does not reset the player's
    // progress.
    if (PlayerDataHandler::HasData()) return false;
    PlayerData record = PlayerData::CreateFresh(coins);
    record.CurrentHammerCount = 1;
    record.CurrentCoolerCount = 2;
    record.CurrentDisruptorCount = 1;
    PlayerDataHandler::SaveData(record, true, false);
    return true;
}

void HomeManager::Start() {
    // Comes before the view, which reads the coins and level on opening.
    CreateFirstRecord(initialCoins);
    Velm::Time::SetTargetFrameRate(60);
    if (ViewManager::Instance) ViewManager::Instance->OnShowView(ViewType::HOME_VIEW);
}

}  // namespace Quillmoor
