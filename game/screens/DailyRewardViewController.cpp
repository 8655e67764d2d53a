#include "game/screens/DailyRewardViewController.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/effects/CoinEffectController.h"
#include "game/effects/CoinFlightManager.h"
#include "game/progress/CoinManager.h"
#include "game/progress/DailyRewardManager.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/screens/DailyRewardItemController.h"
#include "game/screens/ViewManager.h"

namespace Quillmoor {

namespace {
Velm::Vector2 CentreOnScreen(Velm::UI::RectTransform& rect) {
    // Canvas world units are screen pixels.
    const auto corners = rect.GetWorldCorners();
    const Velm::Vector3 mid = (corners[0] + corners[2]) * 0.5f;
    return {mid.x, mid.y};
}
}  // namespace

void DailyRewardViewController::OnShow() {
    FadeInCanvasGroup(canvasGroup, 0.75f, 0);
    Unsubscribe();
    if (CoinManager* coins = CoinManager::Instance) {
        if (totalCoinsText) totalCoinsText->SetText(std::to_string(coins->TotalCoins()));
        coinSubscription_ = coins->TotalCoinChanged.Connect([this](int total) {
            if (totalCoinsText) totalCoinsText->SetText(std::to_string(total));
        });
    }
    DailyRewardManager* rewards = DailyRewardManager::Instance;
    if (rewards) {
        restartSubscription_ = rewards->calendarRestarted.Connect([this] { UpdateClaimedPanelOfAllItems(); });
        if (listDailyRewardItemController.empty()) {
            Velm::Transform* parent = itemsPanelTrans ? &itemsPanelTrans->transform() : &transform();
            for (const DailyRewardConfiguration& entry : rewards->DailyRewardConfigurations()) {
                if (!dailyRewardItemTemplate.Valid()) break;
                Velm::GameObject& copy = dailyRewardItemTemplate.Instantiate(parent);
                copy.transform().SetLocalScale({1, 1, 1});
                auto* item = copy.GetComponent<DailyRewardItemController>();
                if (!item) {
                    Velm::Log::Error("The day card template has no DailyRewardItemController");
                    Velm::GameObject::DestroyImmediate(&copy);
                    break;
                }
                item->owner = this;
                item->dayIndex = static_cast<int>(listDailyRewardItemController.size());
                item->OnSetup(entry.DayType(), entry.CoinAmount());
                listDailyRewardItemController.push_back(item);
            }
            PlaceItems();
        }
        // A calendar finished a day ago starts again before the marks are drawn.
        rewards->TimeRemainsTillNextReward();
    }
    UpdateClaimedPanelOfAllItems();
    for (CoinEffectController* coin : listCoinEffectController.Items()) coin->gameObject().SetActive(false);
}

void DailyRewardViewController::PlaceItems() {
    const int count = static_cast<int>(listDailyRewardItemController.size());
    const int perRow = std::max(itemsPerRow, 1);
    const int rows = (count + perRow - 1) / perRow;
    for (int i = 0; i < count; ++i) {
        auto* rect = Velm::UI::RectTransform::Of(listDailyRewardItemController[static_cast<std::size_t>(i)]->gameObject());
        if (!rect) continue;
        const Velm::Vector2 size = rect->SizeDelta();
        const int row = i / perRow;
        // A short last row stays centred.
        const int inRow = std::min(perRow, count - row * perRow);
        const float col = static_cast<float>(i % perRow) - static_cast<float>(inRow - 1) / 2;
        const float line = static_cast<float>(rows - 1) / 2 - static_cast<float>(row);
        rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect->SetAnchoredPosition({col * (size.x + itemSpacing.x), line * (size.y + itemSpacing.y)});
    }
}

void DailyRewardViewController::OnClose() {
    if (canvasGroup) canvasGroup->SetAlpha(0);
    Unsubscribe();
    // Coins still in the air are credited as they are switched off.
    for (CoinEffectController* coin : listCoinEffectController.Items())
        if (coin->gameObject().ActiveSelf()) coin->gameObject().SetActive(false);
    gameObject().SetActive(false);
}

void DailyRewardViewController::OnDestroy() { Unsubscribe(); }

void DailyRewardViewController::Unsubscribe() {
    if (coinSubscription_ >= 0 && CoinManager::Instance) CoinManager::Instance->TotalCoinChanged.Disconnect(coinSubscription_);
    if (restartSubscription_ >= 0 && DailyRewardManager::Instance)
        DailyRewardManager::Instance->calendarRestarted.Disconnect(restartSubscription_);
    coinSubscription_ = restartSubscription_ = -1;
}

void DailyRewardViewController::UpdateClaimedPanelOfAllItems() {
    for (DailyRewardItemController* item : listDailyRewardItemController) item->HandleClaimedPanel();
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
    const int index = PlayerDataHandler::GetCurrentRewardIndex();
    if (item.dayIndex != index || rewards->TimeRemainsTillNextReward() > 0) {
        item.HideClaimControls();
        UpdateClaimedPanelOfAllItems();
        return false;
    }
    const int amount = rewards->GetCoinAmountOfCurrentDailyReward();
    rewards->HandleClaimedCurrentDailyReward();
    item.HideClaimControls();
    CreateCoinEffect(amount, item.claimTarget);
    UpdateClaimedPanelOfAllItems();
    return true;
}

void DailyRewardViewController::CreateCoinEffect(int coinAmount, Velm::UI::RectTransform* initTrans) {
    if (coinAmount <= 0) return;
    const int flights = std::min(coinAmount, MAX_FLIGHTS);
    const bool haveStart = initTrans != nullptr;
    const Velm::Vector2 startOnScreen = haveStart ? CentreOnScreen(*initTrans) : Velm::Vector2{};
    const Velm::Vector2 endOnScreen = totalCoinTarget ? CentreOnScreen(*totalCoinTarget) : startOnScreen;
    for (int i = 0; i < flights; ++i) {
        const int share = CoinFlightManager::ShareOf(coinAmount, flights, i);
        CoinEffectController* coin = haveStart ? GetCoinEffectController() : nullptr;
        Velm::UI::RectTransform* rect = coin ? coin->RectTransform() : nullptr;
        Velm::Vector2 start{}, end{};
        if (!rect || !CoinFlightManager::AnchoredAt(*rect, startOnScreen, start) ||
            !CoinFlightManager::AnchoredAt(*rect, endOnScreen, end)) {
            // Nowhere to fly: the coins are credited all the same.
            Land(share);
            continue;
        }
        coin->gameObject().SetActive(true);
        rect->SetAnchoredPosition(start);
        const Velm::Vector2 burst = start + Velm::Random::InsideUnitCircle() * BURST_RADIUS;
        coin->OnInitCoinRewardEffect(i, burst, end, [this, share] { Land(share); });
    }
}

CoinEffectController* DailyRewardViewController::GetCoinEffectController() {
    const std::size_t before = listCoinEffectController.Size();
    CoinEffectController* coin = listCoinEffectController.Get(&transform());
    if (coin && listCoinEffectController.Size() > before)
        if (Velm::UI::RectTransform* rect = coin->RectTransform()) rect->SetAsLastSibling();
    return coin;
}

int DailyRewardViewController::FlightsUnderWay() const {
    int count = 0;
    for (const CoinEffectController* coin : listCoinEffectController.Items()) count += coin->Busy() ? 1 : 0;
    return count;
}

void DailyRewardViewController::Land(int share) {
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(sound->CollectCoin());
    if (CoinManager* coins = CoinManager::Instance)
        coins->AddTotalCoins(share, 0);
    else
        Velm::Log::Error("No coin manager: " + std::to_string(share) + " coins were not credited");
}

void DailyRewardViewController::OnClickCloseButton() {
    PlayButtonSound();
    if (ViewManager::Instance) ViewManager::Instance->OnShowView(ViewType::HOME_VIEW);
}

bool DailyRewardViewController::OnBackKey() {
    OnClickCloseButton();
    return true;
}

}  // namespace Quillmoor
