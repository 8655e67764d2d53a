/*
 * Answers the host session's calls from the game's own state: the player record, the store
 * catalogue, the toasts and the screens. The link has no fields; changes to purchases load a
 * PlayerData, edit that copy and save it whole. A remembered purchase leaves the record either
 * through ForgetPurchase or in the same save as its Grant. The managers are reached through static
 * Instance pointers that may be null, and a missing one means that step is skipped or a neutral
 * value such as 0 is returned.
 */
#include "game/progress/HostSessionLink.h"

#include <algorithm>
#include <memory>

#include "engine/core/Log.h"
#include "game/progress/CoinManager.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/progress/PlayerDataHost.h"
#include "engine/core/GameObject.h"
#include "game/screens/IngameViewController.h"
#include "game/screens/LoadingManager.h"
#include "game/screens/ServicesManager.h"
#include "game/screens/ViewManager.h"
#include "game/screens/shop/IAPViewController.h"
#include "game/ui/toast/ToastOverlay.h"
#include "host/session/VeskSdk.h"
#include "host/store/IAPManager.h"
#include "host/store/VeskRewards.h"

namespace Quillmoor {
namespace {

using OrvexSDK::IAPManager;

// Null while there is no ServicesManager, so each caller tests the result.
IAPManager* Store() { return ServicesManager::Instance ? ServicesManager::Instance->IAPManager() : nullptr; }

// Gives an iterator into the caller's own copy, or end() for an unknown id. It is usable only
// while that copy lives and its list is unchanged.
auto OpenPurchase(PlayerData& data, const std::string& purchaseId) {
    return std::find_if(data.ListOpenPurchase.begin(), data.ListOpenPurchase.end(),
                        [&](const OpenPurchaseData& p) { return p.PurchaseId == purchaseId; });
}

}  // namespace

void HostSessionLink::Connect(int initialCoins) {
    PlayerDataHost::ConnectCloudProfile(initialCoins);
    PlayerDataHost::SetBackupHandler([](bool immediate) { OrvexSDK::VeskSdk::Backup(immediate); });
    OrvexSDK::VeskSdk::SetLink(std::make_shared<HostSessionLink>());
}

bool HostSessionLink::ServicesExist() { return ServicesManager::Instance != nullptr; }

void HostSessionLink::ClearLoadingTarget() { LoadingManager::targetScene.clear(); }

void HostSessionLink::DestroyPersistentObjects() {
    // The casts to the common base let one loop handle both managers; a null pointer stays null
    // through the cast and is skipped.
    for (Velm::Component* c : {static_cast<Velm::Component*>(ServicesManager::Instance), static_cast<Velm::Component*>(ViewManager::Instance)}) {
        if (!c) continue;
        // Deactivating first takes the object out of play whenever Destroy itself takes effect.
        c->gameObject().SetActive(false);
        Velm::GameObject::Destroy(&c->gameObject());
    }
}

void HostSessionLink::ShowToast(const std::string& message) { ToastOverlay::Show(message); }

void HostSessionLink::HideAllToasts() { ToastOverlay::HideAll(); }

void HostSessionLink::RememberPurchase(const std::string& purchaseId, const std::string& productId, int coins) {
    PlayerData data = PlayerDataHandler::Load();
    data.ListOpenPurchase.push_back({purchaseId, productId, coins});
    PlayerDataHandler::SaveData(data, false, false);
}

void HostSessionLink::ForgetPurchase(const std::string& purchaseId) {
    PlayerData data = PlayerDataHandler::Load();
    const auto it = OpenPurchase(data, purchaseId);
    // An unknown id returns here, so nothing is saved needlessly.
    if (it == data.ListOpenPurchase.end()) return;
    data.ListOpenPurchase.erase(it);
    PlayerDataHandler::SaveData(data, false, false);
}

int HostSessionLink::RememberedCoins(const std::string& purchaseId) {
    PlayerData data = PlayerDataHandler::Load();
    const auto it = OpenPurchase(data, purchaseId);
    // 0 stands both for an unknown purchase and for one remembered with no coins; callers cannot
    // tell them apart.
    return it == data.ListOpenPurchase.end() ? 0 : it->Coins;
}

int HostSessionLink::CatalogCoins(const std::string& productId) {
    const IAPManager* store = Store();
    const OrvexSDK::IAPProductRef product = store ? store->FindProduct(productId) : nullptr;
    // Today's catalogue amount, which may differ from what RememberedCoins reports for a purchase
    // started earlier. 0 when the store or the product is missing.
    return product ? product->Coins() : 0;
}

// Looks for a key that Grant has stored. Grant does not test for a repeated key itself, so this
// has to be asked before it.
bool HostSessionLink::WasGranted(const std::string& transactionKey) {
    const PlayerData data = PlayerDataHandler::Load();
    return std::find(data.ListGrantedTransaction.begin(), data.ListGrantedTransaction.end(), transactionKey) !=
           data.ListGrantedTransaction.end();
}

bool HostSessionLink::Grant(int coins, const std::string& rewardJson, const std::string& transactionKey,
                            const std::string& purchaseId, bool live) {
    // A grant without a key could not be recognised afterwards by WasGranted, so it is refused
    // before anything is read.
    if (transactionKey.empty()) return false;
    // The coins before the grant come through the handler's cache, so the save moves the wallet
    // time forward and the cloud merge sees the newer coins.
    const int previous = PlayerDataHandler::GetTotalCoin();
    PlayerData data = PlayerDataHandler::Load();
    // The order here must match the indexes 0 to 5 copied back below; swapping two entries on one
    // side would credit the wrong item.
    OrvexSDK::VeskRewards::Counters counters{data.TotalCoins,          data.CurrentSwapCount,      data.CurrentHammerCount,
                                             data.CurrentCoolerCount,  data.CurrentDisruptorCount, data.CurrentBasketCount};
    // A refusal leaves the record untouched, because only the local copy and the counters have
    // been worked on.
    if (!OrvexSDK::VeskRewards::Grant(coins, rewardJson, counters)) return false;
    data.TotalCoins = counters[0];
    data.CurrentSwapCount = counters[1];
    data.CurrentHammerCount = counters[2];
    data.CurrentCoolerCount = counters[3];
    data.CurrentDisruptorCount = counters[4];
    data.CurrentBasketCount = counters[5];
    // The key, the new amounts and the removal of the open purchase go into one save, so the
    // record does not hold the coins without the key that marks them as granted. A grant with no
    // remembered purchase simply has nothing to remove.
    data.ListGrantedTransaction.push_back(transactionKey);
    if (const auto it = OpenPurchase(data, purchaseId); it != data.ListOpenPurchase.end()) data.ListOpenPurchase.erase(it);
    PlayerDataHandler::SaveData(data, false, true);
    // Only the player's own purchase of this run shows the gain; others just update the display.
    if (ServicesManager::Instance && CoinManager::Instance) CoinManager::Instance->RefreshBalance(live, previous);
    // Boost amounts are redrawn only when the in-game screen is active.
    if (ViewManager::Instance)
        if (IngameViewController* ingame = ViewManager::Instance->IngameViewController();
            ingame && ingame->gameObject().ActiveInHierarchy())
            ingame->RefreshBoostAmounts();
    return true;
}

void HostSessionLink::RefreshButtons() {
    if (IAPManager* store = Store()) store->RefreshButtons();
}

// Tells an open shop screen about the purchase and grants nothing itself. With the shop closed or
// the product unknown, it does nothing.
void HostSessionLink::PurchasedProduct(const std::string& productId) {
    IAPManager* store = Store();
    if (!store || !ViewManager::Instance) return;
    // dynamic_cast gives null for a missing screen as well as for one of another type, so a single
    // test covers both.
    auto* shop = dynamic_cast<IAPViewController*>(ViewManager::Instance->ScreenOf(ViewType::IAP_VIEW));
    if (!shop || !shop->gameObject().ActiveInHierarchy()) return;
    if (const OrvexSDK::IAPProductRef product = store->FindProduct(productId)) shop->OnPurchasedProduct(product);
}

}  // namespace Quillmoor
