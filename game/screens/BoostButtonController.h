#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "game/rules/PowerUpType.h"

namespace Velm {
class GameObject;
class Sprite;
}  // namespace Velm
namespace Velm::UI {
class Image;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

struct PowerUpData;

// One booster button of the in-game screen: the booster's icon, the count owned (or a plus badge
// when none is left), the price of one, and a cover while the booster is still locked.
class BoostButtonController : public Velm::Component {
public:
    Quillmoor::PowerUpType powerUpType = Quillmoor::PowerUpType::Hammer;
    Velm::GameObject* amountTextTrans = nullptr;
    Velm::GameObject* plusButtonTrans = nullptr;
    Velm::GameObject* blockedPanel = nullptr;
    Velm::GameObject* bottomPanel = nullptr;
    Velm::UI::Text* amountText = nullptr;
    Velm::UI::Text* levelText = nullptr;
    Velm::UI::Image* boostIcon = nullptr;

    Quillmoor::PowerUpType PowerUpType() const { return powerUpType; }
    int PurchasePrice() const { return purchasePrice_; }
    int CurrentAmount() const { return currentAmount_; }
    bool Locked() const { return locked_; }
    std::shared_ptr<Velm::Sprite> BoostIcon() const;

    // Back to the template's state before a level's entries apply: unlocked, price unknown.
    void ResetButton();
    // Price and lock from the level's entry for this booster.
    void OnInit(const PowerUpData& data);
    // Re-reads the count and shows the count badge or the plus badge.
    void UpdateCurrentAmount();
    void AddBoostAmount(int amount);
    void RemoveOneBoost();
    void OnClick();

private:
    int currentAmount_ = 0;
    int purchasePrice_ = 0;
    bool locked_ = false;
};

}  // namespace Quillmoor
