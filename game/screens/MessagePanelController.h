#pragma once

#include "engine/core/Component.h"
#include "game/rules/PowerUpType.h"

namespace Velm {
class GameObject;
}
namespace Velm::UI {
class CanvasGroup;
class RectTransform;
}  // namespace Velm::UI

namespace Quillmoor {

// The booster prompt: tells the player to pick a piece for the booster being aimed.
class MessagePanelController : public Velm::Component {
public:
    Velm::UI::CanvasGroup* canvasGroup = nullptr;
    Velm::UI::RectTransform* panelTrans = nullptr;
    Velm::GameObject* swapPanel = nullptr;
    Velm::GameObject* hammerPanel = nullptr;
    Velm::GameObject* coolerPanel = nullptr;
    Velm::GameObject* disruptorPanel = nullptr;

    Quillmoor::PowerUpType PowerUpType() const { return powerUpType_; }
    void OnShow(Quillmoor::PowerUpType type);
    // Closes the prompt without using the booster: taps go back to picking food.
    void OnClickCloseButton();

private:
    Quillmoor::PowerUpType powerUpType_ = Quillmoor::PowerUpType::Swap;
};

}  // namespace Quillmoor
