/*
 * Moves a level's customers from a queue to the serving positions and routes each cleared food to
 * one of them. OnInit comes first, since it builds the position list and the queue that the other
 * methods read. A cleared food goes to a present customer that needs it, or else is counted in a
 * reserve that SpawnNextCustomer later pays out. When a customer is reported complete, its
 * position is refilled from the queue, and the level ends once both the queue and the positions
 * are empty.
 */
#include "game/customers/CustomerManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/customers/CustomerController.h"
#include "game/pools/PoolManager.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"

namespace Quillmoor {

void CustomerManager::OnInit(const LevelData& levelData) {
    spawnPositions.clear();
    if (customerFirstPos) spawnPositions.push_back(customerFirstPos);
    if (customerSecondPos) spawnPositions.push_back(customerSecondPos);

    customerDictionary.clear();
    pendingCustomerQueue.clear();
    reservedFoodCounts.clear();

    // The queue stores pointers into levelData.customers, so that list must stay alive and unmoved
    // while customers are pending.
    for (const CustomerData& customer : levelData.customers) pendingCustomerQueue.push_back(&customer);

    for (Velm::Transform* position : spawnPositions)
        if (!pendingCustomerQueue.empty() && !customerDictionary.count(position)) SpawnNextCustomer(position);
}

void CustomerManager::SpawnNextCustomer(Velm::Transform* position) {
    if (pendingCustomerQueue.empty() || !position) return;
    const CustomerData& data = *pendingCustomerQueue.front();
    pendingCustomerQueue.pop_front();

    CustomerController* customer = PoolManager::Instance ? PoolManager::Instance->GetCustomerController() : nullptr;
    if (!customer) return;
    if (customerInitPos) customer->transform().SetPosition(customerInitPos->Position());
    customer->customerManager = this;
    customer->gameObject().SetActive(true);
    customer->OnInit(data);

    // The customer is registered before any reserved unit reaches it, because
    // OnCustomerQuestCompleted ignores customers that are not in the dictionary.
    customerDictionary[position] = customer;
    customer->Enter(position->Position());

    // Units cleared in advance for this customer are handed over one by one, up to its need.
    for (const FoodRequirement& requirement : data.foodRequirements) {
        const FoodType food = requirement.foodType;
        // The entry is looked up anew each round because the erase below invalidates the iterator.
        // With five units reserved and three needed, three are handed over and two stay for later
        // customers.
        for (auto it = reservedFoodCounts.find(food); it != reservedFoodCounts.end() && customer->NeedsFoodType(food);
             it = reservedFoodCounts.find(food)) {
            if (--it->second <= 0) reservedFoodCounts.erase(it);
            customer->OnFoodCleared(food);
        }
    }
}

bool CustomerManager::TryServeOrReserveFood(FoodType foodType) {
    if (CustomerController* customer = GetCustomerForFood(foodType)) {
        customer->OnFoodCleared(foodType);
        return true;
    }
    // Reserves are capped by the total need of the queue, not tied to one customer. If two queued
    // customers need 2 and 3 units, the fifth unit is still accepted and the sixth returns false.
    int needed = 0;
    for (const CustomerData* queued : pendingCustomerQueue)
        for (const FoodRequirement& requirement : queued->foodRequirements)
            if (requirement.foodType == foodType) needed += requirement.requiredAmount;
    const int reserved = ReservedFoodCount(foodType);
    if (reserved < needed) {
        reservedFoodCounts[foodType] = reserved + 1;
        return true;
    }
    return false;
}

// Makes the same choice as TryServeOrReserveFood, so ask before serving: a served unit changes the
// progress and possibly the choice.
Velm::Vector3 CustomerManager::GetCustomerPositionForFood(FoodType foodType) const {
    if (const CustomerController* customer = GetCustomerForFood(foodType))
        return customer->GetFoodItemPosition(foodType);
    return {0, 0, 0};
}

CustomerController* CustomerManager::GetCustomerForFood(FoodType foodType) const {
    CustomerController* best = nullptr;
    // Starts below zero so that a customer who has received nothing yet can still be chosen.
    float bestProgress = -1;
    for (CustomerController* customer : PresentCustomers()) {
        if (!customer->NeedsFoodType(foodType)) continue;
        const float progress = customer->CheckQuestProgress();
        if (progress > bestProgress) {  // strictly higher: ties stay with the first position
            bestProgress = progress;
            best = customer;
        }
    }
    return best;
}

FoodType CustomerManager::GetMostUrgentNeededFoodType() const {
    const CustomerController* best = nullptr;
    float bestProgress = -1;
    for (const CustomerController* customer : PresentCustomers()) {
        if (customer->GetFirstNeededFoodType() == FoodType::None) continue;
        const float progress = customer->CheckQuestProgress();
        if (progress > bestProgress) {
            bestProgress = progress;
            best = customer;
        }
    }
    return best ? best->GetFirstNeededFoodType() : FoodType::None;
}

// Finds the position by its occupant. A customer that is no longer registered is ignored, so a
// repeated report neither spawns another customer nor completes the level again.
void CustomerManager::OnCustomerQuestCompleted(CustomerController* customer) {
    Velm::Transform* position = nullptr;
    for (const auto& [point, occupant] : customerDictionary)
        if (occupant == customer) position = point;
    if (!position) return;
    // Freed before the refill, so that the emptiness check below does not count the customer that
    // is leaving.
    customerDictionary.erase(position);

    if (!pendingCustomerQueue.empty()) {
        SpawnNextCustomer(position);
    } else if (customerDictionary.empty()) {
        if (IngameManager* session = IngameManager::Instance) session->CompletedLevel();
    }
}

CustomerController* CustomerManager::CustomerAt(const Velm::Transform* position) const {
    const auto it = customerDictionary.find(position);
    return it == customerDictionary.end() ? nullptr : it->second;
}

// Walks spawnPositions rather than the dictionary, whose order follows pointer values and would
// make ties unpredictable.
std::vector<CustomerController*> CustomerManager::PresentCustomers() const {
    std::vector<CustomerController*> present;
    for (const Velm::Transform* position : spawnPositions)
        if (CustomerController* customer = CustomerAt(position)) present.push_back(customer);
    return present;
}

// Uses find, so asking about a food without reserves gives 0 and adds no entry.
int CustomerManager::ReservedFoodCount(FoodType foodType) const {
    const auto it = reservedFoodCounts.find(foodType);
    return it == reservedFoodCounts.end() ? 0 : it->second;
}

}  // namespace Quillmoor
