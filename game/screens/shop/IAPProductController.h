#pragma once

#include "engine/core/Component.h"
#include "game/pools/ObjectPool.h"
#include "host/store/IAPProduct.h"

namespace Velm::UI {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

class IAPRewardItemController;

// One product card of the shop: title, amount, price and the buy button, which is usable exactly
// while a purchase can start. The card holds its product, so a newer catalogue never pulls it
// away under a pressed button.
class IAPProductController : public Velm::Component {
public:
    // Editor-supplied.
    Velm::UI::Text* productNameText = nullptr;
    Velm::UI::Text* productPriceText = nullptr;
    Velm::UI::Button* purchaseButton = nullptr;
    Velm::UI::Text* coinProductAmount = nullptr;
    Velm::UI::Image* coinProductIcon = nullptr;
    Velm::UI::RectTransform* coinProductPanel = nullptr;
    Velm::UI::RectTransform* rewardProductPanel = nullptr;
    ObjectPool<IAPRewardItemController> listIAPRewardItem;

    const OrvexSDK::IAPProductRef& Product() const { return product; }

    void OnInit(OrvexSDK::IAPProductRef iAPProduct);
    void RefreshPurchaseOptions();
    void OnClickPurchaseButton();

private:
    OrvexSDK::IAPProductRef product;
};

}  // namespace Quillmoor
