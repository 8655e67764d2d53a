#include "game/customers/CustomerManager.h"
#include "game/rules/IngameManager.h"
#include "game/rules/SlotManager.h"

namespace Quillmoor {

// Every call of the session and the tray into the customer queue passes here. A scene without a
// queue (customerManager null) has nobody to take a cleared triple: it vanishes where it merged
// and pays the level's coin reward.

namespace {
CustomerManager* Customers() { return IngameManager::Instance ? IngameManager::Instance->customerManager : nullptr; }
}  // namespace

void IngameManager::InitCustomers() {
    if (customerManager && currentLevelData) customerManager->OnInit(*currentLevelData);
}

Velm::Vector3 SlotManager::CustomerPositionFor(FoodType type) const {
    CustomerManager* customers = Customers();
    return customers ? customers->GetCustomerPositionForFood(type) : Velm::Vector3{0, 0, 0};
}

bool SlotManager::ServeOrReserve(FoodType type) const {
    CustomerManager* customers = Customers();
    return customers && customers->TryServeOrReserveFood(type);
}

}  // namespace Quillmoor
