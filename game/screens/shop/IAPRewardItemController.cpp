/*
 * Fills one reward line from a store reward, showing the amount as "x5" for 5 and the icon, and
 * skips whichever widget is not set.
 */
#include "game/screens/shop/IAPRewardItemController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Quillmoor {

void IAPRewardItemController::OnInit(const OrvexSDK::ProductReward& reward) {
    if (amountText) {
        amountText->gameObject().SetActive(true);
        amountText->SetText("x" + std::to_string(reward.Amount()));
    }
    if (itemIcon) itemIcon->SetSprite(reward.ProductIcon());
}

}  // namespace Quillmoor
