/*
 * Checks a level's numbers against fixed limits and describes each problem in words. One Checker
 * writes into the list that is returned, so a single pass reports many problems and an empty list
 * means none were found. The authoring check starts from the play check and adds questions about
 * the grid, the spawn weights and the orders. LevelLoader refuses to load a numbered level while
 * the play list is not empty.
 */
#include "game/rules/LevelValidator.h"

#include <cmath>
#include <cstdio>

#include "game/rules/LevelData.h"

namespace Quillmoor {

namespace {

// The %g form drops trailing zeros, so 100 prints as "100" and 0.5 as "0.5". It keeps six
// significant digits, which fits the buffer easily.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Holds a reference to the caller's list, which must outlive it.
class Checker {
public:
    explicit Checker(std::vector<std::string>& problems) : problems_(problems) {}

    // Both limits are allowed values. The wide type takes container sizes as well as int fields.
    void Int(const std::string& member, long long value, long long low, long long high) {
        if (value < low || value > high)
            problems_.push_back(member + " must be from " + std::to_string(low) + " to " + std::to_string(high) +
                                ", found " + std::to_string(value));
    }
    // From `low` (exclusive when `aboveLow`) to `high`; never a NaN or an infinity.
    void Float(const std::string& member, float value, float low, float high, bool aboveLow = false) {
        // With aboveLow a total time of 0 fails as "must be above 0 and at most ...", while a
        // plain lower limit of 0 accepts it.
        const bool inRange = std::isfinite(value) && (aboveLow ? value > low : value >= low) && value <= high;
        if (!inRange)
            problems_.push_back(member + " must be " + (aboveLow ? "above " : "from ") + Number(low) +
                                (aboveLow ? " and at most " : " to ") + Number(high) + ", found " + Number(value));
    }
    void Add(std::string problem) { problems_.push_back(std::move(problem)); }

private:
    std::vector<std::string>& problems_;
};

std::string At(const std::string& array, std::size_t i) { return array + "[" + std::to_string(i) + "]"; }

}  // namespace

// Goes through the whole record without stopping at the first problem. Member names are spelled as
// in the JSON record, so a message leads to the place to edit.
std::vector<std::string> LevelValidator::PlayProblems(const LevelData& l) {
    std::vector<std::string> problems;
    Checker c(problems);
    c.Int("levelNumber", l.levelNumber, 1, MAX_LEVEL_NUMBER);
    c.Int("gridData.gridWidth", l.gridData.gridWidth, 1, MAX_GRID_WIDTH);
    c.Int("gridData.gridHeight", l.gridData.gridHeight, 1, MAX_GRID_HEIGHT);
    // Only the first bad cell is reported, so one mistake repeated over a large grid gives one
    // line.
    for (std::size_t i = 0; i < l.gridData.decayCount.size(); ++i)
        if (l.gridData.decayCount[i] < 0 || l.gridData.decayCount[i] > MAX_DECAY_COUNT) {
            c.Int(At("gridData.decayCount", i), l.gridData.decayCount[i], 0, MAX_DECAY_COUNT);
            break;
        }
    // Written as a negated range test so that NaN, for which every comparison is false, counts as
    // bad as well.
    for (std::size_t i = 0; i < l.gridData.bombTime.size(); ++i)
        if (!(l.gridData.bombTime[i] >= 0 && l.gridData.bombTime[i] <= MAX_SECONDS)) {
            c.Float(At("gridData.bombTime", i), l.gridData.bombTime[i], 0, MAX_SECONDS);
            break;
        }
    for (std::size_t i = 0; i < l.availableFoods.size(); ++i)
        c.Float(At("availableFoods", i) + ".spawnWeight", l.availableFoods[i].spawnWeight, 0, MAX_SPAWN_WEIGHT);
    for (std::size_t i = 0; i < l.availableFoodStates.size(); ++i)
        c.Float(At("availableFoodStates", i) + ".spawnWeight", l.availableFoodStates[i].spawnWeight, 0, MAX_SPAWN_WEIGHT);

    if (l.customers.empty()) c.Add("customers: the level has no customers, so it can never be won");
    // The lower limit drops to 0 for an empty list, because the line above has already reported
    // it.
    c.Int("the number of customers", static_cast<long long>(l.customers.size()), l.customers.empty() ? 0 : 1, MAX_CUSTOMERS);
    // Customers beyond the limit are not examined one by one; the count check has reported the
    // excess. The order entries below are capped in the same way.
    for (std::size_t i = 0; i < l.customers.size() && i < static_cast<std::size_t>(MAX_CUSTOMERS); ++i) {
        const CustomerData& customer = l.customers[i];
        const std::string path = At("customers", i);
        c.Int(path + ": the number of order entries", static_cast<long long>(customer.foodRequirements.size()), 1,
              MAX_ORDER_ENTRIES);
        for (std::size_t k = 0; k < customer.foodRequirements.size() && k < static_cast<std::size_t>(MAX_ORDER_ENTRIES); ++k)
            c.Int(At(path + ".foodRequirements", k) + ".requiredAmount", customer.foodRequirements[k].requiredAmount, 1,
                  MAX_REQUIRED_AMOUNT);
        c.Int(path + ".questCompletionReward", customer.questCompletionReward, 0, MAX_COINS);
        // The last argument excludes 0: a customer must have some time.
        c.Float(path + ".timeLimit", customer.timeLimit, 0, MAX_SECONDS, true);
    }
    for (std::size_t i = 0; i < l.powerUps.size(); ++i) {
        c.Int(At("powerUps", i) + ".cost", l.powerUps[i].cost, 0, MAX_COINS);
        c.Int(At("powerUps", i) + ".unlockLevel", l.powerUps[i].unlockLevel, 1, MAX_LEVEL_NUMBER);
    }
    c.Int("clicksToSpawnRow", l.clicksToSpawnRow, 1, MAX_CLICKS_TO_SPAWN_ROW);
    c.Int("coinReward", l.coinReward, 0, MAX_COINS);
    c.Float("totalLevelTime", l.totalLevelTime, 0, MAX_SECONDS, true);
    // Each percentage is held to 0 to 100 on its own.
    c.Float("oneStarPercent", l.oneStarPercent, 0, 100);
    c.Float("twoStarPercent", l.twoStarPercent, 0, 100);
    c.Float("threeStarPercent", l.threeStarPercent, 0, 100);
    // The authoring ranges are checked as well, so a value out of bounds here also keeps the level
    // from loading for play.
    c.Int("minFoodAmount", l.minFoodAmount, 0, MAX_REQUIRED_AMOUNT);
    c.Int("maxFoodAmount", l.maxFoodAmount, 0, MAX_REQUIRED_AMOUNT);
    c.Float("minDemandTime", l.minDemandTime, 0, MAX_SECONDS);
    c.Float("maxDemandTime", l.maxDemandTime, 0, MAX_SECONDS);
    c.Int("minCoinPayout", l.minCoinPayout, 0, MAX_COINS);
    c.Int("maxCoinPayout", l.maxCoinPayout, 0, MAX_COINS);
    c.Int("minDecayCount", l.minDecayCount, 0, MAX_DECAY_COUNT);
    c.Int("maxDecayCount", l.maxDecayCount, 0, MAX_DECAY_COUNT);
    c.Float("minBombTime", l.minBombTime, 0, MAX_SECONDS);
    c.Float("maxBombTime", l.maxBombTime, 0, MAX_SECONDS);
    return problems;
}

// The play problems come first in the list. These additions do not stop a level from loading.
std::vector<std::string> LevelValidator::AuthoringProblems(const LevelData& level) {
    std::vector<std::string> problems = PlayProblems(level);
    if (!level.IsGridFilled()) problems.push_back("the grid holds no food");
    if (!level.IsValidFoodDistribution()) problems.push_back("availableFoods is empty or its weights add up to 0");
    std::string message;
    // A level without customers is skipped, as PlayProblems has already said so. Otherwise the
    // order check adds at most one line, its first finding.
    if (!level.customers.empty() && !level.ValidateCustomerOrders(message)) problems.push_back(message);
    return problems;
}

// Two problems give "a; b", one stands alone, and an empty list gives an empty text.
std::string LevelValidator::Join(const std::vector<std::string>& problems) {
    std::string text;
    for (std::size_t i = 0; i < problems.size(); ++i) text += (i ? "; " : "") + problems[i];
    return text;
}

}  // namespace Quillmoor
