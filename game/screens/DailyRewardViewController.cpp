/*
 * Shows the reward calendar and pays its claims. OnShow subscribes to the coin total and to
 * calendar restarts, builds the cards once, and marks the claimed ones; Update then feeds the
 * remaining time to the next card only. A tap on a card comes back through ClaimFrom, which checks
 * it against the stored reward index, records the claim, sends out the coins and redraws the
 * cards. OnClose and OnDestroy both drop the subscriptions, because the restart handler captures
 * this.
 */
#include "game/screens/DailyRewardViewController.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/effects/CoinFlightManager.h"
#include "game/progress/CoinManager.h"
#include "game/progress/DailyRewardManager.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/screens/DailyRewardItemController.h"
#include "game/screens/ViewManager.h"

namespace Quillmoor {

void DailyRewardViewController::OnShow() {
    FadeInCanvasGroup(canvasGroup, 0.75f, 0);
    // A second OnShow without a close in between would otherwise leave the earlier restart handler
    // connected.
    Unsubscribe();
    coins_.Follow(totalCoinsText);
    DailyRewardManager* rewards = DailyRewardManager::Instance;
    if (rewards) {
        restartSubscription_ = rewards->calendarRestarted.Connect([this] { UpdateClaimedPanelOfAllItems(); });
        // The cards are kept between shows, so a filled list is not built again.
        if (listDailyRewardItemController.empty()) {
            Velm::Transform* parent = itemsPanelTrans ? &itemsPanelTrans->transform() : &transform();
            for (const DailyRewardConfiguration& entry : rewards->DailyRewardConfigurations()) {
                if (!dailyRewardItemTemplate.Valid()) break;
                Velm::GameObject& copy = dailyRewardItemTemplate.Instantiate(parent);
                copy.transform().SetLocalScale({1, 1, 1});
                auto* item = copy.GetComponent<DailyRewardItemController>();
                if (!item) {
                    Velm::Log::Error("The day card template has no DailyRewardItemController");
                    // The copy already hangs under the panel and would stay there as a dead card,
                    // so it is removed before giving up on the rest.
                    Velm::GameObject::DestroyImmediate(&copy);
                    break;
                }
                item->owner = this;
                // Taken before the push, so the size is the card's own place: the first card gets
                // 0.
                item->dayIndex = static_cast<int>(listDailyRewardItemController.size());
                item->OnSetup(entry.DayType(), entry.CoinAmount());
                listDailyRewardItemController.push_back(item);
            }
            // Placing waits for the full list, since the number of rows and the width of the last
            // one depend on the count.
            PlaceItems();
        }
        // A calendar finished a day ago starts again before the marks are drawn.
        rewards->TimeRemainsTillNextReward();
    }
    UpdateClaimedPanelOfAllItems();
    if (coinFlights) coinFlights->FinishAll();
}

void DailyRewardViewController::PlaceItems() {
    const int count = static_cast<int>(listDailyRewardItemController.size());
    // At least one card per row, which keeps the divisions below from dividing by zero.
    const int perRow = std::max(itemsPerRow, 1);
    // Rounds up: 7 cards in rows of 3 give (7 + 2) / 3 = 3 rows.
    const int rows = (count + perRow - 1) / perRow;
    for (int i = 0; i < count; ++i) {
        auto* rect = Velm::UI::RectTransform::Of(listDailyRewardItemController[static_cast<std::size_t>(i)]->gameObject());
        if (!rect) continue;
        const Velm::Vector2 size = rect->SizeDelta();
        const int row = i / perRow;
        // A short last row stays centred.
        const int inRow = std::min(perRow, count - row * perRow);
        // Offset from the row's middle in card steps: a row of three gets -1, 0 and 1, a row of
        // two -0.5 and 0.5, and a lone card 0.
        const float col = static_cast<float>(i % perRow) - static_cast<float>(inRow - 1) / 2;
        // The first row gets the highest value: three rows give 1, 0 and -1.
        const float line = static_cast<float>(rows - 1) / 2 - static_cast<float>(row);
        rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect->SetAnchoredPosition({col * (size.x + itemSpacing.x), line * (size.y + itemSpacing.y)});
    }
}

void DailyRewardViewController::OnSafeAreaFitted() {
    if (!itemsPanelTrans || !safeAreaTrans) return;
    const Velm::Rect frame = safeAreaTrans->GetRect();
    // The tighter side decides and the cards never grow past full size: with the default
    // reference, a 1080 by 1440 frame gives 0.75, while 1440 by 2560 is held at 1.
    const float scale = std::clamp(std::min(frame.width / referenceSize.x, frame.height / referenceSize.y), 0.0f, 1.0f);
    itemsPanelTrans->transform().SetLocalScale({scale, scale, 1});
}

void DailyRewardViewController::OnClose() {
    if (canvasGroup) canvasGroup->SetAlpha(0);
    Unsubscribe();
    // Coins still in the air are credited as they are switched off.
    if (coinFlights) coinFlights->FinishAll();
    gameObject().SetActive(false);
}

void DailyRewardViewController::OnDestroy() { Unsubscribe(); }

void DailyRewardViewController::Unsubscribe() {
    coins_.Stop();
    // -1 stands for no subscription. The manager is looked up again because it may have gone
    // before this screen.
    if (restartSubscription_ >= 0 && DailyRewardManager::Instance)
        DailyRewardManager::Instance->calendarRestarted.Disconnect(restartSubscription_);
    restartSubscription_ = -1;
}

void DailyRewardViewController::UpdateClaimedPanelOfAllItems() {
    for (DailyRewardItemController* item : listDailyRewardItemController) item->HandleClaimedPanel();
    // Kept for Update, which uses it to pick the card that receives the time.
    currentDailyReward = PlayerDataHandler::GetCurrentRewardIndex();
    for (DailyRewardItemController* item : listDailyRewardItemController)
        if (item->dayIndex != currentDailyReward) item->HideClaimControls();
    // The next card shows its state at once rather than a frame later.
    if (currentDailyReward >= 0 && currentDailyReward < static_cast<int>(listDailyRewardItemController.size()) &&
        DailyRewardManager::Instance)
        listDailyRewardItemController[static_cast<std::size_t>(currentDailyReward)]->TimeRemains(
            DailyRewardManager::Instance->TimeRemainsTillNextReward());
}

void DailyRewardViewController::Update() {
    DailyRewardManager* rewards = DailyRewardManager::Instance;
    if (!rewards) return;
    const int count = static_cast<int>(listDailyRewardItemController.size());
    // Once the last day is claimed the index can lie past the list, where no card exists to show a
    // time.
    if (currentDailyReward >= 0 && currentDailyReward < count) {
        listDailyRewardItemController[static_cast<std::size_t>(currentDailyReward)]->TimeRemains(rewards->TimeRemainsTillNextReward());
    } else if (count > 0) {
        // Every day claimed: asking lets the calendar start again once a day has passed.
        rewards->TimeRemainsTillNextReward();
    }
}

bool DailyRewardViewController::ClaimFrom(DailyRewardItemController& item) {
    DailyRewardManager* rewards = DailyRewardManager::Instance;
    if (!rewards) return false;
    // Read afresh rather than from currentDailyReward, so the claim is tested against the stored
    // progress and not against what was last drawn.
    const int index = PlayerDataHandler::GetCurrentRewardIndex();
    if (item.dayIndex != index || rewards->TimeRemainsTillNextReward() > 0) {
        // A refused claim redraws the cards, so one that was out of date shows the real state
        // again.
        item.HideClaimControls();
        UpdateClaimedPanelOfAllItems();
        return false;
    }
    // The amount is asked for the current reward, so it has to be read before the claim is
    // handled.
    const int amount = rewards->GetCoinAmountOfCurrentDailyReward();
    rewards->HandleClaimedCurrentDailyReward();
    item.HideClaimControls();
    CreateCoinEffect(amount, item.claimTarget);
    UpdateClaimedPanelOfAllItems();
    return true;
}

void DailyRewardViewController::CreateCoinEffect(int coinAmount, Velm::UI::RectTransform* initTrans) {
    if (coinAmount <= 0) return;
    if (coinFlights) {
        coinFlights->CreateCoinEffectFrom(initTrans, coinAmount);
    } else if (CoinManager* coins = CoinManager::Instance) {
        // With no flights to carry the coins they are credited directly, so the claim still pays.
        coins->AddTotalCoins(coinAmount, 0);
    }
}

CoinEffectController* DailyRewardViewController::GetCoinEffectController() {
    return coinFlights ? coinFlights->GetCoinEffectController() : nullptr;
}

int DailyRewardViewController::FlightsUnderWay() const { return coinFlights ? coinFlights->FlightsUnderWay() : 0; }

void DailyRewardViewController::OnClickCloseButton() {
    PlayButtonSound();
    if (ViewManager::Instance) ViewManager::Instance->OnShowView(ViewType::HOME_VIEW);
}

bool DailyRewardViewController::OnBackKey() {
    OnClickCloseButton();
    return true;
}

}  // namespace Quillmoor
