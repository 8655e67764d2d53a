#pragma once

#include "engine/core/Component.h"
#include "host/store/ProductReward.h"

namespace Velm::UI {
class Image;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

// One reward line on a product card that grants more than coins: its icon and "x" and the amount.
class IAPRewardItemController : public Velm::Component {
public:
    // Editor-supplied.
    Velm::UI::Image* itemIcon = nullptr;
    Velm::UI::Text* amountText = nullptr;

    void OnInit(const OrvexSDK::ProductReward& reward);
};

}  // namespace Quillmoor
