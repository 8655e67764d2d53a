#pragma once

#include <string>
#include <vector>

#include "game/rules/CustomerData.h"
#include "game/rules/FoodState.h"
#include "game/rules/FoodType.h"
#include "game/rules/GridData.h"
#include "game/rules/PowerUpType.h"

namespace Quillmoor {

struct FoodSpawnData {
    FoodType foodType = FoodType::None;
    float spawnWeight = 100.0f;
    FoodSpawnData() = default;
    FoodSpawnData(FoodType type, float weight) : foodType(type), spawnWeight(weight) {}
};

struct FoodStateData {
    FoodState foodState = FoodState::Normal;
    float spawnWeight = 100.0f;
    FoodStateData() = default;
    FoodStateData(FoodState s, float weight) : foodState(s), spawnWeight(weight) {}
};

struct PowerUpData {
    PowerUpType powerUpType = PowerUpType::Hammer;
    int cost = 25;
    int unlockLevel = 1;
    PowerUpData() = default;
    PowerUpData(PowerUpType type, int c, int unlock) : powerUpType(type), cost(c), unlockLevel(unlock) {}
};

// One authored level: the layout that feeds the board, the customers, the boosters and the
// session's numbers. Read-only during play.
class LevelData {
public:
    int levelNumber = 1;
    GridData gridData;
    std::vector<FoodSpawnData> availableFoods;
    std::vector<FoodStateData> availableFoodStates;
    std::vector<CustomerData> customers;
    std::vector<PowerUpData> powerUps;
    int clicksToSpawnRow = 6;
    int coinReward = 10;
    float totalLevelTime = 180.0f;
    float oneStarPercent = 30.0f;
    float twoStarPercent = 60.0f;
    float threeStarPercent = 90.0f;
    // Authoring ranges, kept with the level; play does not read them.
    int minFoodAmount = 1;
    int maxFoodAmount = 3;
    float minDemandTime = 30.0f;
    float maxDemandTime = 120.0f;
    int minCoinPayout = 200;
    int maxCoinPayout = 800;
    int minDecayCount = 5;
    int maxDecayCount = 8;
    float minBombTime = 30.0f;
    float maxBombTime = 50.0f;

    // The asset's own name ("Level_3"), set by whoever loaded it; not part of the stored record.
    std::string name;

    // The highest n for which the levels 1 ... n all exist in the "Levels" collection; worked out
    // once for the resource root in use and kept.
    static int LastPlayableLevel();

    // Time left, in seconds, at or above which a win earns starCount (clamped to 1 ... 3) stars.
    float GetStarTimeThreshold(int starCount) const;

    // Authoring operations.
    bool IsValidFoodDistribution() const;
    float GetActualSpawnPercentage(FoodType foodType) const;
    float GetTotalFoodWeight() const;
    float GetTotalFoodStateWeight() const;
    float GetActualStateSpawnPercentage(FoodState foodState) const;
    bool IsGridFilled() const;
    int GetFoodCountInGrid(FoodType foodType) const;
    int GetFoodOrderedByCustomers(FoodType foodType) const;
    bool ValidateCustomerOrders(std::string& errorMessage) const;
    void InitializeDefaultPowerUps();
};

}  // namespace Quillmoor
