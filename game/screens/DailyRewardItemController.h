#pragma once

#include "engine/core/Component.h"
#include "game/progress/DayType.h"

namespace Velm {
class GameObject;
}

namespace Velm::UI {
class RectTransform;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

class DailyRewardViewController;

// One day card of the daily reward calendar: its label and coins, the claimed mark, and for the
// day to be claimed next either the countdown or the claim button.
class DailyRewardItemController : public Velm::Component {
public:
    // Editor-supplied.
    Velm::UI::Text* rewardDayTxt = nullptr;
    Velm::UI::Text* rewardedCoinTxt = nullptr;
    Velm::UI::Text* countdownText = nullptr;
    Velm::UI::RectTransform* claimTarget = nullptr;  // where the coin flights start
    Velm::GameObject* claimButton = nullptr;
    Velm::GameObject* claimedPanel = nullptr;

    // Set by the screen that made the card: the screen and the card's place in the calendar.
    DailyRewardViewController* owner = nullptr;
    int dayIndex = 0;

    void OnSetup(DayType dayType, int rewardedCoins);
    // Shows the claimed mark when the card's day lies before the player's next day.
    void HandleClaimedPanel();
    // Seconds until the card's day may be claimed: above 0 shows the countdown, else the button.
    void TimeRemains(double seconds);
    // Neither countdown nor button (a card that is not the next to claim).
    void HideClaimControls();
    void OnClickClaimButton();

    bool Claimed() const;
    bool ClaimButtonShown() const;
    bool CountdownShown() const;

private:
    int shownSeconds_ = -1;  // the countdown's text, rewritten only when its second changes
};

}  // namespace Quillmoor
