/*
 * Fills one shop entry from a product, as either a coin amount or a list of reward rows. OnInit
 * must come first, since the other methods use the product it stores; RefreshPurchaseOptions can
 * then be called again alone to update price, button and visibility without rebuilding the
 * rewards.
 */
#include "game/screens/shop/IAPProductController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/screens/BaseViewController.h"
#include "game/screens/ServicesManager.h"
#include "game/screens/shop/IAPRewardItemController.h"
#include "host/session/VeskSdk.h"
#include "host/store/IAPManager.h"

namespace Quillmoor {

void IAPProductController::OnInit(OrvexSDK::IAPProductRef iAPProduct) {
    product = std::move(iAPProduct);
    if (!product) return;
    if (productNameText) productNameText->SetText(product->ProductName());
    RefreshPurchaseOptions();
    // Any type other than Consumable gets the reward panel.
    const bool coins = product->ProductType() == OrvexSDK::IAPProductType::Consumable;
    if (coinProductPanel) coinProductPanel->gameObject().SetActive(coins);
    if (rewardProductPanel) rewardProductPanel->gameObject().SetActive(!coins);
    if (coins) {
        if (product->Rewards().empty()) return;
        // The coin panel has room for one reward: with amounts 500 and 100 it shows "+500".
        const OrvexSDK::ProductReward& first = product->Rewards().front();
        if (coinProductIcon) coinProductIcon->SetSprite(first.ProductIcon());
        if (coinProductAmount) coinProductAmount->SetText("+" + std::to_string(first.Amount()));
        return;
    }
    // Rows left from an earlier product are hidden first, or going from four rewards to two could
    // leave old ones showing.
    for (IAPRewardItemController* item : listIAPRewardItem.Items()) item->gameObject().SetActive(false);
    for (const OrvexSDK::ProductReward& reward : product->Rewards()) {
        IAPRewardItemController* item = listIAPRewardItem.Get(rewardProductPanel ? &rewardProductPanel->transform() : &transform());
        if (!item) break;
        item->transform().SetLocalScale({1, 1, 1});
        // Moving each row to the end in turn keeps the rows in reward order, whichever ones the
        // list hands out.
        if (auto* rect = item->gameObject().GetComponent<Velm::UI::RectTransform>()) rect->SetAsLastSibling();
        item->gameObject().SetActive(true);
        item->OnInit(reward);
    }
}

void IAPProductController::RefreshPurchaseOptions() {
    if (!product) return;
    // A one-time product already owned hides the whole entry; a consumable stays on sale however
    // often it is bought.
    if (product->ProductType() == OrvexSDK::IAPProductType::NonConsumable &&
        PlayerDataHandler::IsPurchasedProduct(product->ProductID())) {
        gameObject().SetActive(false);
        return;
    }
    if (productPriceText) productPriceText->SetText(product->UsdPrice());
    const OrvexSDK::IAPManager* store = ServicesManager::Instance ? ServicesManager::Instance->IAPManager() : nullptr;
    // Without a store the button is disabled rather than left as it was.
    if (purchaseButton) purchaseButton->SetInteractable(store && store->CanPurchase(product.get()));
}

void IAPProductController::OnClickPurchaseButton() {
    BaseViewController::PlayButtonSound();
    if (product) OrvexSDK::VeskSdk::Buy({product->ProductID(), product->Coins()});
}

}  // namespace Quillmoor
