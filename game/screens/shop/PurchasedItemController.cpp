/*
 * Shows a purchased reward's icon and runs a sequence that rewrites the amount each frame from the
 * time elapsed, ending on the exact amount.
 */
#include "game/screens/shop/PurchasedItemController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Quillmoor {

// An amount of 50 at t = 0.1 gives a share of 0.5 and "+25". The share stops at 1, so a long frame
// cannot show more than the reward.
std::string PurchasedItemController::CountText(int amount, float t) {
    const double share = std::min(static_cast<double>(t) / COUNT_TIME, 1.0);
    return "+" + std::to_string(static_cast<long long>(std::floor(static_cast<double>(amount) * share)));
}

void PurchasedItemController::OnInit(const OrvexSDK::ProductReward& reward) {
    if (productIcon) productIcon->SetSprite(reward.ProductIcon());
    StartSequence(CRCountUp(reward.Amount()));
}

Velm::Sequence PurchasedItemController::CRCountUp(int amount) {
    float t = 0;
    while (t < COUNT_TIME) {
        t += Velm::Time::DeltaTime();
        if (amountText) amountText->SetText(CountText(amount, t));
        co_await Velm::Wait::NextFrame();
    }
    if (amountText) amountText->SetText("+" + std::to_string(amount));
    Velm::Log::Info("shop_reward_counted amount=" + std::to_string(amount));
}

}  // namespace Quillmoor
