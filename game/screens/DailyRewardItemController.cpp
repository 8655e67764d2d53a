/*
 * Draws one day card and passes its claim on. The owning screen sets the card up, then keeps
 * sending the remaining seconds to TimeRemains, which swaps between countdown and claim button.
 * The card decides nothing about payment: a tap goes to the owner, which checks the day and the
 * time itself.
 */
#include "game/screens/DailyRewardItemController.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/common/Utilities.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/screens/BaseViewController.h"
#include "game/screens/DailyRewardViewController.h"

namespace Quillmoor {

void DailyRewardItemController::OnSetup(DayType dayType, int rewardedCoins) {
    // Day values count from 0, so value 0 reads "DAY 1".
    if (rewardDayTxt) rewardDayTxt->SetText("DAY " + std::to_string(static_cast<int>(dayType) + 1));
    if (rewardedCoinTxt) rewardedCoinTxt->SetText(std::to_string(rewardedCoins));
    HideClaimControls();
}

void DailyRewardItemController::HandleClaimedPanel() {
    // The comparison is strict: at reward index 2, cards 0 and 1 are marked and card 2 is still
    // open.
    if (claimedPanel) claimedPanel->SetActive(dayIndex < PlayerDataHandler::GetCurrentRewardIndex());
}

void DailyRewardItemController::TimeRemains(double seconds) {
    if (seconds > 0) {
        if (claimButton && claimButton->ActiveSelf()) claimButton->SetActive(false);
        if (countdownText) {
            if (!countdownText->gameObject().ActiveSelf()) countdownText->gameObject().SetActive(true);
            // Calls come every frame, so the text is rewritten only when the whole second changes:
            // 59.9 and 59.1 both give 59.
            const int whole = static_cast<int>(std::floor(seconds));
            if (whole != shownSeconds_) {
                shownSeconds_ = whole;
                countdownText->SetText(Utilities::SecondsToTimeFormat(seconds));
            }
        }
        return;
    }
    if (countdownText && countdownText->gameObject().ActiveSelf()) countdownText->gameObject().SetActive(false);
    // No floored positive time equals -1, so the next countdown is sure to write its text.
    shownSeconds_ = -1;
    if (claimButton && !claimButton->ActiveSelf()) claimButton->SetActive(true);
}

void DailyRewardItemController::HideClaimControls() {
    if (countdownText) countdownText->gameObject().SetActive(false);
    if (claimButton) claimButton->SetActive(false);
    shownSeconds_ = -1;
}

void DailyRewardItemController::OnClickClaimButton() {
    BaseViewController::PlayButtonSound();
    // Only the next day, and only once it is due: a stale button claims nothing.
    if (owner) owner->ClaimFrom(*this);
}

bool DailyRewardItemController::Claimed() const { return claimedPanel && claimedPanel->ActiveSelf(); }
bool DailyRewardItemController::ClaimButtonShown() const { return claimButton && claimButton->ActiveSelf(); }
bool DailyRewardItemController::CountdownShown() const { return countdownText && countdownText->gameObject().ActiveSelf(); }

}  // namespace Quillmoor
