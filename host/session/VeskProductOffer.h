#pragma once

#include <string>

namespace OrvexSDK {

// What the player chose to buy: the product and the coins it was offered with.
struct VeskProductOffer {
    std::string productId;
    int coins = 0;
};

}  // namespace OrvexSDK
