#pragma once

#include <string>

namespace OrvexSDK {

// What the host session asks of the game, which lives above the host layer. The game installs
// its link when the app starts; without one the session still signs in and keeps the profile, and
// shows or grants nothing.
class VeskSessionLink {
public:
    virtual ~VeskSessionLink() = default;

    // The persistent services holder exists (from the home scene on).
    virtual bool ServicesExist() { return false; }
    // The shop's buy buttons re-read whether a purchase can start.
    virtual void RefreshButtons() {}
    virtual void ShowToast(const std::string& /*message*/) {}
    virtual void HideAllToasts() {}
    // Sign-out: the loading screen forgets its target; the services holder and the screen
    // manager go.
    virtual void ClearLoadingTarget() {}
    virtual void DestroyPersistentObjects() {}
    // The shop shows a completed purchase of the player's.
    virtual void PurchasedProduct(const std::string& /*productId*/) {}

    // Keeps a started purchase's product and coins in the player record until it is finished.
    virtual void RememberPurchase(const std::string& /*purchaseId*/, const std::string& /*productId*/, int /*coins*/) {}
    virtual void ForgetPurchase(const std::string& /*purchaseId*/) {}
    // The coins a purchase was started with, in this run or an earlier one; 0 when unknown.
    virtual int RememberedCoins(const std::string& /*purchaseId*/) { return 0; }
    // The coins the shop's catalogue offers for a product now; 0 when it has no such product.
    virtual int CatalogCoins(const std::string& /*productId*/) { return 0; }
    // True when the transaction was granted before.
    virtual bool WasGranted(const std::string& /*transactionKey*/) { return false; }
    // Adds a completed purchase's rewards, records its transaction key and forgets the started
    // purchase, in one save. False when nothing could be added (no reward, an overflow).
    virtual bool Grant(int /*coins*/, const std::string& /*rewardJson*/, const std::string& /*transactionKey*/,
                       const std::string& /*purchaseId*/, bool /*live*/) {
        return false;
    }
};

}  // namespace OrvexSDK
