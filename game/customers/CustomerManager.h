#pragma once

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/rules/CustomerData.h"
#include "game/rules/FoodType.h"

namespace Velm {
class Transform;
}

namespace Quillmoor {

class CustomerController;
class LevelData;

// The level's customers: who stands at the two serving positions, who waits in the queue, and
// where each cleared triple goes. Whenever it walks over the present customers it visits the one
// at the first serving position before the one at the second; that order decides ties.
class CustomerManager : public Velm::Component {
public:
    // Scene points, set by the scene; a serving position that is not set is left out.
    Velm::Transform* customerInitPos = nullptr;
    Velm::Transform* customerExitPos = nullptr;
    Velm::Transform* customerFirstPos = nullptr;
    Velm::Transform* customerSecondPos = nullptr;

    Velm::Transform* CustomerExit() const { return customerExitPos; }

    // Fills the queue from the level's customers and the free serving positions from the queue.
    void OnInit(const LevelData& levelData);
    // One cleared triple: true when it went to a present customer or was reserved for a queued one.
    bool TryServeOrReserveFood(FoodType foodType);
    // Where the triple should fly; the origin when no present customer needs the food.
    Velm::Vector3 GetCustomerPositionForFood(FoodType foodType) const;
    // The present customer that needs the food and is closest to completion, first position on ties.
    CustomerController* GetCustomerForFood(FoodType foodType) const;
    FoodType GetMostUrgentNeededFoodType() const;
    // A served customer has started to walk off.
    void OnCustomerQuestCompleted(CustomerController* customer);
    void SpawnNextCustomer(Velm::Transform* position);

    // State for the screens, tools and tests.
    const std::vector<Velm::Transform*>& SpawnPositions() const { return spawnPositions; }
    CustomerController* CustomerAt(const Velm::Transform* position) const;
    // Present customers in visiting order.
    std::vector<CustomerController*> PresentCustomers() const;
    std::size_t PendingCustomerCount() const { return pendingCustomerQueue.size(); }
    int ReservedFoodCount(FoodType foodType) const;

private:
    std::map<Velm::Transform*, CustomerController*, std::less<>> customerDictionary;
    std::deque<const CustomerData*> pendingCustomerQueue;
    std::map<FoodType, int> reservedFoodCounts;
    std::vector<Velm::Transform*> spawnPositions;
};

}  // namespace Quillmoor
