/*
 * Derives figures and checks from one level record, and finds the last level of an unbroken run.
 * Sums and shares are worked out anew on each call from the record's public vectors. The spawn
 * shares rest on the weight totals, and the order check sets pieces counted in the grid against
 * pieces summed over the customers.
 */
#include "game/rules/LevelData.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"

namespace Quillmoor {

// A gap ends the count: with levels 1, 2 and 4 present the answer is 2, and without Level_1 it is
// 0.
int LevelData::LastPlayableLevel() {
    // Kept per resource root: a run has one root; tools and tests that switch roots get the
    // answer for the root they use.
    static std::optional<std::filesystem::path> cachedRoot;
    static int cached = 0;
    Velm::Resources& resources = Velm::Engine::Current().GetResources();
    if (cachedRoot && *cachedRoot == resources.Root()) return cached;
    const std::vector<std::string> names = resources.List("Levels");
    const std::set<std::string> present(names.begin(), names.end());
    int n = 0;
    while (present.count("Level_" + std::to_string(n + 1))) ++n;
    cachedRoot = resources.Root();
    cached = n;
    return n;
}

// With 180 seconds and 30, 60 and 90 percent the thresholds are 54, 108 and 162 seconds. A count
// of 0 is treated as 1, a count of 5 as 3.
float LevelData::GetStarTimeThreshold(int starCount) const {
    starCount = std::clamp(starCount, 1, 3);
    const float percent = starCount == 1 ? oneStarPercent : starCount == 2 ? twoStarPercent : threeStarPercent;
    return totalLevelTime * (percent / 100.0f);
}

bool LevelData::IsValidFoodDistribution() const {
    if (availableFoods.empty()) return false;
    return GetTotalFoodWeight() > 0;
}

float LevelData::GetTotalFoodWeight() const {
    float sum = 0;
    for (const auto& f : availableFoods) sum += f.spawnWeight;
    return sum;
}

float LevelData::GetTotalFoodStateWeight() const {
    float sum = 0;
    for (const auto& s : availableFoodStates) sum += s.spawnWeight;
    return sum;
}

// Weights of 100 and 300 give 25 and 75 percent. The test of the total comes first because it is
// the divisor; a food that is not listed gives 0.
float LevelData::GetActualSpawnPercentage(FoodType foodType) const {
    if (availableFoods.empty()) return 0;
    const float total = GetTotalFoodWeight();
    if (total <= 0) return 0;
    for (const auto& f : availableFoods)
        if (f.foodType == foodType) return f.spawnWeight / total * 100.0f;
    return 0;
}

float LevelData::GetActualStateSpawnPercentage(FoodState foodState) const {
    if (availableFoodStates.empty()) return 0;
    const float total = GetTotalFoodStateWeight();
    if (total <= 0) return 0;
    for (const auto& s : availableFoodStates)
        if (s.foodState == foodState) return s.spawnWeight / total * 100.0f;
    return 0;
}

bool LevelData::IsGridFilled() const {
    if (!gridData.IsInitialized()) return false;
    return gridData.GetTotalFoodCount() > 0;
}

int LevelData::GetFoodCountInGrid(FoodType foodType) const {
    if (!gridData.IsInitialized()) return 0;
    return static_cast<int>(std::count(gridData.grid.begin(), gridData.grid.end(), foodType));
}

// An order amount counts groups of three pieces, so an amount of 2 adds 6. The upper limit is
// applied at each step, the lower one once at the end.
int LevelData::GetFoodOrderedByCustomers(FoodType foodType) const {
    // Summed wide and held at the int range: a wrapped sum would read as a small order.
    long long pieces = 0;
    for (const auto& customer : customers)
        for (const auto& r : customer.foodRequirements)
            if (r.foodType == foodType) pieces = std::min<long long>(pieces + 3LL * r.requiredAmount, std::numeric_limits<int>::max());
    return static_cast<int>(std::max<long long>(pieces, std::numeric_limits<int>::min()));
}

// Stops at the first problem, and shortages are looked for before empty orders. A grid that is not
// initialized counts as 0 pieces, so any positive order then fails. On success the message is left
// empty.
bool LevelData::ValidateCustomerOrders(std::string& errorMessage) const {
    errorMessage.clear();
    if (customers.empty()) {
        errorMessage = "No customers defined";
        return false;
    }
    for (int t = 0; t < FoodTypeCount; ++t) {
        const auto type = static_cast<FoodType>(t);
        const int have = GetFoodCountInGrid(type);
        const int need = GetFoodOrderedByCustomers(type);
        if (have < need) {
            errorMessage = std::string(FoodTypeName(type)) + ": Ordered " + std::to_string(need) + " but only " +
                           std::to_string(have) + " in grid!";
            return false;
        }
    }
    for (std::size_t i = 0; i < customers.size(); ++i) {
        if (customers[i].foodRequirements.empty()) {
            errorMessage = "Customer " + std::to_string(i + 1) + " has no orders!";
            return false;
        }
    }
    return true;
}

// Fills only an empty list, so authored boosters are kept. The numbers are cost, then unlock
// level: Hammer costs 25 and unlocks at level 15.
void LevelData::InitializeDefaultPowerUps() {
    if (!powerUps.empty()) return;
    powerUps = {
        {PowerUpType::Swap, 15, 1},       {PowerUpType::Hammer, 25, 15}, {PowerUpType::Cooler, 50, 30},
        {PowerUpType::Disruptor, 70, 45}, {PowerUpType::Basket, 100, 60},
    };
}

}  // namespace Quillmoor
