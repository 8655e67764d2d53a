#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace OrvexSDK {

// The rewards of a completed purchase: the pack's coins, plus the extra items the host reports
// with it ("rewardJson"), added to the player record's six reward counters.
class VeskRewards {
public:
    // Item id ("1" to "6") to count, in id order.
    using Items = std::map<std::string, std::int64_t>;
    // The record's counters by item id: [0] TotalCoins ("1"), [1] CurrentSwapCount ("2"), then
    // hammer, cooler, disruptor, basket.
    using Counters = std::array<int, 6>;

    // The pack's coins (when above 0) and the extras read from `rewardJson`. The extras add to the
    // pack's coins; bad entries are logged and skipped, and so is text that is not JSON.
    static Items Read(int coins, const std::string& rewardJson);

    // Adds the rewards to the counters. False, with the counters unchanged, when there is nothing
    // to add or a counter would pass 2147483647.
    static bool Grant(int coins, const std::string& rewardJson, Counters& counters);
    static bool Add(const Items& items, Counters& counters);
};

}  // namespace OrvexSDK
