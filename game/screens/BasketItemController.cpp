/*
 * Shows one food's icon in the basket chooser and turns a tap on it into a drop through
 * BoosterManager.
 */
#include "game/screens/BasketItemController.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "game/rules/turn/BoosterManager.h"
#include "game/screens/BaseViewController.h"
#include "game/screens/IngameViewController.h"
#include "game/screens/ViewManager.h"

namespace Quillmoor {

void BasketItemController::OnInit(FoodType type) {
    foodType = type;
    if (foodIcon)
        foodIcon->SetSprite(Velm::Engine::Current().GetResources().Load<Velm::Sprite>("FoodIcons/" + std::string(FoodTypeName(type))));
}

void BasketItemController::OnClickSpawnButton() {
    IngameViewController* screen = ViewManager::Instance ? ViewManager::Instance->IngameViewController() : nullptr;
    // Only a screen that exists and disallows booster clicks stops the tap; with no screen the
    // drop is still tried.
    if (screen && !screen->BoosterClicksAllowed()) return;
    BaseViewController::PlayButtonSound();
    if (BoosterManager* boosters = BoosterManager::Instance) boosters->ChooseBasketFood(foodType);
    // The panel is hidden whether or not the piece landed, matching the chooser, which closes
    // either way.
    if (screen) screen->HideBasketPanel();
}

}  // namespace Quillmoor
