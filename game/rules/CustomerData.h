#pragma once

#include <vector>

#include "game/rules/FoodType.h"

namespace Quillmoor {

// One unit of an order is one cleared triple of the food: a requirement of n takes 3 * n pieces.
struct FoodRequirement {
    FoodType foodType = FoodType::None;
    int requiredAmount = 1;
};

// One customer of a level, in arrival order.
class CustomerData {
public:
    std::vector<FoodRequirement> foodRequirements;
    int questCompletionReward = 20;
    float timeLimit = 60.0f;

    void AddFoodRequirement(FoodType food, int amount);
    void RemoveFoodRequirement(int index);
};

}  // namespace Quillmoor
