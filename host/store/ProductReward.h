#pragma once

#include <memory>
#include <string>

#include "host/store/RewardType.h"

namespace Velm {
class Sprite;
}

namespace OrvexSDK {

// One reward of a store product: so many of an item, with the picture the shop shows for it.
class ProductReward {
public:
    // A pack's coins: item "1".
    ProductReward(int coins, std::shared_ptr<Velm::Sprite> icon);
    // So many of any reward item; its id is the type's ("1" for coins).
    ProductReward(OrvexSDK::RewardType type, int amount, std::shared_ptr<Velm::Sprite> icon);

    OrvexSDK::RewardType RewardType() const { return rewardType; }
    int Amount() const { return amount; }
    const std::string& ItemID() const { return itemID; }
    const std::shared_ptr<Velm::Sprite>& ProductIcon() const { return productIcon; }

private:
    OrvexSDK::RewardType rewardType;
    int amount;
    std::string itemID;
    std::shared_ptr<Velm::Sprite> productIcon;
};

}  // namespace OrvexSDK
