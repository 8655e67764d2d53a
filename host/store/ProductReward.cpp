#include "host/store/ProductReward.h"

namespace OrvexSDK {

ProductReward::ProductReward(int coins, std::shared_ptr<Velm::Sprite> icon)
    : rewardType(OrvexSDK::RewardType::Coins), amount(coins), itemID("1"), productIcon(std::move(icon)) {}

}  // namespace OrvexSDK
