#pragma once

#include <vector>

#include "engine/core/Template.h"
#include "game/screens/BaseViewController.h"
#include "game/screens/CoinTextFollower.h"

namespace Velm::UI {
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

class CoinEffectController;
class CoinFlightManager;
class DailyRewardItemController;

// The daily reward calendar as a column of day cards. The next day to claim shows its countdown
// or, once due, its claim button; a claim pays its coins as coin flights into the coin display.
// The cards are made the first time the screen is shown and kept.
class DailyRewardViewController : public BaseViewController {
public:
    // Editor-supplied.
    Velm::UI::RectTransform* viewTransform = nullptr;
    Velm::UI::CanvasGroup* canvasGroup = nullptr;
    Velm::UI::RectTransform* itemsPanelTrans = nullptr;
    Velm::UI::RectTransform* totalCoinTarget = nullptr;
    Velm::UI::Text* totalCoinsText = nullptr;
    Velm::UI::RectTransform* closeButtonTrans = nullptr;
    Velm::Template dailyRewardItemTemplate;
    // The screen's coin flights, with their pool, into totalCoinTarget.
    CoinFlightManager* coinFlights = nullptr;
    // The cards sit in rows of this many, centred in the card container, this far apart.
    int itemsPerRow = 3;
    Velm::Vector2 itemSpacing{30, 30};

    // The cards keep their size while the safe area frame is as large as the reference screen
    // and shrink with it when a notch or a narrow screen leaves less.
    Velm::Vector2 referenceSize{1080, 1920};

    std::vector<DailyRewardItemController*> listDailyRewardItemController;
    int currentDailyReward = 0;

    void OnShow() override;
    void OnClose() override;
    void UpdateClaimedPanelOfAllItems();
    // Flights of coinAmount coins from initTrans into the coin display; nothing for 0 or less.
    void CreateCoinEffect(int coinAmount, Velm::UI::RectTransform* initTrans);
    CoinEffectController* GetCoinEffectController();
    void OnClickCloseButton();
    bool OnBackKey() override;

    // A card's claim: paid only for the next day to claim, and only when it is due.
    bool ClaimFrom(DailyRewardItemController& item);
    int FlightsUnderWay() const;

protected:
    void Update() override;
    void OnDestroy() override;
    void OnSafeAreaFitted() override;

private:
    void PlaceItems();
    void Unsubscribe();

    CoinTextFollower coins_;
    int restartSubscription_ = -1;
};

}  // namespace Quillmoor
