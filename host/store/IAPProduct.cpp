/*
 * Builds store products and adds up the coins they grant. One constructor makes a consumable pack
 * with a single coin reward; the other takes type and rewards as given, so the coin rewards may be
 * none or several.
 */
#include "host/store/IAPProduct.h"

#include <cstdint>
#include <limits>

namespace OrvexSDK {

IAPProduct::IAPProduct(std::string id, std::string title, const std::string& price, int coins,
                       std::shared_ptr<Velm::Sprite> icon)
    : productName(std::move(title)), productID(std::move(id)), usdPrice("$" + price) {
    rewards.emplace_back(coins, std::move(icon));
}

IAPProduct::IAPProduct(std::string id, std::string title, const std::string& price, OrvexSDK::IAPProductType type,
                       std::vector<ProductReward> productRewards)
    : productName(std::move(title)),
      productID(std::move(id)),
      usdPrice("$" + price),
      productType(type),
      rewards(std::move(productRewards)) {}

int IAPProduct::Coins() const {
    // Summed in 64 bits, then capped: rewards of 2147483647 and 1 give 2147483647 instead of
    // overflowing.
    std::int64_t sum = 0;
    for (const ProductReward& reward : rewards)
        if (reward.RewardType() == OrvexSDK::RewardType::Coins) sum += reward.Amount();
    return static_cast<int>(std::min<std::int64_t>(sum, std::numeric_limits<int>::max()));
}

}  // namespace OrvexSDK
