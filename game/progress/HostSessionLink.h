#pragma once

#include <string>

#include "host/session/VeskSessionLink.h"

namespace Quillmoor {

// The game's side of the host session: toasts, and the purchases kept in the player record.
class HostSessionLink : public OrvexSDK::VeskSessionLink {
public:
    // Connects the player record to the cloud profile and the host session, and installs this
    // link. The app calls it once before the "SignIn" scene starts.
    static void Connect(int initialCoins);

    bool ServicesExist() override;
    void ClearLoadingTarget() override;
    void DestroyPersistentObjects() override;
    void ShowToast(const std::string& message) override;
    void HideAllToasts() override;
    void RefreshButtons() override;
    void PurchasedProduct(const std::string& productId) override;
    void RememberPurchase(const std::string& purchaseId, const std::string& productId, int coins) override;
    void ForgetPurchase(const std::string& purchaseId) override;
    int RememberedCoins(const std::string& purchaseId) override;
    int CatalogCoins(const std::string& productId) override;
    bool WasGranted(const std::string& transactionKey) override;
    bool Grant(int coins, const std::string& rewardJson, const std::string& transactionKey, const std::string& purchaseId,
               bool live) override;
};

}  // namespace Quillmoor
