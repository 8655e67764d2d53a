/*
 * Edits a customer's order list; adding the same food twice keeps two entries, and an index
 * outside it is ignored.
 */
#include "game/rules/CustomerData.h"

namespace Quillmoor {

void CustomerData::AddFoodRequirement(FoodType food, int amount) { foodRequirements.push_back({food, amount}); }

void CustomerData::RemoveFoodRequirement(int index) {
    if (index < 0 || index >= static_cast<int>(foodRequirements.size())) return;
    foodRequirements.erase(foodRequirements.begin() + index);
}

}  // namespace Quillmoor
