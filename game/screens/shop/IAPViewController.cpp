/*
 * Runs the shop screen from opening to closing. Opening connects to the store's signals and builds
 * one pooled card per product, and later signals rebuild the cards or refresh their buy buttons. A
 * purchase reported to OnPurchasedProduct starts a timed sequence that reveals the reward lines
 * and then the confirm button, whose click turns the coin rewards into a coin flight. Closing or
 * destroying the view drops the signal connections, whose callbacks point at this view. The panel
 * is checked against the safe area after each frame but laid out again only when the measured
 * areas change.
 */
#include "game/screens/shop/IAPViewController.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/effects/CoinFlightManager.h"
#include "game/progress/CoinManager.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/rules/IngameManager.h"
#include "game/screens/ServicesManager.h"
#include "game/screens/ViewManager.h"
#include "game/screens/shop/IAPProductController.h"
#include "game/screens/shop/PurchasedItemController.h"
#include "host/store/IAPManager.h"

namespace Quillmoor {
namespace {

// Null while no ServicesManager exists, so callers check the result before use.
OrvexSDK::IAPManager* Store() { return ServicesManager::Instance ? ServicesManager::Instance->IAPManager() : nullptr; }

void Show(Velm::UI::RectTransform* rect, bool on) {
    if (rect) rect->gameObject().SetActive(on);
}

}  // namespace

// Keeps the authored size before Layout overwrites it. ComputeLayout uses it as the upper limit,
// so a panel once shrunk by a small safe area can grow back.
void IAPViewController::Awake() {
    if (mainPanel) preferredPanelSize = mainPanel->SizeDelta();
}

void IAPViewController::OnEnable() {
    BaseViewController::OnEnable();
    // Forces a fresh layout on enabling, even if the view and safe area equal those of the last
    // time.
    laidOut_ = false;
    Layout();
}

void IAPViewController::LateUpdate() {
    BaseViewController::LateUpdate();
    Layout();
}

void IAPViewController::OnDestroy() { Unsubscribe(); }

void IAPViewController::OnShow() {
    gameObject().SetActive(true);
    FadeInCanvasGroup(canvasGroup, 0.75f, 0);
    coins_.Follow(totalCoinsText);
    Show(confirmPanel, false);
    Show(confirmButton, false);
    if (OrvexSDK::IAPManager* store = Store()) {
        store->ShopOpen = true;
        // An id below 0 means not connected, so a second OnShow without a close between does not
        // connect twice. The connection comes before RefreshCatalog, so a change signalled by that
        // call reaches RebuildCards.
        if (catalogConnection_ < 0) catalogConnection_ = store->CatalogChanged.Connect([this] { RebuildCards(); });
        RebuildCards();
        store->RefreshCatalog();
        if (optionsConnection_ < 0)
            optionsConnection_ = store->PurchaseOptionsChanged.Connect([this] { RefreshPurchaseOptions(); });
    } else {
        RebuildCards();
    }
    // Hides reward lines left over from an earlier confirmation, since pooled lines outlive the
    // visit.
    for (PurchasedItemController* line : listPurchasedItemController.Items()) line->gameObject().SetActive(false);
    if (coinFlights) coinFlights->FinishAll();
    RefreshPurchaseOptions();
}

void IAPViewController::OnClose() {
    if (canvasGroup) canvasGroup->SetAlpha(0);
    if (confirmGroup) confirmGroup->SetAlpha(0);
    Show(confirmPanel, false);
    Show(confirmButton, false);
    Unsubscribe();
    gameObject().SetActive(false);
}

// Runs from both OnClose and OnDestroy. The ids go back to -1 even when the store is already gone,
// so a second run disconnects nothing and the next OnShow can connect again.
void IAPViewController::Unsubscribe() {
    coins_.Stop();
    if (OrvexSDK::IAPManager* store = Store()) {
        if (catalogConnection_ >= 0) store->CatalogChanged.Disconnect(catalogConnection_);
        if (optionsConnection_ >= 0) store->PurchaseOptionsChanged.Disconnect(optionsConnection_);
        store->ShopOpen = false;
    }
    catalogConnection_ = optionsConnection_ = -1;
}

// Hides every card first, so products that left the catalogue disappear, and without a store the
// list stays empty.
void IAPViewController::RebuildCards() {
    for (IAPProductController* card : listIAPProductController.Items()) card->gameObject().SetActive(false);
    const OrvexSDK::IAPManager* store = Store();
    if (!store) return;
    Velm::Transform* parent = productContent ? &productContent->transform() : &transform();
    for (const OrvexSDK::IAPProductRef& product : store->ListIAPProduct()) {
        IAPProductController* card = listIAPProductController.Get(parent);
        if (!card) return;
        card->transform().SetLocalScale({1, 1, 1});
        // A pooled card keeps its old place among its siblings; moving each to the end in turn
        // makes the column follow the catalogue's order.
        if (auto* rect = card->gameObject().GetComponent<Velm::UI::RectTransform>()) rect->SetAsLastSibling();
        card->gameObject().SetActive(true);
        card->OnInit(product);
    }
}

void IAPViewController::RefreshPurchaseOptions() {
    Show(restoreButton, false);
    // Hidden cards are passed over because they may still hold a product from an earlier
    // catalogue.
    for (IAPProductController* card : listIAPProductController.Items())
        if (card->gameObject().ActiveSelf()) card->RefreshPurchaseOptions();
}

void IAPViewController::OnPurchasedProduct(OrvexSDK::IAPProductRef product) {
    if (!product) return;
    purchasedProduct = std::move(product);
    for (PurchasedItemController* line : listPurchasedItemController.Items()) line->gameObject().SetActive(false);
    // A second purchase in one visit waits for its lines like the first.
    Show(confirmButton, false);
    Show(confirmPanel, true);
    StartSequence(CRConfirm());
}

// Reveals one reward at a time. With three rewards the confirm button appears after about 0.5 + 3
// × 0.2 = 1.1 seconds; with none, after 0.5.
Velm::Sequence IAPViewController::CRConfirm() {
    Show(confirmPanel, true);
    FadeInCanvasGroup(confirmGroup, 0.5f, 0);
    co_await Velm::Wait::Seconds(0.5);
    // The sequence's own copy: a newer purchase may replace the member meanwhile.
    const OrvexSDK::IAPProductRef product = purchasedProduct;
    Velm::Transform* parent = purchasedContent ? &purchasedContent->transform() : &transform();
    for (const OrvexSDK::ProductReward& reward : product->Rewards()) {
        if (PurchasedItemController* line = listPurchasedItemController.Get(parent)) {
            line->transform().SetLocalScale({1, 1, 1});
            line->gameObject().SetActive(true);
            line->OnInit(reward);
        }
        // As long as PurchasedItemController::COUNT_TIME, so one line has about finished counting
        // when the next appears.
        co_await Velm::Wait::Seconds(0.2);
    }
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(sound->Rewarded());
    Show(confirmButton, true);
}

void IAPViewController::OnClickConfirmButton() {
    Show(confirmPanel, false);
    PlayButtonSound();
    if (!purchasedProduct) return;
    // Only coin rewards are added up: 100 coins, one other item and 50 coins give 150. A sum of 0
    // starts no flight, because CreateCoinEffect needs a positive amount.
    int coins = 0;
    for (const OrvexSDK::ProductReward& reward : purchasedProduct->Rewards())
        if (reward.RewardType() == OrvexSDK::RewardType::Coins) coins += reward.Amount();
    CreateCoinEffect(coins, purchasedContent);
}

void IAPViewController::OnClickCloseButton() {
    PlayButtonSound();
    IngameManager* session = IngameManager::Instance;
    // A paused session means play goes on, so the pause is lifted before the level's view returns.
    // A session that is not paused leads to the Home scene, and no session at all to the home
    // view.
    if (session && session->Paused()) {
        session->SetPaused(false);
        if (ViewManager::Instance) ViewManager::Instance->OnShowView(ViewType::INGAME_VIEW);
    } else if (session) {
        // Opened from the end of a level: that level is over.
        LoadScene("Home", 0.1f);
    } else if (ViewManager::Instance) {
        ViewManager::Instance->OnShowView(ViewType::HOME_VIEW);
    }
}

bool IAPViewController::OnBackKey() {
    OnClickCloseButton();
    return true;
}

void IAPViewController::CreateCoinEffect(int coinAmount, Velm::UI::RectTransform* initTrans) {
    if (coinAmount > 0 && initTrans && coinFlights) coinFlights->CreateCoinEffectFrom(initTrans, coinAmount);
}

// With v 1080 × 1920 and s 1080 × 1800, both from (0, 0), h 100, preferred 900 × 1500 and p 0.5,
// the size stays 900 × 1500. The pivot may lie between 774 and 926, so the middle of s, 900, is
// kept, and the position is (0, 900 - 960) = (0, -60).
IAPViewController::PanelLayout IAPViewController::ComputeLayout(Velm::Rect v, Velm::Rect s, float h, Velm::Vector2 preferred,
                                                                float p) {
    PanelLayout out;
    const float width = std::min(std::max(s.width - 2 * LayoutMargin, 1.0f), std::max(preferred.x, 1.0f));
    const float height = std::min(std::max(s.height - 2 * LayoutMargin - h, 1.0f), std::max(preferred.y, 1.0f));
    out.size = {width, height};
    const float lowest = s.y + LayoutMargin + height * p;
    // Raised to at least lowest, because std::clamp is undefined when its limits cross. In a safe
    // area too short for header and margins, the lower margin wins.
    const float highest = std::max(s.y + s.height - LayoutMargin - h - height * (1 - p), lowest);
    const float centre = std::clamp(s.y + s.height * 0.5f, lowest, highest);
    out.position = {(s.x + s.width * 0.5f) - (v.x + v.width * 0.5f), centre - (v.y + v.height * 0.5f)};
    return out;
}

void IAPViewController::Layout() {
    if (!viewTransform || !mainPanel) return;
    const Velm::Rect view = viewTransform->GetRect();
    const Velm::Rect safe = GetSafeAreaInView(*viewTransform);
    // LateUpdate calls this each frame, so unchanged areas end it here.
    if (laidOut_ && view == lastViewBounds && safe == lastSafeArea) return;
    laidOut_ = true;
    lastViewBounds = view;
    lastSafeArea = safe;
    // The part of the header above its pivot: a height of 120 with pivot y 0.25 gives 90.
    const float headerAbove = shopHeader ? shopHeader->GetRect().height * (1 - shopHeader->Pivot().y) : 0;
    const PanelLayout layout = ComputeLayout(view, safe, headerAbove, preferredPanelSize, mainPanel->Pivot().y);
    mainPanel->SetSizeDelta(layout.size);
    mainPanel->SetAnchoredPosition(layout.position);
}

}  // namespace Quillmoor
