/*
 * Each frame, passes a press of Escape or the phone's back button to the current screen's
 * OnBackKey, provided that screen's object is active in the hierarchy; the answer is not used.
 */
#include "game/screens/BackKeyController.h"

#include "engine/core/GameObject.h"
#include "engine/input/KeyCode.h"
#include "game/input/InputManager.h"
#include "game/screens/BaseViewController.h"
#include "game/screens/ViewManager.h"

namespace Quillmoor {

void BackKeyController::Update() {
    if (!InputManager::GetKeyDown(Velm::KeyCode::Escape) && !InputManager::GetKeyDown(Velm::KeyCode::AcBack)) return;
    ViewManager* views = ViewManager::Instance;
    BaseViewController* screen = views ? views->CurrentViewController() : nullptr;
    if (screen && screen->gameObject().ActiveInHierarchy()) screen->OnBackKey();
}

}  // namespace Quillmoor
