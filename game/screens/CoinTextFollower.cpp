/*
 * Ties one text to the coin total through a single event connection at a time.
 */
#include "game/screens/CoinTextFollower.h"

#include <string>

#include "engine/ui/Text.h"
#include "game/progress/CoinManager.h"
#include "game/progress/PlayerDataHandler.h"

namespace Quillmoor {

void CoinTextFollower::Follow(Velm::UI::Text* text) {
    // Dropping the earlier connection first keeps repeated calls from leaving two handlers behind.
    Stop();
    text_ = text;
    if (!text_) return;
    text_->SetText(std::to_string(PlayerDataHandler::GetTotalCoin()));
    if (CoinManager* coins = CoinManager::Instance) {
        coins_ = coins;
        // The handler captures this, so the destructor's Stop must disconnect it.
        connection_ = coins->TotalCoinChanged.Connect([this](int total) { text_->SetText(std::to_string(total)); });
    }
}

void CoinTextFollower::Stop() {
    // The coin manager may have gone first (the app shutting down, a sign-out).
    if (coins_ && coins_ == CoinManager::Instance) coins_->TotalCoinChanged.Disconnect(connection_);
    coins_ = nullptr;
    connection_ = 0;
}

}  // namespace Quillmoor
