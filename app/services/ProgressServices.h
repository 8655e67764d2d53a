#pragma once

#include <vector>

#include "game/progress/DailyRewardConfiguration.h"

namespace Quillmoor {

// The editor values of the coin and daily reward managers.
struct ProgressServicesSettings {
    int initialCoins = 500;
    std::vector<DailyRewardConfiguration> calendar{
        {DayType::DAY_1, 50},  {DayType::DAY_2, 75},  {DayType::DAY_3, 100}, {DayType::DAY_4, 150},
        {DayType::DAY_5, 200}, {DayType::DAY_6, 250}, {DayType::DAY_7, 500},
    };
};

// Makes the coin manager and the daily reward manager when they do not exist yet, on one object
// that survives scene loads, so that every scene reaches the same two for the whole run.
void EnsureProgressServices(const ProgressServicesSettings& settings = {});

}  // namespace Quillmoor
