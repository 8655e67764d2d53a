/*
 * Hands out reusable scene objects by passing each request to the pool of that kind, together with
 * this manager's own transform. The food request alone adds a condition on which pooled object may
 * be taken. Callers reach the manager through the static Instance, which is set in Awake and
 * cleared in OnDestroy, so it is null outside that span.
 */
#include "game/pools/PoolManager.h"

#include "engine/core/GameObject.h"
#include "game/rules/FoodController.h"
#include "game/rules/GridCornerController.h"
#include "game/rules/GridStraightController.h"

namespace Quillmoor {

PoolManager* PoolManager::Instance = nullptr;

void PoolManager::Awake() {
    // The newcomer wins here: the earlier manager's game object is destroyed before Instance moves
    // on, whereas CoinManager keeps the first one.
    if (Instance && Instance != this) Velm::GameObject::DestroyImmediate(&Instance->gameObject());
    Instance = this;
}

void PoolManager::OnDestroy() {
    // A manager that has already been replaced must leave the pointer to its successor alone.
    if (Instance == this) Instance = nullptr;
}

HammerController* PoolManager::GetHammerController() { return listHammerController.Get(&transform()); }
CoolerController* PoolManager::GetCoolerController() { return listCoolerController.Get(&transform()); }
DisruptorController* PoolManager::GetDisruptorController() { return listDisruptorController.Get(&transform()); }

FoodController* PoolManager::GetFoodControlller(FoodType foodType) {
    // A piece waiting in the board's queue is hidden but spoken for: handing it out again would put
    // one piece in two places.
    return listFoodControlller.Get(&transform(), [foodType](FoodController& food) {
        return food.foodType == foodType && !food.IsWaitingInQueue();
    });
}

GridStraightController* PoolManager::GetGridStraightControlller() { return listGridStraightControlller.Get(&transform()); }
GridCornerController* PoolManager::GetGridCornerControlller() { return listGridCornerControlller.Get(&transform()); }
CellController* PoolManager::GetCellControlller() { return listCellControlller.Get(&transform()); }
CustomerController* PoolManager::GetCustomerController() { return listCustomerController.Get(&transform()); }
FoodItemController* PoolManager::GetFoodItemControlller() { return listFoodItemController.Get(&transform()); }

}  // namespace Quillmoor
