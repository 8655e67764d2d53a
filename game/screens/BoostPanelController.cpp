/*
 * Sells boosters of one kind. OnShow takes the button that was tapped and starts at one unit, then
 * the plus and minus handlers move the quantity and the total price together. Every change ends in
 * ShowPriceAndAmount, which also decides which buttons respond. The purchase handler charges the
 * coins first and only then adds the boosters to the stored button, so OnShow has to run before
 * the other handlers mean anything.
 */
#include "game/screens/BoostPanelController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/progress/CoinManager.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/screens/BaseViewController.h"
#include "game/screens/BoostButtonController.h"
#include "game/screens/IngameViewController.h"
#include "game/screens/ViewAnimations.h"
#include "game/screens/ViewManager.h"

namespace Quillmoor {

// With no button the price is 0, and the purchase handler refuses a total of 0 or less, so nothing
// is handed out for free.
int BoostPanelController::UnitPrice() const { return clickedButton_ ? clickedButton_->PurchasePrice() : 0; }

namespace {
// What a purchase may spend: the balance less what rolling removals have still to take.
int Spendable() {
    if (const CoinManager* coins = CoinManager::Instance) return coins->AvailableCoins();
    return PlayerDataHandler::GetTotalCoin();
}
}  // namespace

void BoostPanelController::ShowPriceAndAmount() {
    if (priceText) priceText->SetText(std::to_string(currentPrice_));
    if (amountText) amountText->SetText("x" + std::to_string(boostAmount_));
    // An exact match is enough: 300 spendable coins keep the button on at a price of 300 and turn
    // it off at 301.
    if (purchaseButton) purchaseButton->SetInteractable(Spendable() >= currentPrice_);
    if (minusButton) minusButton->SetInteractable(boostAmount_ > 1);
    if (plusButton) plusButton->SetInteractable(true);
}

void BoostPanelController::OnShow(BoostButtonController* button) {
    clickedButton_ = button;
    boostAmount_ = 1;
    currentPrice_ = UnitPrice();
    if (boostIcon && button) boostIcon->SetSprite(button->BoostIcon());
    ShowPriceAndAmount();
    // Ends a scaling left from an earlier show, so that two sequences do not write the panel's
    // scale at once.
    StopAllSequences();
    if (mainPanelTrans) {
        mainPanelTrans->transform().SetLocalScale({0, 0, 0});
        StartSequence(ViewAnimations::Scale(mainPanelTrans, {0, 0}, {1, 1}, 0.5f, {}));
    }
}

void BoostPanelController::OnClickPlusButton() {
    BaseViewController::PlayButtonSound();
    ++boostAmount_;
    // The total is kept by adding and taking away the unit price: at 50 a unit, three taps take it
    // from 50 to 200 for four units.
    currentPrice_ += UnitPrice();
    ShowPriceAndAmount();
}

void BoostPanelController::OnClickMinusButton() {
    BaseViewController::PlayButtonSound();
    if (boostAmount_ <= 1) return;
    --boostAmount_;
    currentPrice_ -= UnitPrice();
    ShowPriceAndAmount();
}

void BoostPanelController::OnClickPurchaseButton() {
    // The balance is tested again here: the button's state may be a frame old, and an earlier
    // purchase may still be counting down.
    if (!clickedButton_ || currentPrice_ <= 0 || Spendable() < currentPrice_) {
        ShowPriceAndAmount();
        return;
    }
    if (CoinManager* coins = CoinManager::Instance) {
        // The manager can refuse the charge; no booster has been added by then, so redrawing the
        // panel is all that is left to do.
        if (!coins->RemoveTotalCoins(currentPrice_, 0.2f)) {
            ShowPriceAndAmount();
            return;
        }
    } else {
        // Without a coin manager nothing announces the new total, so it is stored here and the
        // in-game screen is told directly.
        PlayerDataHandler::UpdateTotalCoin(PlayerDataHandler::GetTotalCoin() - currentPrice_);
        if (IngameViewController* screen = ViewManager::Instance ? ViewManager::Instance->IngameViewController() : nullptr)
            screen->ShowCoins(PlayerDataHandler::GetTotalCoin());
    }
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(sound->Rewarded());
    clickedButton_->AddBoostAmount(boostAmount_);
    if (showCoinCostEffect && buttonTarget)
        if (IngameViewController* screen = ViewManager::Instance ? ViewManager::Instance->IngameViewController() : nullptr)
            screen->CreateMinusCoinEffect(currentPrice_, buttonTarget->GetScreenBounds().Center());
    gameObject().SetActive(false);
}

void BoostPanelController::OnClickCloseButton() {
    BaseViewController::PlayButtonSound();
    // Back to the scale that OnShow grows from.
    if (mainPanelTrans) mainPanelTrans->transform().SetLocalScale({0, 0, 0});
    gameObject().SetActive(false);
}

}  // namespace Quillmoor
