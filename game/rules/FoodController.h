#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "game/rules/FoodState.h"
#include "game/rules/FoodType.h"

namespace Velm {
class ParticleSystem;
class SpriteRenderer;
}  // namespace Velm

namespace Quillmoor {

class BombStateController;
class DecayStateController;
class FrozenStateController;
class RainbowStateController;

// One food piece: its food and hazard state, its picture with the state's overlay, and its moves
// between board cells and tray slots. The four overlays are child objects, each shown only while
// the piece is in its state; a missing overlay makes its state look like Normal.
class FoodController : public Velm::Component {
public:
    static constexpr float MOVE_DURATION = 0.15f;

    Velm::ParticleSystem* foodTrailEffect = nullptr;  // shown while the piece flies; may be missing
    Velm::SpriteRenderer* spriteRenderer = nullptr;
    BombStateController* bombState = nullptr;
    FrozenStateController* frozenState = nullptr;
    DecayStateController* decayState = nullptr;
    RainbowStateController* rainbowState = nullptr;
    FoodState foodState = FoodState::Normal;
    FoodType foodType = FoodType::None;
    int decayCount = 0;
    float bombTime = 0;

    FrozenStateController* FrozenState() const { return frozenState; }
    DecayStateController* DecayState() const { return decayState; }
    BombStateController* BombState() const { return bombState; }

    // Shows the food's picture and sets up its state; called when the piece enters the board.
    void OnInit();
    void ApplyFoodState();
    // Another piece has been taken from the board.
    void OnOtherFoodSelected();
    // The one movement of a piece: linear, 0.15 s, ending exactly on the target.
    Velm::Sequence CRMoveToPos(Velm::Vector3 target, std::function<void()> callback = {});
    // Starts CRMoveToPos on this piece; the handle can be awaited.
    Velm::SequenceHandle MoveTo(Velm::Vector3 target, std::function<void()> callback = {});
    void SetFoodTrailEffect(bool isActive);
    bool CanBeClicked() const;
    void UnfreezeIfFrozen();
    void DisableDecayState();
    void DisableBombState();
    bool IsRainbow() const;
    // Turns a rainbow piece into a normal piece of that food.
    void ChangeFoodType(FoodType type);

    // Whether the piece is shown in the scene.
    bool IsShown() const;
    // A piece that waits in the board's queue is hidden but not free for the pool.
    bool IsWaitingInQueue() const { return waitingInQueue_; }
    void SetWaitingInQueue(bool waiting) { waitingInQueue_ = waiting; }

private:
    void ShowFoodPicture();
    bool waitingInQueue_ = false;
};

}  // namespace Quillmoor
