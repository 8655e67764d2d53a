#pragma once

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "host/store/ProductReward.h"

namespace Velm::UI {
class Image;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

// One line of the purchase confirmation: the reward's icon and its amount counting up from 0.
class PurchasedItemController : public Velm::Component {
public:
    static constexpr float COUNT_TIME = 0.2f;

    // Editor-supplied.
    Velm::UI::Image* productIcon = nullptr;
    Velm::UI::Text* amountText = nullptr;

    void OnInit(const OrvexSDK::ProductReward& reward);
    // "+" and the whole part of amount × min(t / COUNT_TIME, 1).
    static std::string CountText(int amount, float t);

private:
    Velm::Sequence CRCountUp(int amount);
};

}  // namespace Quillmoor
