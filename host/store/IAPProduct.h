#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/store/IAPProductType.h"
#include "host/store/ProductReward.h"

namespace OrvexSDK {

// A product of the store catalogue. Products are shared and never changed once made, so a card
// or a purchase that holds one keeps it whole while a newer catalogue replaces the list.
class IAPProduct {
public:
    // A consumable coin pack; `price` is the catalogue's price text without the dollar sign.
    IAPProduct(std::string id, std::string title, const std::string& price, int coins, std::shared_ptr<Velm::Sprite> icon);
    // Any product with its rewards, such as a non-consumable one that is bought once for good. The
    // catalogue only sells coin packs; such products are made in code.
    IAPProduct(std::string id, std::string title, const std::string& price, OrvexSDK::IAPProductType type,
               std::vector<ProductReward> productRewards);

    const std::string& ProductName() const { return productName; }
    const std::string& ProductID() const { return productID; }
    // "$" and the price text: "$4.99".
    const std::string& UsdPrice() const { return usdPrice; }
    OrvexSDK::IAPProductType ProductType() const { return productType; }
    const std::vector<ProductReward>& Rewards() const { return rewards; }
    // The pack's coins: the sum of its coin rewards.
    int Coins() const;

private:
    std::string productName;
    std::string productID;
    std::string usdPrice;
    OrvexSDK::IAPProductType productType = OrvexSDK::IAPProductType::Consumable;
    std::vector<ProductReward> rewards;
};

using IAPProductRef = std::shared_ptr<const IAPProduct>;

}  // namespace OrvexSDK
