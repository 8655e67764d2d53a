#pragma once

#include <cstdint>

namespace Quillmoor {

// What a store product grants. The value 1 is not used.
enum class RewardType : std::int32_t {
    Coins = 0,
    Swap = 2,
    Hammer = 3,
    Cooler = 4,
    Disruptor = 5,
    Basket = 6,
};

}  // namespace Quillmoor
