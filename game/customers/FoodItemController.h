#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "game/rules/FoodType.h"

namespace Velm {
class SpriteRenderer;
class TextMesh;
}  // namespace Velm

namespace Quillmoor {

// One entry of a customer's order, shown on the customer: the food's icon, the progress text
// ("1/3") and, once complete, the done mark.
class FoodItemController : public Velm::Component {
public:
    // Set by the template.
    Velm::TextMesh* amountText = nullptr;
    Velm::SpriteRenderer* markedImage = nullptr;  // may be absent
    Velm::SpriteRenderer* foodImage = nullptr;

    int RequiredFoodAmount() const { return requiredFoodAmount; }
    int CurrentAmount() const { return currentAmount; }
    bool IsCompleted() const { return isCompleted; }
    Quillmoor::FoodType FoodType() const { return foodType; }
    void SetFoodType(Quillmoor::FoodType type) { foodType = type; }

    void OnInit(int requiredAmount, Quillmoor::FoodType type);
    // One more unit has arrived.
    void UpdateProgress();
    void SetMarked(bool completed);
    // Where a triple flying to this entry should land.
    Velm::Vector3 GetWorldPosition() const;

    Velm::Sequence CRBounceEffect();

protected:
    void OnDisable() override;

private:
    // Ends a bounce that is still running and puts the entry back at its resting scale, so that
    // bounces started on consecutive units do not build on each other's enlarged scale.
    void EndBounce();

    int requiredFoodAmount = 0;
    int currentAmount = 0;
    bool isCompleted = false;
    Quillmoor::FoodType foodType = Quillmoor::FoodType::None;
    Velm::SequenceHandle bounceHandle;
    Velm::Vector3 restScale{1, 1, 1};  // the scale given when the entry was set up
};

}  // namespace Quillmoor
