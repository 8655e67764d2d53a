#pragma once

#include <cstdint>

namespace OrvexSDK {

// What a store product or a daily reward grants; the values are the reward item ids ("1" is the
// coins' item id but Coins is 0).
enum class RewardType : std::int32_t {
    Coins = 0,
    Swap = 2,
    Hammer = 3,
    Cooler = 4,
    Disruptor = 5,
    Basket = 6,
};

}  // namespace OrvexSDK
