#include "game/rules/turn/BoosterManager.h"

#include <algorithm>
#include <utility>

#include "game/progress/PlayerDataHandler.h"
#include "game/rules/GridManager.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"

namespace Quillmoor {

BoosterManager* BoosterManager::Instance = nullptr;

namespace {

bool Playing() {
    const IngameManager* session = IngameManager::Instance;
    return session && session->IngameState == IngameState::Ingame_Playing;
}

}  // namespace

void BoosterManager::Awake() { Instance = this; }

void BoosterManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

int BoosterManager::Stock(PowerUpType type) {
    switch (type) {
        case PowerUpType::Swap: return PlayerDataHandler::GetCurrentSwapCount();
        case PowerUpType::Hammer: return PlayerDataHandler::GetCurrentHammerCount();
        case PowerUpType::Cooler: return PlayerDataHandler::GetCurrentCoolerCount();
        case PowerUpType::Disruptor: return PlayerDataHandler::GetCurrentDisruptorCount();
        case PowerUpType::Basket: return PlayerDataHandler::GetCurrentBasketCount();
    }
    return 0;
}

bool BoosterManager::TakeOne(PowerUpType type) {
    if (Stock(type) <= 0) return false;
    switch (type) {
        case PowerUpType::Swap: PlayerDataHandler::UpdateSwapCount(-1); break;
        case PowerUpType::Hammer: PlayerDataHandler::UpdateHammerCount(-1); break;
        case PowerUpType::Cooler: PlayerDataHandler::UpdateCoolerCount(-1); break;
        case PowerUpType::Disruptor: PlayerDataHandler::UpdateDisruptorCount(-1); break;
        case PowerUpType::Basket: PlayerDataHandler::UpdateBasketCount(-1); break;
    }
    return true;
}

void BoosterManager::Changed() {
    ++revision_;
    changed.Emit();
}

bool BoosterManager::ChooseBooster(PowerUpType type) {
    // While a booster works the prompt stays as it is: the one at work is the one to pay for.
    if (!Playing() || Aiming() || Stock(type) <= 0) return false;
    if (type == PowerUpType::Basket) {
        if (promptShown_) ClosePrompt(false);
        ShowBasket();
    } else {
        if (basketShown_) CloseBasket();
        ShowPrompt(type);
    }
    return true;
}

void BoosterManager::ShowPrompt(PowerUpType type) {
    promptShown_ = true;
    promptType_ = type;
    Changed();
}

void BoosterManager::ClosePrompt(bool completed) {
    if (!promptShown_) return;
    promptShown_ = false;
    if (completed) TakeOne(promptType_);
    Changed();
}

void BoosterManager::Aim(Velm::Vector2 screenPos) {
    IngameManager* session = IngameManager::Instance;
    GridManager* grid = session ? session->gridManager : nullptr;
    if (!promptShown_ || !session || !grid) return;
    using Handle = void (GridManager::*)(Velm::Vector2, std::function<void(bool)>);
    Handle handle = nullptr;
    switch (promptType_) {
        case PowerUpType::Swap: handle = &GridManager::HandleSwap; break;
        case PowerUpType::Hammer: handle = &GridManager::HandleHammer; break;
        case PowerUpType::Cooler: handle = &GridManager::HandleCooler; break;
        case PowerUpType::Disruptor: handle = &GridManager::HandleDisruptor; break;
        case PowerUpType::Basket: break;
    }
    ++aimsStarted_;
    if (!handle) {
        // Nothing on the board takes it: waiting for a callback that never comes would lock the
        // board for the rest of the level.
        OnAimFinished(promptType_, false);
        return;
    }
    // Blocked before the handler runs: a refusal or a swap calls back before it returns.
    session->stopControl = true;
    const PowerUpType type = promptType_;
    BoosterManager* self = this;
    (grid->*handle)(screenPos, [self, type](bool completed) {
        // The scene may have gone while a tool was still swinging.
        if (Instance == self) self->OnAimFinished(type, completed);
    });
}

void BoosterManager::OnAimFinished(PowerUpType type, bool completed) {
    ++aimsFinished_;
    lastAimCompleted_ = completed;
    // Paid for once it has acted, even if its prompt was closed meanwhile.
    if (completed) TakeOne(type);
    promptShown_ = false;
    Changed();
    // A level that ended while the tool worked keeps its taps blocked.
    if (Playing()) IngameManager::Instance->stopControl = false;
}

void BoosterManager::ShowBasket() {
    basketFoods_.clear();
    if (const IngameManager* session = IngameManager::Instance; session && session->currentLevelData)
        for (const FoodSpawnData& entry : session->currentLevelData->availableFoods)
            if (entry.foodType != FoodType::None) basketFoods_.push_back(entry.foodType);
    basketShown_ = true;
    Changed();
}

void BoosterManager::CloseBasket() {
    if (!basketShown_) return;
    basketShown_ = false;
    Changed();
}

bool BoosterManager::ChooseBasketFood(FoodType type) {
    if (!basketShown_) return false;
    bool dropped = false;
    const bool listed = std::find(basketFoods_.begin(), basketFoods_.end(), type) != basketFoods_.end();
    GridManager* grid = IngameManager::Instance ? IngameManager::Instance->gridManager : nullptr;
    if (listed && grid && Playing() && Stock(PowerUpType::Basket) > 0) {
        dropped = grid->SpawnNewFood(type);
        if (dropped) TakeOne(PowerUpType::Basket);
    }
    basketShown_ = false;
    Changed();
    return dropped;
}

}  // namespace Quillmoor
