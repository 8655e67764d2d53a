/*
 * Fills the basket chooser from the level's available foods, using a pool of items that grows on
 * demand and is never shrunk here. An item's active flag doubles as its in-use mark, so hiding an
 * item returns it to the pool.
 */
#include "game/screens/BasketPanelController.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"
#include "game/rules/turn/BoosterManager.h"
#include "game/screens/BaseViewController.h"
#include "game/screens/BasketItemController.h"

namespace Quillmoor {

void BasketPanelController::OnShow() {
    // Frees the whole pool first; with five pooled items and three foods, two simply stay hidden.
    for (BasketItemController* item : listBasketItem_) item->gameObject().SetActive(false);
    const IngameManager* session = IngameManager::Instance;
    if (!session || !session->currentLevelData) return;
    for (const FoodSpawnData& entry : session->currentLevelData->availableFoods) {
        BasketItemController* item = GetBasketItemController();
        if (!item) return;
        if (contentTrans) item->transform().SetParent(&contentTrans->transform(), false);
        item->transform().SetLocalScale({1, 1, 1});
        // Must happen before the next round of the loop, or GetBasketItemController would hand out
        // this same item again.
        item->gameObject().SetActive(true);
        item->OnInit(entry.foodType);
    }
}

BasketItemController* BasketPanelController::GetBasketItemController() {
    for (BasketItemController* item : listBasketItem_)
        if (!item->gameObject().ActiveSelf()) return item;
    if (!itemTemplate.Valid()) return nullptr;
    Velm::GameObject& o = itemTemplate.Instantiate(&transform());
    // A new item starts inactive like a free pooled one; the caller switches it on.
    o.SetActive(false);
    auto* item = o.GetComponent<BasketItemController>();
    if (!item) {
        Velm::GameObject::DestroyImmediate(&o);
        return nullptr;
    }
    listBasketItem_.push_back(item);
    return item;
}

void BasketPanelController::OnClose() {
    for (BasketItemController* item : listBasketItem_) item->gameObject().SetActive(false);
    gameObject().SetActive(false);
}

void BasketPanelController::OnClickCloseButton() {
    BaseViewController::PlayButtonSound();
    // OnClose only hides the panel and its items, so the manager has to be told separately that
    // the chooser is closed.
    if (BoosterManager* boosters = BoosterManager::Instance) boosters->CloseBasket();
    OnClose();
}

}  // namespace Quillmoor
