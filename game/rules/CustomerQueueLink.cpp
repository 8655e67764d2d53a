#include "game/rules/IngameManager.h"
#include "game/rules/SlotManager.h"

namespace Quillmoor {

// Every call of the session and the tray into the customer queue passes here. Until the queue is
// part of the scene (customerManager stays null) nobody takes a cleared triple: it vanishes where
// it merged and pays the level's coin reward.

void IngameManager::InitCustomers() {}

Velm::Vector3 SlotManager::CustomerPositionFor(FoodType) const { return {0, 0, 0}; }

bool SlotManager::ServeOrReserve(FoodType) const { return false; }

}  // namespace Quillmoor
