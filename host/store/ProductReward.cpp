/*
 * Fills in a reward and derives its item id from its type. Coins need a special case, because
 * their enum value is 0 but their id is "1".
 */
#include "host/store/ProductReward.h"

#include <string>

namespace OrvexSDK {

ProductReward::ProductReward(int coins, std::shared_ptr<Velm::Sprite> icon)
    : rewardType(OrvexSDK::RewardType::Coins), amount(coins), itemID("1"), productIcon(std::move(icon)) {}

// Hammer has the value 3, so its id becomes "3".
ProductReward::ProductReward(OrvexSDK::RewardType type, int count, std::shared_ptr<Velm::Sprite> icon)
    : rewardType(type),
      amount(count),
      itemID(type == OrvexSDK::RewardType::Coins ? "1" : std::to_string(static_cast<int>(type))),
      productIcon(std::move(icon)) {}

}  // namespace OrvexSDK
