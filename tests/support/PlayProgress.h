#pragma once

#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"

namespace VelmTest {

// A first record, as the home screen makes it, then progress worth keeping (a level reached and
// coins held, which the cloud merge weighs).
inline void PlayProgress(int level, int coins) {
    if (!Quillmoor::PlayerDataHandler::HasData()) {
        Quillmoor::PlayerData fresh = Quillmoor::PlayerData::CreateFresh(500);
        Quillmoor::PlayerDataHandler::SaveData(fresh, true, false);
    }
    Quillmoor::PlayerDataHandler::GetTotalCoin();
    Quillmoor::PlayerDataHandler::UpdateCurrentLevel(level);
    Quillmoor::PlayerDataHandler::UpdateTotalCoin(coins);
}

}  // namespace VelmTest
