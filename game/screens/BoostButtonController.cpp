/*
 * Runs one booster button: its icon, lock cover, stock badge and the panel a tap opens. The stock
 * itself lives in the player record; currentAmount_ is a copy refreshed by UpdateCurrentAmount,
 * which also picks between the amount badge and the plus badge. That choice depends on locked_, so
 * the lock state has to be settled before the badges are right.
 */
#include "game/screens/BoostButtonController.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"
#include "game/rules/turn/BoosterManager.h"
#include "game/screens/BaseViewController.h"
#include "game/screens/IngameViewController.h"
#include "game/screens/ViewManager.h"

namespace Quillmoor {

namespace {
void Show(Velm::GameObject* o, bool on) {
    if (o && o->ActiveSelf() != on) o->SetActive(on);
}

// The value is a change, not a new total, and may be negative: RemoveOneBoost ends up here with
// -1.
void AddToStock(PowerUpType type, int value) {
    switch (type) {
        case PowerUpType::Swap: PlayerDataHandler::UpdateSwapCount(value); break;
        case PowerUpType::Hammer: PlayerDataHandler::UpdateHammerCount(value); break;
        case PowerUpType::Cooler: PlayerDataHandler::UpdateCoolerCount(value); break;
        case PowerUpType::Disruptor: PlayerDataHandler::UpdateDisruptorCount(value); break;
        case PowerUpType::Basket: PlayerDataHandler::UpdateBasketCount(value); break;
    }
}
}  // namespace

std::shared_ptr<Velm::Sprite> BoostButtonController::BoostIcon() const { return boostIcon ? boostIcon->GetSprite() : nullptr; }

void BoostButtonController::ResetButton() {
    purchasePrice_ = 0;
    // Cleared before UpdateCurrentAmount, which would otherwise keep both badges hidden.
    locked_ = false;
    Show(blockedPanel, false);
    Show(bottomPanel, true);
    UpdateCurrentAmount();
}

void BoostButtonController::OnInit(const PowerUpData& data) {
    purchasePrice_ = data.cost;
    UpdateCurrentAmount();
    // Without a session the level counts as 0, so a booster with an unlock level of 1 or more
    // shows as locked. An unlock level of 5 locks at level 4 and opens at 5.
    const int level = IngameManager::Instance ? IngameManager::Instance->CurrentLevel : 0;
    locked_ = level < data.unlockLevel;
    Show(bottomPanel, !locked_);
    Show(blockedPanel, locked_);
    if (locked_ && levelText) levelText->SetText("Lv." + std::to_string(data.unlockLevel));
    // The amount was updated above with the previous lock state and may have shown a badge, so
    // both are hidden here.
    if (locked_) {
        Show(amountTextTrans, false);
        Show(plusButtonTrans, false);
    }
}

void BoostButtonController::UpdateCurrentAmount() {
    currentAmount_ = BoosterManager::Stock(powerUpType);
    const bool owned = currentAmount_ > 0;
    // With none owned the text keeps its old number, which is not seen because its badge is
    // hidden.
    if (owned && amountText) amountText->SetText(std::to_string(currentAmount_));
    // The lock's cover shows no badge.
    Show(amountTextTrans, owned && !locked_);
    Show(plusButtonTrans, !owned && !locked_);
}

void BoostButtonController::AddBoostAmount(int amount) {
    // The stock never goes below zero, whatever is asked.
    const int stock = BoosterManager::Stock(powerUpType);
    // Asking for -3 with 2 in stock gives max(-3, -2) = -2, leaving 0; asking for -1 with none
    // gives 0 and writes nothing.
    const int change = std::max(amount, -stock);
    if (change != 0) AddToStock(powerUpType, change);
    UpdateCurrentAmount();
}

void BoostButtonController::RemoveOneBoost() { AddBoostAmount(-1); }

void BoostButtonController::OnClick() {
    // A locked booster takes no taps.
    if (locked_) return;
    IngameViewController* screen = ViewManager::Instance ? ViewManager::Instance->IngameViewController() : nullptr;
    if (!screen || !screen->BoosterClicksAllowed()) return;
    BaseViewController::PlayButtonSound();
    // The stock can change outside this button, so it is read again before choosing: none left
    // opens the boost panel, otherwise the basket gets its chooser and the other types the message
    // panel.
    UpdateCurrentAmount();
    if (currentAmount_ <= 0)
        screen->ShowBoostPanel(this);
    else if (powerUpType == PowerUpType::Basket)
        screen->ShowBasketPanel(this);
    else
        screen->ShowMessagePanel(this);
}

}  // namespace Quillmoor
