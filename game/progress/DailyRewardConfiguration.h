#pragma once

#include "game/progress/DayType.h"

namespace Quillmoor {

// One day of the daily reward calendar (editor-supplied).
struct DailyRewardConfiguration {
    Quillmoor::DayType dayType = Quillmoor::DayType::DAY_1;
    int coinAmount = 0;

    Quillmoor::DayType DayType() const { return dayType; }
    int CoinAmount() const { return coinAmount; }
};

}  // namespace Quillmoor
