#pragma once

#include <vector>

#include "game/progress/DailyRewardConfiguration.h"

namespace Velm {
class Transform;
}

namespace Quillmoor {

class CoinManager;
class DailyRewardManager;

// The editor values of the coin and daily reward managers.
struct ProgressServicesSettings {
    int initialCoins = 500;
    std::vector<DailyRewardConfiguration> calendar{
        {DayType::DAY_1, 50},  {DayType::DAY_2, 75},  {DayType::DAY_3, 100}, {DayType::DAY_4, 150},
        {DayType::DAY_5, 200}, {DayType::DAY_6, 250}, {DayType::DAY_7, 500},
    };
};

struct ProgressManagers {
    CoinManager* coins = nullptr;
    DailyRewardManager* rewards = nullptr;
};

// The coin manager and the daily reward manager, each on a child of `parent` (the services
// holder).
ProgressManagers AddProgressManagers(Velm::Transform& parent, const ProgressServicesSettings& settings = {});
// For a scene started without the services holder: makes the two managers when they do not exist
// yet, on an object that survives scene loads, so that every later scene reaches the same two.
void EnsureProgressServices(const ProgressServicesSettings& settings = {});

}  // namespace Quillmoor
