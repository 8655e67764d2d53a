#pragma once

#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "game/pools/ObjectPool.h"
#include "game/screens/BaseViewController.h"
#include "game/screens/CoinTextFollower.h"
#include "host/store/IAPProduct.h"

namespace Velm::UI {
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

class CoinEffectController;
class CoinFlightManager;
class IAPProductController;
class PurchasedItemController;

// The shop: the catalogue as a column of product cards with their buy buttons, and after a
// purchase of the player's a short confirmation whose rewards count up and whose confirm button
// sends coins flying to the counter. The coins were credited when the purchase completed; the
// flights only show it. The card panel fits the device's safe area.
class IAPViewController : public BaseViewController {
public:
    static constexpr float LayoutMargin = 24;

    // Editor-supplied.
    Velm::UI::RectTransform* viewTransform = nullptr;
    Velm::UI::RectTransform* mainPanel = nullptr;
    Velm::UI::RectTransform* shopHeader = nullptr;
    Velm::UI::CanvasGroup* canvasGroup = nullptr;
    Velm::UI::CanvasGroup* confirmGroup = nullptr;
    Velm::UI::RectTransform* confirmPanel = nullptr;
    Velm::UI::RectTransform* productContent = nullptr;
    Velm::UI::RectTransform* purchasedContent = nullptr;
    Velm::UI::RectTransform* restoreButton = nullptr;
    Velm::UI::RectTransform* confirmButton = nullptr;
    Velm::UI::RectTransform* totalCoinTarget = nullptr;
    Velm::UI::Text* totalCoinsText = nullptr;
    ObjectPool<IAPProductController> listIAPProductController;
    ObjectPool<PurchasedItemController> listPurchasedItemController;
    // The flying coins and their pool, into totalCoinTarget; they show the coins, not credit them.
    CoinFlightManager* coinFlights = nullptr;

    void OnShow() override;
    void OnClose() override;
    void RebuildCards();
    void RefreshPurchaseOptions();
    void OnPurchasedProduct(OrvexSDK::IAPProductRef product);
    void OnClickConfirmButton();
    // Back to the level when the shop was opened from it (play goes on), home otherwise.
    void OnClickCloseButton();
    bool OnBackKey() override;
    void OnClickRestoreButton() {}
    void CreateCoinEffect(int coinAmount, Velm::UI::RectTransform* initTrans);

    const OrvexSDK::IAPProductRef& PurchasedProduct() const { return purchasedProduct; }

    // The panel's size and anchored position for a screen V and a safe area S (both in the
    // screen's layout units), a header height above its pivot, the authored size and the pivot.
    struct PanelLayout {
        Velm::Vector2 size;
        Velm::Vector2 position;
    };
    static PanelLayout ComputeLayout(Velm::Rect v, Velm::Rect s, float headerAbove, Velm::Vector2 preferred, float pivotY);

protected:
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Layout();
    void Unsubscribe();
    Velm::Sequence CRConfirm();

    OrvexSDK::IAPProductRef purchasedProduct;
    Velm::Vector2 preferredPanelSize{};
    Velm::Rect lastViewBounds{};
    Velm::Rect lastSafeArea{};
    bool laidOut_ = false;
    CoinTextFollower coins_;
    int catalogConnection_ = -1, optionsConnection_ = -1;
};

}  // namespace Quillmoor
