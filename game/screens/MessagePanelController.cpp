/*
 * Shows the prompt for one booster type, fading and widening it in, and closes it through
 * BoosterManager so that the aim ends together with the prompt.
 */
#include "game/screens/MessagePanelController.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/rules/turn/BoosterManager.h"
#include "game/screens/BaseViewController.h"
#include "game/screens/ViewAnimations.h"

namespace Quillmoor {

void MessagePanelController::OnShow(Quillmoor::PowerUpType type) {
    powerUpType_ = type;
    // The order must match the numeric values of PowerUpType, because the cast type is compared
    // with the index here.
    Velm::GameObject* panels[] = {swapPanel, hammerPanel, coolerPanel, disruptorPanel};
    const int index = static_cast<int>(type);
    if (type != PowerUpType::Basket)
        for (int i = 0; i < 4; ++i)
            if (panels[i]) panels[i]->SetActive(i == index);
    // A prompt shown again within half a second would otherwise have two sequences writing the
    // same alpha and scale.
    StopAllSequences();
    if (canvasGroup) {
        // Hidden at once, because FadeIn waits a frame before it sets the alpha itself.
        canvasGroup->SetAlpha(0);
        StartSequence(ViewAnimations::FadeIn(canvasGroup, 0.5f, 0, {}));
    }
    if (panelTrans) {
        panelTrans->transform().SetLocalScale({0, 1, 1});
        StartSequence(ViewAnimations::Scale(panelTrans, {0, 1}, {1, 1}, 0.5f, {}));
    }
}

void MessagePanelController::OnClickCloseButton() {
    BaseViewController::PlayButtonSound();
    if (BoosterManager* boosters = BoosterManager::Instance) {
        // A booster already at work finishes and is paid for; the prompt closes when it is done.
        if (boosters->Aiming()) return;
        boosters->ClosePrompt(false);
    }
    gameObject().SetActive(false);
}

}  // namespace Quillmoor
